// The commands that only read: show, get, export, fields.
#include <filesystem>
#include <fstream>
#include <system_error>

#include <CLI/CLI.hpp>

#include "common/ascii.h"
#include "string_helper/StringHelper.h"
#include "tools/basicdata/commands.h"
#include "tools/basicdata/file_names.h"
#include "tools/basicdata/record_csv.h"
#include "tools/basicdata/record_json.h"
#include "tools/basicdata/record_text.h"
#include "tools/basicdata/tool_output.h"

namespace CorvantSpace {
namespace tool {
namespace {

namespace fs = std::filesystem;

// A --format option that takes one of `formats` into invocation.format.
void addFormatOption(CLI::App& command, Invocation& invocation, std::initializer_list<RecordFormat> formats,
                     const std::string& description) {
  std::vector<std::string> names;
  for (const RecordFormat format : formats) names.emplace_back(formatName(format));
  command
      .add_option_function<std::string>(
          "--format", [&invocation](const std::string& name) { invocation.format = formatNamed(name); },
          description)
      ->check(CLI::IsMember(names))
      ->type_name("FORMAT");
}

std::string recordIn(RecordFormat format, const BasicDataDAO& record) {
  switch (format) {
    case RecordFormat::json:
      return formatJson(record);
    case RecordFormat::csv:
      return formatCsv(record);
    case RecordFormat::text:
      break;
  }
  return formatText(record);
}

// The member that `name` names when letter case is ignored, or null.
const BasicDataColumn* memberIgnoringCase(const std::string& name) {
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    if (internal::asciiEqualIgnoringCase(name, column.name)) return &column;
  }
  return nullptr;
}

// Whether the paths name one file: the same file when both exist (links
// included), otherwise the same path once made absolute and normal.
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

}  // namespace

std::string noDataMessage(const std::string& path) { return "no basic data stored in " + path; }

const BasicDataColumn* memberNamed(const std::string& name, std::string& error) {
  const BasicDataColumn* column = findBasicDataColumn(name.c_str());
  if (column != nullptr && name.size() == std::char_traits<char>::length(column->name)) return column;
  if (name == kIdName) {
    error = "\"id\" is not a member: the record keeps the id of the stored row";
  } else if (const BasicDataColumn* near = memberIgnoringCase(name)) {
    error = "unknown member " + quoteForMessage(name) + " (names are exact: did you mean " + near->name + "?)";
  } else {
    error = "unknown member " + quoteForMessage(name) + " (run 'basicdata fields' for the list)";
  }
  return nullptr;
}

// ---- show -------------------------------------------------------------------

void declareShow(CLI::App& command, Invocation& invocation) {
  addFormatOption(command, invocation, {RecordFormat::text, RecordFormat::json, RecordFormat::csv},
                  "text (an aligned table, the default), json or csv");
}

int runShow(Invocation& invocation, Project& project) {
  const RecordFormat format = invocation.format.value_or(RecordFormat::text);
  if (!project.stored) {
    // Text goes to the reader; JSON and CSV keep standard output clean for
    // the program that reads it.
    if (format == RecordFormat::text) return printOrFail(noDataMessage(project.path) + "\n");
    note(noDataMessage(project.path));
    return kExitOk;
  }
  return printOrFail(recordIn(format, *project.stored));
}

// ---- get --------------------------------------------------------------------

void declareGet(CLI::App& command, Invocation& invocation) {
  command.add_option("name", invocation.words, "A member name (see 'fields'), or id")
      ->required()
      ->expected(1)
      ->type_name("NAME");
}

int checkGet(Invocation& invocation, const Project&) {
  const std::string& name = invocation.words.front();
  invocation.column = nullptr;
  if (name == kIdName) return kExitOk;
  std::string error;
  invocation.column = memberNamed(name, error);
  return invocation.column != nullptr ? kExitOk : fail(kExitBadInput, error);
}

int runGet(Invocation& invocation, Project& project) {
  if (!project.stored) return fail(kExitFailure, noDataMessage(project.path));
  const BasicDataDAO& record = *project.stored;
  const std::string text =
      invocation.column ? memberText(record, *invocation.column) : StringHelper::int2String(record.id);
  return printOrFail(text + "\n");
}

// ---- export -----------------------------------------------------------------

void declareExport(CLI::App& command, Invocation& invocation) {
  addFormatOption(command, invocation, {RecordFormat::json, RecordFormat::csv}, "json (the default) or csv");
  command.add_option("-o,--output", invocation.outputFile, "Write to FILE instead of standard output")
      ->type_name("FILE");
}

int checkExport(Invocation& invocation, const Project& project) {
  if (!invocation.outputFile.empty() && sameFile(invocation.outputFile, project.path)) {
    return fail(kExitBadInput, "the output file " + invocation.outputFile + " is the database itself");
  }
  return kExitOk;
}

int runExport(Invocation& invocation, Project& project) {
  if (!project.stored) return fail(kExitFailure, noDataMessage(project.path));
  const std::string text = recordIn(invocation.format.value_or(RecordFormat::json), *project.stored);
  const std::string& output = invocation.outputFile;
  if (output.empty()) return printOrFail(text);
  std::ofstream out(fileNamed(output), std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) return fail(kExitFailure, "cannot write " + output);
  return kExitOk;
}

// ---- fields -----------------------------------------------------------------

void declareFields(CLI::App&, Invocation&) {}

int runFields(Invocation&, Project&) { return printOrFail(formatFields()); }

}  // namespace tool
}  // namespace CorvantSpace
