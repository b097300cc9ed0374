// The forms in which the basicdata tool writes and reads a whole record.
#ifndef CORVANT_TOOLS_BASICDATA_RECORD_FORMAT_H
#define CORVANT_TOOLS_BASICDATA_RECORD_FORMAT_H

#include <optional>
#include <string>
#include <string_view>

namespace CorvantSpace {
namespace tool {

enum class RecordFormat {
  text,  // an aligned table for people (show only)
  json,
  csv,
};

// How a CSV file lays out the record.
enum class CsvLayout {
  columns,  // a header line of names and one row of values
  rows,     // one "name,value" line per value, after a "name,value" header
};

// "text", "json" or "csv".
const char* formatName(RecordFormat format);

// The format named exactly `name` ("text", "json", "csv"), or none.
std::optional<RecordFormat> formatNamed(std::string_view name);

// "columns" or "rows"; and the layout named exactly `name`, or none.
const char* layoutName(CsvLayout layout);
std::optional<CsvLayout> layoutNamed(std::string_view name);

// The file format that a file name's extension gives: ".json" or ".csv" in
// any letter case; none for any other name.
std::optional<RecordFormat> formatFromExtension(const std::string& file);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_RECORD_FORMAT_H
