/*
 * Describes the basic data columns, and one record's values, as text or JSON. The column table
 * drives all of it: formatFieldsText() and formatGroupedRecord() walk the groups in order and take
 * each group's columns through columnsOfGroup(), while formatFieldsJson() walks the table itself.
 * A value is read through its column's member pointer, the integer or the real one as isInteger()
 * says. Nothing here keeps state or changes a record.
 */
#include "tools/basicdata/FieldCatalogue.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "string_helper/StringHelper.h"

namespace CorvantSpace::tool {
namespace {

const char* typeWord(const BasicDataColumn& column) { return column.isInteger() ? "integer" : "real"; }

std::size_t longestName() {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    longest = std::max(longest, std::strlen(basicDataColumns()[i].name));
  }
  return longest;
}

// Text as long as the width or longer is added whole with no space after it, so a width has to
// include the gap to the next column.
void appendPadded(std::string& out, const std::string& text, std::size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

std::string storedText(const BasicDataDAO& record, const BasicDataColumn& column) {
  return column.isInteger() ? StringHelper::int2String(record.*(column.intMember))
                            : StringHelper::doubleTostring(record.*(column.realMember));
}

}  // namespace

// The pointers lead into the column table itself, not to copies, and keep the table's order; a
// group without columns gives an empty vector.
std::vector<const BasicDataColumn*> columnsOfGroup(BasicDataGroup group) {
  std::vector<const BasicDataColumn*> columns;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    if (basicDataColumns()[i].group == group) columns.push_back(&basicDataColumns()[i]);
  }
  return columns;
}

double columnValue(const BasicDataDAO& record, const BasicDataColumn& column) {
  return column.isInteger() ? static_cast<double>(record.*(column.intMember)) : record.*(column.realMember);
}

// Zero counts as not entered, and so does -0.0, which compares equal to it; a NaN compares unequal
// and counts as entered.
bool isEntered(const BasicDataDAO& record, const BasicDataColumn& column) {
  return columnValue(record, column) != 0.0;
}

std::string valueWithUnit(const BasicDataDAO& record, const BasicDataColumn& column) {
  std::string text = storedText(record, column);
  if (*column.unit != '\0') {
    text += ' ';
    text += column.unit;
  }
  return text;
}

std::string formatFieldsText() {
  const std::size_t nameWidth = longestName() + 2;
  constexpr std::size_t kTypeWidth = 9;  // "integer" and two spaces
  constexpr std::size_t kUnitWidth = 4;  // "kn" and two spaces
  std::string out;
  for (std::size_t g = 0; g < kBasicDataGroupCount; ++g) {
    const auto group = static_cast<BasicDataGroup>(g);
    if (g > 0) out += '\n';
    out += basicDataGroupName(group);
    out += '\n';
    for (const BasicDataColumn* column : columnsOfGroup(group)) {
      out += "  ";
      appendPadded(out, column->name, nameWidth);
      appendPadded(out, typeWord(*column), kTypeWidth);
      appendPadded(out, column->unit, kUnitWidth);
      out += column->description;
      out += '\n';
    }
  }
  return out;
}

std::string formatFieldsJson() {
  // The ordered type writes the keys in the order given below, where plain nlohmann::json would
  // sort them by name. Starting from an explicit array makes an empty table print as [] and not as
  // null.
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    fields.push_back({{"name", column.name},
                      {"type", typeWord(column)},
                      {"unit", column.unit},
                      {"group", basicDataGroupName(column.group)},
                      {"description", column.description}});
  }
  return fields.dump(2) + "\n";
}

std::string formatGroupedRecord(const BasicDataDAO& record) {
  const std::size_t nameWidth = longestName() + 2;
  std::string out = "  ";
  appendPadded(out, "id", nameWidth);
  out += StringHelper::int2String(record.id);
  out += '\n';
  for (std::size_t g = 0; g < kBasicDataGroupCount; ++g) {
    const auto group = static_cast<BasicDataGroup>(g);
    out += '\n';
    out += basicDataGroupName(group);
    out += '\n';
    for (const BasicDataColumn* column : columnsOfGroup(group)) {
      out += "  ";
      appendPadded(out, column->name, nameWidth);
      out += valueWithUnit(record, *column);
      out += '\n';
    }
  }
  return out;
}

}  // namespace CorvantSpace::tool
