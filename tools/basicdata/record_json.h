// The basicdata tool's JSON form of a whole record, out and in.
//
// Every value is written as the table holds it (int2String, doubleTostring),
// and JSON numbers carry exactly that text, so an export read back gives the
// stored doubles bit for bit.
#ifndef CORVANT_TOOLS_BASICDATA_RECORD_JSON_H
#define CORVANT_TOOLS_BASICDATA_RECORD_JSON_H

#include <string>

#include "tools/basicdata/RecordCollector.h"

namespace CorvantSpace {
namespace tool {

// One JSON object: "id", then the 44 members in order, each a JSON number.
// A value that is not finite (only another program can have stored one) is
// written as null.
std::string formatJson(const BasicDataDAO& record);

// Reads a record from JSON text: one object whose keys are "id" (optional,
// an integer) and each of the 44 members exactly once, every value a JSON
// number that fits its member; with `partial`, members may be missing (at
// least one must be there). Anything else is refused, with the reason in
// `error`, and `out` is left as it was.
[[nodiscard]] bool parseJsonRecord(const std::string& text, ImportedRecord& out, std::string& error, bool partial = false);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_RECORD_JSON_H
