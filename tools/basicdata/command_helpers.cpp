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
  if (!project.onServer && !output.empty() && output != kStandardStream && sameFile(output, project.path)) {
    return fail(kExitBadInput, "the output file " + output + " is the database itself");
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
