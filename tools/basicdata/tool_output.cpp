/*
 * Formats messages for standard error and carries exit statuses back to the caller, turning a
 * failed standard output write into kExitFailure.
 */
#include "tools/basicdata/tool_output.h"

#include <cstdio>

namespace CorvantSpace {
namespace tool {

int fail(int status, const std::string& message) {
  note(message);
  return status;
}

void note(const std::string& message) { std::fprintf(stderr, "basicdata: %s\n", message.c_str()); }

bool writeStdout(const std::string& text) {
  const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // Flushes even after a short write; buffered text may fail only here.
  return std::fflush(stdout) == 0 && ok;
}

int printOrFail(const std::string& text) {
  return writeStdout(text) ? kExitOk : fail(kExitFailure, "cannot write to standard output");
}

}  // namespace tool
}  // namespace CorvantSpace
