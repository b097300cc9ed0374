// The basicdata tool's CSV form of a whole record, out and in.
#ifndef CORVANT_TOOLS_BASICDATA_RECORD_CSV_H
#define CORVANT_TOOLS_BASICDATA_RECORD_CSV_H

#include <string>

#include "tools/basicdata/RecordCollector.h"
#include "tools/basicdata/record_format.h"

namespace CorvantSpace {
namespace tool {

// In the columns layout, a header line "id,CAWL_49,..." and one row of
// values; in the rows layout, a header line "name,value" and one line
// "NAME,VALUE" for the id and each member in order. Every line ends in "\n".
std::string formatCsv(const BasicDataDAO& record, CsvLayout layout = CsvLayout::columns);

// Reads a record from CSV text. In the columns layout: a header line of
// column names ("id" optional, the 44 members each exactly once, any order)
// and one row of values. In the rows layout: an optional header line
// "name,value" (any letter case), then one "NAME,VALUE" line per column, the
// same names allowed. Fields may be quoted ("..." with "" for a quote);
// lines end in "\n" or "\r\n"; a UTF-8 byte-order mark and empty lines at
// the end are allowed. With `partial`, members may be missing (at least one
// must be there). Anything else is refused, with the reason in `error`; a
// file that looks as if it used ';' between fields, decimal commas, a
// trailing comma or the other layout gets a hint saying so.
bool parseCsvRecord(const std::string& text, ImportedRecord& out, std::string& error,
                    CsvLayout layout = CsvLayout::columns, bool partial = false);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_RECORD_CSV_H
