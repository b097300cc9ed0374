#include "tools/basicdata/record_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "string_helper/StringHelper.h"

namespace CorvantSpace {
namespace tool {
namespace {

std::size_t longestNameLength() {
  std::size_t longest = std::strlen(kIdName);
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    longest = std::max(longest, std::strlen(basicDataColumns()[i].name));
  }
  return longest;
}

void appendPadded(std::string& out, std::string_view text, std::size_t width) {
  out.append(text.data(), text.size());
  if (text.size() < width) out.append(width - text.size(), ' ');
}

}  // namespace

std::string formatText(const BasicDataDAO& record) {
  const std::size_t nameWidth = longestNameLength() + 2;
  constexpr std::size_t kTypeWidth = 9;  // "integer" and two spaces
  std::string out;
  out.reserve((nameWidth + kTypeWidth + 24) * (kBasicDataColumnCount + 1));
  appendPadded(out, kIdName, nameWidth);
  appendPadded(out, "integer", kTypeWidth);
  out += StringHelper::int2String(record.id);
  out += '\n';
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    appendPadded(out, column.name, nameWidth);
    appendPadded(out, typeName(column), kTypeWidth);
    out += memberText(record, column);
    out += '\n';
  }
  return out;
}

std::string formatFields() {
  const std::size_t nameWidth = longestNameLength() + 2;
  std::string out;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    appendPadded(out, column.name, nameWidth);
    out += typeName(column);
    out += '\n';
  }
  return out;
}

}  // namespace tool
}  // namespace CorvantSpace
