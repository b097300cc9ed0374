// What several basicdata commands share: their common options, the check
// that an output file is not the database, and the usual messages.
#ifndef CORVANT_TOOLS_BASICDATA_COMMAND_HELPERS_H
#define CORVANT_TOOLS_BASICDATA_COMMAND_HELPERS_H

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "basic_data/BasicDataColumns.h"
#include "tools/basicdata/Command.h"
#include "tools/basicdata/record_csv.h"
#include "tools/basicdata/record_format.h"

namespace CorvantSpace {
namespace tool {

// --format FORMAT, one of `formats`, into `format`.
void addFormatOption(CLI::App& commandLine, std::optional<RecordFormat>& format,
                     std::initializer_list<RecordFormat> formats, const std::string& description);
// --layout LAYOUT (columns or rows), into `layout`.
void addLayoutOption(CLI::App& commandLine, std::optional<CsvLayout>& layout);
// The largest file import (without --max-size) and diff read: a record is
// 44 numbers, and a file far beyond that is not one, so it is refused before
// it is read whole.
constexpr std::uint64_t kDefaultImportLimit = std::uint64_t{16} << 20;

// The spreadsheet options of the commands that write or read CSV, as given.
struct CsvOptions {
  std::string delimiter;     // --delimiter: "," or ";" ("" when not given)
  bool decimalComma = false;  // --decimal-comma
  std::string dialect;       // --dialect: "excel-de" ("" when not given)
  bool noUnits = false;      // --no-units (writing only)
};

// --delimiter, --decimal-comma and --dialect into `options`; with `writing`
// also --no-units.
void addCsvOptions(CLI::App& commandLine, CsvOptions& options, bool writing);

// The dialect that `options` give, for a record in `format`: kExitOk, or
// kExitBadInput after saying why (an option for CSV given for another
// format; a decimal comma with ',' between fields; --dialect against
// --delimiter).
[[nodiscard]] int csvDialectOf(const CsvOptions& options, RecordFormat format, CsvDialect& dialect);

// -o,--output FILE, into `output`.
void addOutputOption(CLI::App& commandLine, std::string& output, const std::string& description);

// --layout applies to CSV alone: kExitOk, or kExitBadInput after saying so.
[[nodiscard]] int checkLayoutFor(const std::optional<CsvLayout>& layout, RecordFormat format);

// Refuses an output file that is the project's database file, or its -wal,
// -shm or -journal (compared as files: links and other spellings of the
// same file are the same file; compared as paths when they do not exist):
// kExitOk, or kExitBadInput after saying so. "" and "-" (standard output)
// pass.
[[nodiscard]] int refuseOutputOverDatabase(const std::string& output, const Project& project);

// Writes `text` to the file `output`, or to standard output when `output`
// is "" or "-". Answers kExitOk, or kExitFailure after saying why.
[[nodiscard]] int writeOutput(const std::string& output, const std::string& text);

// Whether the paths name one file: the same file when both exist (links
// included), otherwise the same path once made absolute and normal.
bool sameFile(const std::string& a, const std::string& b);

// "no basic data stored in PATH".
std::string noDataMessage(const std::string& path);

// The member named `name`, or null with a message in `error` that says why
// and suggests the nearest name.
const BasicDataColumn* memberNamed(const std::string& name, std::string& error);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_COMMAND_HELPERS_H
