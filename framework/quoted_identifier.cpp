/*
 * Copies the name run by run between its quotes; the returning form wraps the appending one.
 */
#include "framework/quoted_identifier.h"

namespace CorvantSpace {
namespace internal {

void appendQuotedIdentifier(std::string& sql, std::string_view name) {
  sql += '"';
  std::size_t from = 0;
  for (std::size_t quote; (quote = name.find('"', from)) != std::string_view::npos; from = quote + 1) {
    // The run includes its quote, and the next line adds the second: a"b becomes "a""b".
    sql.append(name.substr(from, quote + 1 - from));
    sql += '"';
  }
  sql.append(name.substr(from));
  sql += '"';
}

std::string quotedIdentifier(std::string_view name) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  appendQuotedIdentifier(quoted, name);
  return quoted;
}

}  // namespace internal
}  // namespace CorvantSpace
