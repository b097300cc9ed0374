// The basicdata tool's text forms for people: the stored record and the
// list of fields, each by group (the column table's groups, in reading
// order) in aligned columns.
#ifndef CORVANT_TOOLS_BASICDATA_RECORD_TEXT_H
#define CORVANT_TOOLS_BASICDATA_RECORD_TEXT_H

#include <string>

#include "tools/basicdata/value_text.h"

namespace CorvantSpace {
namespace tool {

// The id, then each group's name on a line of its own followed by one line
// per member of the group: two spaces, name, symbol ("L_pp"), then value and unit ("185 m").
std::string formatText(const BasicDataDAO& record);
// Each group's name on a line of its own, then one line per field: two
// spaces, name, symbol, type, unit and description.
std::string formatFields();

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_RECORD_TEXT_H
