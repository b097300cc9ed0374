// The field catalogue (the column table's groups, units and descriptions)
// as the basicdata tool reads it: fields by group, values with units, and
// the list of fields as JSON. The text forms are in record_text.h.
#ifndef CORVANT_TOOLS_BASICDATA_FIELD_CATALOGUE_H
#define CORVANT_TOOLS_BASICDATA_FIELD_CATALOGUE_H

#include <string>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"

namespace CorvantSpace::tool {

// The columns of `group`, in member order.
std::vector<const BasicDataColumn*> columnsOfGroup(BasicDataGroup group);

// A member's value as a real (an integer member converted).
double columnValue(const BasicDataDAO& record, const BasicDataColumn& column);
// Whether the member holds a value: 0 counts as not entered.
bool isEntered(const BasicDataDAO& record, const BasicDataColumn& column);
// The value as the table holds it, and its unit after a space when it has
// one: "185 m", "0.83", "1".
std::string valueWithUnit(const BasicDataDAO& record, const BasicDataColumn& column);

// A JSON array of the 44 fields in member order, each an object
// {"name", "type" ("integer" or "real"), "unit" ("" when none), "group",
// "description"}.
std::string formatFieldsJson();

}  // namespace CorvantSpace::tool

#endif  // CORVANT_TOOLS_BASICDATA_FIELD_CATALOGUE_H
