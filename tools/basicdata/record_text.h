// The basicdata tool's text forms for people: the stored record and the
// list of members, each an aligned table.
#ifndef CORVANT_TOOLS_BASICDATA_RECORD_TEXT_H
#define CORVANT_TOOLS_BASICDATA_RECORD_TEXT_H

#include <string>

#include "tools/basicdata/ValueText.h"

namespace CorvantSpace {
namespace tool {

// One line per value, "id" first, then the 44 members in order: name, type
// and value in aligned columns.
std::string formatText(const BasicDataDAO& record);
// The 44 members in order, one line each: name and type, aligned.
std::string formatFields();

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_RECORD_TEXT_H
