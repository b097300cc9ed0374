/*
 * Answers questions about fields by walking the shared column table, whose member pointers lead to
 * the values in a record; nothing is kept between calls.
 */
#include "tools/basicdata/field_catalogue.h"

#include <nlohmann/json.hpp>

#include "tools/basicdata/value_text.h"

namespace CorvantSpace::tool {
// The result points into the column table and copies nothing.
std::vector<const BasicDataColumn*> columnsOfGroup(BasicDataGroup group) {
  std::vector<const BasicDataColumn*> columns;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    if (basicDataColumns()[i].group == group) columns.push_back(&basicDataColumns()[i]);
  }
  return columns;
}

// isInteger decides which of the two member pointers is followed; the other must not be used for
// that column.
double columnValue(const BasicDataDAO& record, const BasicDataColumn& column) {
  return column.isInteger() ? static_cast<double>(record.*(column.intMember)) : record.*(column.realMember);
}

bool isEntered(const BasicDataDAO& record, const BasicDataColumn& column) {
  // The test is exact, so 0.001 counts as entered.
  return columnValue(record, column) != 0.0;
}

std::string valueWithUnit(const BasicDataDAO& record, const BasicDataColumn& column) {
  std::string text = memberText(record, column);
  // The unit must be a string, "" for none, never null.
  if (*column.unit != '\0') {
    text += ' ';
    text += column.unit;
  }
  return text;
}

std::string formatFieldsJson() {
  // The ordered type keeps the keys as written here, not sorted.
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    fields.push_back({{"name", column.name},
                      {"type", typeName(column)},
                      {"unit", column.unit},
                      {"group", basicDataGroupName(column.group)},
                      {"description", column.description}});
  }
  return fields.dump(2) + "\n";
}

}  // namespace CorvantSpace::tool
