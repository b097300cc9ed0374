// The commands that only read (show, get, export, fields) and help.
#include <filesystem>
#include <system_error>

#include <CLI/CLI.hpp>

#include "string_helper/StringHelper.h"
#include "tools/basicdata/field_catalogue.h"
#include "tools/basicdata/commands.h"
#include "tools/basicdata/file_names.h"
#include "tools/basicdata/record_csv.h"
#include "tools/basicdata/record_json.h"
#include "tools/basicdata/record_text.h"
#include "tools/basicdata/tool_files.h"
#include "tools/basicdata/tool_output.h"

namespace CorvantSpace {
namespace tool {
namespace {

namespace fs = std::filesystem;

// Text leaves the switch and is formatted at the end, so the function returns a value on every
// path; layout matters to CSV alone.
std::string recordIn(RecordFormat format, CsvLayout layout, const BasicDataDAO& record) {
  switch (format) {
    case RecordFormat::json:
      return formatJson(record);
    case RecordFormat::csv:
      return formatCsv(record, layout);
    case RecordFormat::text:
      break;
  }
  return formatText(record);
}

// --layout applies to CSV alone.
int checkLayout(const Invocation& invocation, RecordFormat format) {
  // The layout is set only when the option was given, so a plain show passes, while show --layout
  // rows is refused because its format defaults to text.
  if (invocation.layout && format != RecordFormat::csv) {
    return fail(kExitBadInput, std::string("--layout is for CSV, not for ") + formatName(format));
  }
  return kExitOk;
}

}  // namespace

// Two existing files are compared by identity, so a link to the database counts as the database.
// If either is missing, the paths are compared instead, and a path that cannot be resolved counts
// as different.
bool sameFile(const std::string& aName, const std::string& bName) {
  const fs::path a = fileNamed(aName);
  const fs::path b = fileNamed(bName);
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec) && !ec;
  // weakly_canonical resolves the part of the path that exists and normalises the rest, so
  // out/../ship.db and ship.db compare equal even before the file is there.
  const fs::path first = fs::weakly_canonical(fs::absolute(a, ec), ec);
  // Tested before the next call, which reuses ec and would clear this error on success.
  if (ec) return false;
  const fs::path second = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !ec && first == second;
}

std::string noDataMessage(const std::string& path) { return "no basic data stored in " + path; }

const BasicDataColumn* memberNamed(const std::string& name, std::string& error) {
  const BasicDataColumn* column = findBasicDataColumn(name.c_str());
  // The lookup takes a C string and so stops at an embedded null character; comparing lengths
  // rejects a name that matches only up to that point.
  if (column != nullptr && name.size() == std::char_traits<char>::length(column->name)) return column;
  // Callers that accept id, as get does, must handle it before calling here.
  if (name == kIdName) {
    error = "\"id\" is not a member: the record keeps the id of the stored row";
  } else {
    error = "unknown member " + quoteForMessage(name) + suggestMember(name);
  }
  return nullptr;
}

// The callbacks keep a reference to the invocation, so it must outlive the parse. Without the
// option, invocation.format stays empty and each command picks its own default. The same list of
// names feeds the check, so formatNamed is given only names that formatName produced.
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

void addLayoutOption(CLI::App& command, Invocation& invocation) {
  command
      .add_option_function<std::string>(
          "--layout", [&invocation](const std::string& name) { invocation.layout = layoutNamed(name); },
          "CSV layout: columns (a header line and one row, the default) or rows (name,value lines)")
      ->check(CLI::IsMember({"columns", "rows"}))
      ->type_name("LAYOUT");
}

// ---- show -------------------------------------------------------------------

void declareShow(CLI::App& command, Invocation& invocation) {
  addFormatOption(command, invocation, {RecordFormat::text, RecordFormat::json, RecordFormat::csv},
                  "text (an aligned table, the default), json or csv");
  addLayoutOption(command, invocation);
}

int checkShow(Invocation& invocation, const Project&) {
  // The default must be the same as in runShow, or the layout would be judged against a format
  // that is not printed.
  return checkLayout(invocation, invocation.format.value_or(RecordFormat::text));
}

// An empty database is a normal answer here and ends with kExitOk, whereas get and export fail on
// it.
int runShow(Invocation& invocation, Project& project) {
  const RecordFormat format = invocation.format.value_or(RecordFormat::text);
  if (!project.stored) {
    // Text goes to the reader; JSON and CSV keep standard output clean for
    // the program that reads it.
    if (format == RecordFormat::text) return printOrFail(noDataMessage(project.path) + "\n");
    note(noDataMessage(project.path));
    return kExitOk;
  }
  return printOrFail(recordIn(format, invocation.layout.value_or(CsvLayout::columns), *project.stored));
}

// ---- get --------------------------------------------------------------------

void declareGet(CLI::App& command, Invocation& invocation) {
  // Not marked as required, so a missing name reaches checkGet, which answers with its own
  // message.
  command.add_option("name", invocation.words, "Member names (see 'fields'), or id")->type_name("NAME");
}

// Resolves the names into invocation.columns, in the order given and with duplicates kept, for
// runGet to read. The first bad name ends the command, before anything is printed.
int checkGet(Invocation& invocation, const Project&) {
  if (invocation.words.empty()) {
    return fail(kExitBadInput, "get needs a NAME: a member (see 'basicdata fields') or id");
  }
  invocation.columns.clear();
  for (const std::string& name : invocation.words) {
    if (name == kIdName) {
      // A null entry stands for id, which has no column; runGet relies on this.
      invocation.columns.push_back(nullptr);
      continue;
    }
    std::string error;
    const BasicDataColumn* column = memberNamed(name, error);
    if (column == nullptr) return fail(kExitBadInput, error);
    invocation.columns.push_back(column);
  }
  return kExitOk;
}

int runGet(Invocation& invocation, Project& project) {
  if (!project.stored) return fail(kExitFailure, noDataMessage(project.path));
  const BasicDataDAO& record = *project.stored;
  // Turns the null entry back into the record's id.
  auto valueOf = [&record](const BasicDataColumn* column) {
    return column ? memberText(record, *column) : StringHelper::int2String(record.id);
  };
  // One name: the value alone, for scripts; several: NAME=VALUE lines.
  if (invocation.columns.size() == 1) return printOrFail(valueOf(invocation.columns.front()) + "\n");
  // The lines follow the order of the names on the command line, and a name given twice is printed
  // twice.
  std::string out;
  for (const BasicDataColumn* column : invocation.columns) {
    out += column ? column->name : kIdName;
    out += '=';
    out += valueOf(column);
    out += '\n';
  }
  return printOrFail(out);
}

// ---- export -----------------------------------------------------------------

void declareExport(CLI::App& command, Invocation& invocation) {
  addFormatOption(command, invocation, {RecordFormat::json, RecordFormat::csv},
                  "json or csv (default: from the extension of -o FILE, else json)");
  addLayoutOption(command, invocation);
  command
      .add_option("-o,--output", invocation.outputFile,
                  "Write to FILE instead of standard output ('-': standard output)")
      ->type_name("FILE");
}

// Refuses to overwrite the database file, then settles the format, then checks the layout against
// it. The result is stored in the invocation, where runExport picks it up.
int checkExport(Invocation& invocation, const Project& project) {
  const std::string& output = invocation.outputFile;
  if (!project.onServer && !output.empty() && output != kStandardStream && sameFile(output, project.path)) {
    return fail(kExitBadInput, "the output file " + output + " is the database itself");
  }
  // An explicit --format wins over the extension: -o ship.csv --format json writes JSON into
  // ship.csv.
  if (!invocation.format) {
    if (output.empty() || output == kStandardStream) {
      invocation.format = RecordFormat::json;
    } else {
      invocation.format = formatFromExtension(output);
      if (!invocation.format) {
        return fail(kExitBadInput, "cannot tell the format of " + output +
                                       " from its extension (.json or .csv): give --format json or --format csv");
      }
    }
  }
  // Has to come after the format is settled: -o ship.csv --layout rows is accepted, but --layout
  // rows alone is refused because the format became JSON.
  if (const int status = checkLayout(invocation, *invocation.format); status != kExitOk) return status;
  return kExitOk;
}

int runExport(Invocation& invocation, Project& project) {
  // Tested before the output is touched, so a missing record leaves an existing file as it was.
  if (!project.stored) return fail(kExitFailure, noDataMessage(project.path));
  const std::string text = recordIn(invocation.format.value_or(RecordFormat::json),
                                    invocation.layout.value_or(CsvLayout::columns), *project.stored);
  const std::string& output = invocation.outputFile;
  if (output.empty()) return printOrFail(text);
  std::string error;
  // The name "-" also takes this path, since only an empty name is printed directly above.
  if (!writeWholeFile(output, text, error)) return fail(kExitFailure, error);
  return kExitOk;
}

// ---- fields -----------------------------------------------------------------

void declareFields(CLI::App& command, Invocation& invocation) {
  addFormatOption(command, invocation, {RecordFormat::text, RecordFormat::json},
                  "text (by group, the default) or json (an array in member order)");
}

// Uses the catalogue alone and ignores the project, which is why its table row asks for no
// database.
int runFields(Invocation& invocation, Project&) {
  const bool json = invocation.format.value_or(RecordFormat::text) == RecordFormat::json;
  return printOrFail(json ? formatFieldsJson() : formatFields());
}

// ---- help -------------------------------------------------------------------

void declareHelp(CLI::App& command, Invocation& invocation) {
  command.add_option("command", invocation.words, "The command to describe")->type_name("COMMAND");
}

int runHelp(Invocation& invocation, Project&) {
  // The command line must have been stored in the invocation before this runs, as the pointer is
  // not tested.
  CLI::App& commandLine = *invocation.commandLine;
  if (invocation.words.empty()) {
    commandLine.clear();  // forget the parse, or the help would be help's own
    return printOrFail(commandLine.help());
  }
  if (invocation.words.size() > 1) return fail(kExitBadInput, "help takes one command name");
  const std::string& name = invocation.words.front();
  // Must come before get_subcommand, which throws for a name it does not know; here the user gets
  // a message with a suggestion instead.
  if (findCommand(name) == nullptr) return fail(kExitBadInput, unknownCommandMessage(name));
  // The tool's own name is passed as a prefix, so the usage line shows it before the command.
  return printOrFail(commandLine.get_subcommand(name)->help(commandLine.get_name()));
}

}  // namespace tool
}  // namespace CorvantSpace
