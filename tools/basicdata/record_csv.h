// The basicdata tool's CSV form of a whole record, out and in.
#ifndef CORVANT_TOOLS_BASICDATA_RECORD_CSV_H
#define CORVANT_TOOLS_BASICDATA_RECORD_CSV_H

#include <optional>
#include <string>
#include <string_view>

#include "tools/basicdata/RecordCollector.h"
#include "tools/basicdata/record_format.h"

namespace CorvantSpace {
namespace tool {

// How a spreadsheet writes CSV: the character between fields and the
// decimal mark. ',' and '.' by default; ';' and ',' as spreadsheets write it
// in German, French and most of Europe ("excel-de").
struct CsvDialect {
  char delimiter = ',';       // ',' or ';'
  bool decimalComma = false;  // only with ';': a ',' cannot part both fields and digits
};

// The dialect named `name` ("excel-de"), or none.
std::optional<CsvDialect> csvDialectNamed(std::string_view name);

// The CSV form of a record, the members in the groups' order (as show
// lists them). In the columns layout: a header line "id,CLPP_1,...", a line
// of units (",m,...": each column's unit, "" for the id and the pure
// numbers, codes and flags) unless `unitsRow` is false, and one row of
// values. In the rows layout: a header line "name,value,unit" and one line
// "NAME,VALUE,UNIT" for the id and each member ("name,value" and
// "NAME,VALUE" without units). Every line ends in "\n".
std::string formatCsv(const BasicDataDAO& record, CsvLayout layout = CsvLayout::columns, CsvDialect dialect = {},
                      bool unitsRow = true);

// Reads a record from CSV text written in `dialect`. In the columns layout:
// a header line of column names ("id" optional, the 44 members each exactly
// once, any order), optionally a line of units (recognised when every field
// is its column's unit; a line that gives another unit for a member is
// refused), and one row of values. In the rows layout: an optional header
// line "name,value" or "name,value,unit" (any letter case), then one
// "NAME,VALUE" (or "NAME,VALUE,UNIT", the unit checked) line per column, the
// same names allowed. Fields may be quoted ("..." with "" for a quote);
// lines end in "\n" or "\r\n"; a UTF-8 byte-order mark and empty lines at
// the end are allowed. With a decimal comma a value with a '.' is refused
// (a mixed form). With `partial`, members may be missing (at least one must
// be there). Anything else is refused, with the reason in `error`; a file
// that looks as if it used another delimiter or decimal mark, a trailing
// delimiter or the other layout gets a hint saying so.
[[nodiscard]] bool parseCsvRecord(const std::string& text, ImportedRecord& out, std::string& error,
                    CsvLayout layout = CsvLayout::columns, bool partial = false, CsvDialect dialect = {});

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_RECORD_CSV_H
