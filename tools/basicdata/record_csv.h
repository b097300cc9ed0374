// The basicdata tool's CSV form of a whole record, out and in.
#ifndef CORVANT_TOOLS_BASICDATA_RECORD_CSV_H
#define CORVANT_TOOLS_BASICDATA_RECORD_CSV_H

#include <string>

#include "tools/basicdata/RecordCollector.h"

namespace CorvantSpace {
namespace tool {

// A header line "id,CAWL_49,..." and one row of values, each line ending in
// "\n".
std::string formatCsv(const BasicDataDAO& record);

// Reads a record from CSV text: a header line of column names ("id"
// optional, the 44 members each exactly once, any order) and one row of
// values. Fields may be quoted ("..." with "" for a quote); lines end in
// "\n" or "\r\n"; a UTF-8 byte-order mark and empty lines after the row are
// allowed. Anything else is refused, with the reason in `error`.
bool parseCsvRecord(const std::string& text, ImportedRecord& out, std::string& error);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_RECORD_CSV_H
