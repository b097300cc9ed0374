/*
 * Lays out a record, and the list of fields, as plain text in aligned columns. Both forms go
 * through the groups by index and append line after line to one string. The name and symbol widths
 * are measured over the whole column table first, so the columns line up across groups and not
 * just within one.
 */
#include "tools/basicdata/record_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "string_helper/StringHelper.h"
#include "tools/basicdata/field_catalogue.h"

namespace CorvantSpace {
namespace tool {
namespace {

// Starts from the id's name, so that the id's line fits the column too.
std::size_t longestNameLength() {
  std::size_t longest = std::strlen(kIdName);
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    longest = std::max(longest, std::strlen(basicDataColumns()[i].name));
  }
  return longest;
}

// Pads by display width, not bytes: a two-byte character shown in one column would otherwise leave
// the line one space short. Text as wide as the column or wider is kept whole, with no gap after
// it.
void appendPadded(std::string& out, std::string_view text, std::size_t width) {
  out.append(text.data(), text.size());
  const std::size_t shown = displayWidth(text);
  if (shown < width) out.append(width - shown, ' ');
}

std::size_t longestSymbolWidth() {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    longest = std::max(longest, displayWidth(symbolOf(basicDataColumns()[i])));
  }
  return longest;
}

}  // namespace

std::string formatText(const BasicDataDAO& record) {
  const std::size_t nameWidth = longestNameLength() + 2;
  const std::size_t symbolWidth = longestSymbolWidth() + 2;
  std::string out;
  out.reserve((nameWidth + 28) * (kBasicDataColumnCount + 2 * kBasicDataGroupCount + 1));
  out += "  ";
  // Spans the name and symbol columns together, so the id's value starts where the members' values
  // do.
  appendPadded(out, kIdName, nameWidth + symbolWidth);  // the id has no symbol
  out += StringHelper::int2String(record.id);
  out += '\n';
  for (std::size_t g = 0; g < kBasicDataGroupCount; ++g) {
    // The cast needs the group enumerators to run from 0 without gaps.
    const auto group = static_cast<BasicDataGroup>(g);
    out += '\n';
    out += basicDataGroupName(group);
    out += '\n';
    for (const BasicDataColumn* column : columnsOfGroup(group)) {
      out += "  ";
      appendPadded(out, column->name, nameWidth);
      appendPadded(out, symbolOf(*column), symbolWidth);
      out += valueWithUnit(record, *column);
      out += '\n';
    }
  }
  return out;
}

std::string formatFields() {
  const std::size_t nameWidth = longestNameLength() + 2;
  const std::size_t symbolWidth = longestSymbolWidth() + 2;
  constexpr std::size_t kTypeWidth = 9;  // "integer" and two spaces
  constexpr std::size_t kUnitWidth = 4;  // "kn" and two spaces
  std::string out;
  for (std::size_t g = 0; g < kBasicDataGroupCount; ++g) {
    const auto group = static_cast<BasicDataGroup>(g);
    // Blank lines only between groups, as no id line comes first here.
    if (g > 0) out += '\n';
    out += basicDataGroupName(group);
    out += '\n';
    for (const BasicDataColumn* column : columnsOfGroup(group)) {
      out += "  ";
      appendPadded(out, column->name, nameWidth);
      appendPadded(out, symbolOf(*column), symbolWidth);
      appendPadded(out, typeName(*column), kTypeWidth);
      appendPadded(out, column->unit, kUnitWidth);
      out += column->description;
      out += '\n';
    }
  }
  return out;
}

}  // namespace tool
}  // namespace CorvantSpace
