// The field catalogue (the column table's groups, units and descriptions)
// as the basicdata tool reads it: fields by group, values with units, and
// the list of fields as JSON. The text forms are in record_text.h.
#ifndef CORVANT_TOOLS_BASICDATA_FIELD_CATALOGUE_H
#define CORVANT_TOOLS_BASICDATA_FIELD_CATALOGUE_H

#include <string>
#include <string_view>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"

namespace CorvantSpace::tool {

// The usual symbol of a member, as naval architects write it: "L_pp",
// "T_sc", "C_B,bal", "Δ" (UTF-8); what follows the first '_' is a
// subscript. "" for the flags and codes, which have none. Each symbol is
// defined here once and used by show, fields, the data sheet and the
// drawing.
const char* symbolOf(const BasicDataColumn& column);

// The symbol as markup, its subscript in an element: "L<sub>pp</sub>"
// for HTML (`subscriptOpen` "<sub>", `subscriptClose` "</sub>"), or a
// tspan for SVG. The symbol's characters are escaped for either.
std::string symbolMarkup(const BasicDataColumn& column, const char* subscriptOpen, const char* subscriptClose);

// How many characters (code points) a UTF-8 text shows: for aligning
// columns of text that hold symbols.
std::size_t displayWidth(std::string_view text);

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
// {"name", "symbol" ("" when none), "type" ("integer" or "real"), "unit" (""
// when none), "group", "description"}.
std::string formatFieldsJson();

}  // namespace CorvantSpace::tool

#endif  // CORVANT_TOOLS_BASICDATA_FIELD_CATALOGUE_H
