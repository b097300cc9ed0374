#include "tools/basicdata/command_helpers.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/basicdata/file_names.h"
#include "tools/basicdata/tool_files.h"
#include "tools/basicdata/tool_output.h"
#include "tools/basicdata/value_text.h"

namespace CorvantSpace {
namespace tool {

namespace fs = std::filesystem;

void addFormatOption(CLI::App& commandLine, std::optional<RecordFormat>& format,
                     std::initializer_list<RecordFormat> formats, const std::string& description) {
  std::vector<std::string> names;
  for (const RecordFormat each : formats) names.emplace_back(formatName(each));
  commandLine
      .add_option_function<std::string>(
          "--format", [&format](const std::string& name) { format = formatNamed(name); }, description)
      ->check(CLI::IsMember(names))
      ->type_name("FORMAT");
}

void addLayoutOption(CLI::App& commandLine, std::optional<CsvLayout>& layout) {
  commandLine
      .add_option_function<std::string>(
          "--layout", [&layout](const std::string& name) { layout = layoutNamed(name); },
          "CSV layout: columns (a header line and one row, the default) or rows (name,value lines)")
      ->check(CLI::IsMember({"columns", "rows"}))
      ->type_name("LAYOUT");
}

void addCsvOptions(CLI::App& commandLine, CsvOptions& options, bool writing) {
  commandLine.add_option("--delimiter", options.delimiter, "CSV: the character between fields, ',' (the default) or ';'")
      ->check(CLI::IsMember({",", ";"}))
      ->type_name("CHAR");
  commandLine.add_flag("--decimal-comma", options.decimalComma,
                       "CSV: ',' as the decimal mark (1,5); needs --delimiter ';'");
  commandLine
      .add_option("--dialect", options.dialect,
                  "CSV as a spreadsheet writes it: excel-de (';' between fields, decimal comma; German, French "
                  "and most European settings)")
      ->check(CLI::IsMember({"excel-de"}))
      ->type_name("DIALECT");
  if (writing) {
    commandLine.add_flag("--no-units", options.noUnits,
                         "CSV: leave out the units (the line under the header, or the unit column of --layout rows)");
  }
}

int csvDialectOf(const CsvOptions& options, RecordFormat format, CsvDialect& dialect) {
  const char* given = !options.delimiter.empty() ? "--delimiter"
                      : options.decimalComma     ? "--decimal-comma"
                      : !options.dialect.empty() ? "--dialect"
                      : options.noUnits          ? "--no-units"
                                                 : nullptr;
  if (given != nullptr && format != RecordFormat::csv) {
    return fail(kExitBadInput, std::string(given) + " is for CSV, not for " + formatName(format));
  }
  dialect = CsvDialect{};
  if (!options.dialect.empty()) {
    dialect = *csvDialectNamed(options.dialect);
    if (!options.delimiter.empty() && options.delimiter.front() != dialect.delimiter) {
      return fail(kExitBadInput, "--dialect " + options.dialect + " puts '" + std::string(1, dialect.delimiter) +
                                     "' between fields, not '" + options.delimiter + "'");
    }
  }
  if (!options.delimiter.empty()) dialect.delimiter = options.delimiter.front();
  if (options.decimalComma) dialect.decimalComma = true;
  if (dialect.decimalComma && dialect.delimiter == ',') {
    return fail(kExitBadInput,
                "--decimal-comma needs --delimiter ';': with ',' between fields a ',' in a number would part it");
  }
  return kExitOk;
}

void addOutputOption(CLI::App& commandLine, std::string& output, const std::string& description) {
  commandLine.add_option("-o,--output", output, description)->type_name("FILE");
}

int checkLayoutFor(const std::optional<CsvLayout>& layout, RecordFormat format) {
  if (layout && format != RecordFormat::csv) {
    return fail(kExitBadInput, std::string("--layout is for CSV, not for ") + formatName(format));
  }
  return kExitOk;
}

int refuseOutputOverDatabase(const std::string& output, const Project& project) {
  if (project.onServer || output.empty() || output == kStandardStream) return kExitOk;
  // The database's journal, log and index are the database too: a file
  // written over its -wal loses the saves still in it.
  struct Part {
    const char* suffix;
    const char* what;
  };
  static const Part kParts[] = {{"", "the database itself"},
                                {"-wal", "the database's -wal file (its log of saves)"},
                                {"-shm", "the database's -shm file (the index of its log)"},
                                {"-journal", "the database's -journal file (its rollback journal)"}};
  for (const Part& part : kParts) {
    if (sameFile(output, project.target + part.suffix)) {
      return fail(kExitBadInput, "the output file " + shownName(output) + " is " + part.what + ": nothing was written");
    }
  }
  return kExitOk;
}

int writeOutput(const std::string& output, const std::string& text) {
  if (output.empty()) return printOrFail(text);
  std::string error;
  return writeWholeFile(output, text, error) ? kExitOk : fail(kExitFailure, error);
}

bool sameFile(const std::string& aName, const std::string& bName) {
  const fs::path a = fileNamed(aName);
  const fs::path b = fileNamed(bName);
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec) && !ec;
  const fs::path first = fs::weakly_canonical(fs::absolute(a, ec), ec);
  if (ec) return false;
  const fs::path second = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !ec && first == second;
}

std::string noDataMessage(const std::string& path) { return "no basic data stored in " + path; }

const BasicDataColumn* memberNamed(const std::string& name, std::string& error) {
  const BasicDataColumn* column = findBasicDataColumn(name.c_str());
  if (column != nullptr && name.size() == std::char_traits<char>::length(column->name)) return column;
  if (name == kIdName) {
    error = "\"id\" is not a member: the record keeps the id of the stored row";
  } else {
    error = "unknown member " + quoteForMessage(name) + suggestMember(name);
  }
  return nullptr;
}

}  // namespace tool
}  // namespace CorvantSpace
