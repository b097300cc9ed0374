// The forms in which the basicdata tool writes and reads a whole record.
#ifndef CORVANT_TOOLS_BASICDATA_RECORDFORMAT_H
#define CORVANT_TOOLS_BASICDATA_RECORDFORMAT_H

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

// "text", "json" or "csv".
const char* formatName(RecordFormat format);

// The format named exactly `name` ("text", "json", "csv"), or none.
std::optional<RecordFormat> formatNamed(std::string_view name);

// The file format that a file name's extension gives: ".json" or ".csv" in
// any letter case; none for any other name.
std::optional<RecordFormat> formatFromExtension(const std::string& file);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_RECORDFORMAT_H
