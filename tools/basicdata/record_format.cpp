/*
 * Turns record formats and CSV layouts into their names and back, and picks a format from a file
 * name. formatNamed compares with what formatName returns, so the two directions cannot disagree.
 */
#include "tools/basicdata/record_format.h"

#include <filesystem>

#include "common/ascii.h"
#include "tools/basicdata/file_names.h"

namespace CorvantSpace {
namespace tool {

const char* formatName(RecordFormat format) {
  switch (format) {
    case RecordFormat::text:
      return "text";
    case RecordFormat::json:
      return "json";
    case RecordFormat::csv:
      return "csv";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

std::optional<RecordFormat> formatNamed(std::string_view name) {
  for (const RecordFormat format : {RecordFormat::text, RecordFormat::json, RecordFormat::csv}) {
    if (name == formatName(format)) return format;
  }
  return std::nullopt;
}

const char* layoutName(CsvLayout layout) { return layout == CsvLayout::rows ? "rows" : "columns"; }

std::optional<CsvLayout> layoutNamed(std::string_view name) {
  if (name == "columns") return CsvLayout::columns;
  if (name == "rows") return CsvLayout::rows;
  return std::nullopt;
}

std::optional<RecordFormat> formatFromExtension(const std::string& file) {
  // The extension includes its dot and is only the last one: "a.csv.json" gives json, while a file
  // called just ".json" has no extension and gives none.
  const std::string extension = fileNamed(file).extension().u8string();
  if (internal::asciiEqualIgnoringCase(extension, ".json")) return RecordFormat::json;
  if (internal::asciiEqualIgnoringCase(extension, ".csv")) return RecordFormat::csv;
  return std::nullopt;
}

}  // namespace tool
}  // namespace CorvantSpace
