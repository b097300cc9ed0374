// The commands that change the database: set, import, delete. Each runs in
// the write transaction that the prologue opened, after its input has been
// checked in full.
#include <set>

#include <CLI/CLI.hpp>

#include "framework/ResultMsg.h"
#include "tools/basicdata/commands.h"
#include "tools/basicdata/record_csv.h"
#include "tools/basicdata/record_json.h"
#include "tools/basicdata/tool_files.h"
#include "tools/basicdata/tool_output.h"

namespace CorvantSpace {
namespace tool {
namespace {

// Saves `record` under the single-row rule; kExitOk, or kExitFailure after
// giving the framework's message.
int save(BasicDataDAO& record) {
  const ResultMsg result = record.save(0);
  return result.ok() ? kExitOk : fail(kExitFailure, result.msg);
}

void addForceOption(CLI::App& command, Invocation& invocation) {
  command.add_flag("--force", invocation.force,
                   "Rewrite the stored row even where another program stored values that are not numbers "
                   "of their columns");
}

// A save rewrites the whole row. Values that another program stored and
// that the record cannot keep as they are would be replaced by what the
// record read from them, unless the command gives them itself: refused
// without --force. Answers kExitOk to go on.
int guardForeignValues(const Invocation& invocation, const Project& project, const char* command) {
  std::vector<ForeignValue> replaced;
  for (const ForeignValue& value : project.foreign) {
    bool given = false;
    for (const MemberValue& member : invocation.values) given = given || member.column == value.column;
    if (!given) replaced.push_back(value);
  }
  if (replaced.empty()) return kExitOk;
  const std::string list = describeForeignValues(replaced);
  if (invocation.force) {
    note(project.path + ": --force: replacing values that another program stored: " + list);
    return kExitOk;
  }
  return fail(kExitBadInput,
              project.path + ": another program stored values that are not numbers of their columns: " + list +
                  ". " + command + " rewrites the whole row and would replace them with the numbers the record "
                  "reads from them. Nothing was changed. Give those members too, or add --force");
}

}  // namespace

// ---- set --------------------------------------------------------------------

void declareSet(CLI::App& command, Invocation& invocation) {
  command.add_option("assignment", invocation.words, "NAME=VALUE, as many as needed")->type_name("NAME=VALUE");
  addForceOption(command, invocation);
}

int checkSet(Invocation& invocation, const Project&) {
  if (invocation.words.empty()) {
    return fail(kExitBadInput, "set needs NAME=VALUE, for example: basicdata set CLPP_1=180.5");
  }
  std::vector<MemberValue>& values = invocation.values;
  values.clear();
  values.reserve(invocation.words.size());
  std::set<const BasicDataColumn*> given;
  std::string error;
  for (const std::string& assignment : invocation.words) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
      return fail(kExitBadInput, "expected NAME=VALUE, got " + quoteForMessage(assignment));
    }
    const std::string name = assignment.substr(0, equals);
    const BasicDataColumn* column = memberNamed(name, error);
    if (column == nullptr) return fail(kExitBadInput, error);
    if (!given.insert(column).second) {
      return fail(kExitBadInput, std::string(column->name) + " is given more than once");
    }
    MemberValue value;
    if (!parseMemberValue(*column, std::string_view(assignment).substr(equals + 1), value, error)) {
      return fail(kExitBadInput, error);
    }
    values.push_back(value);
  }
  return kExitOk;
}

int runSet(Invocation& invocation, Project& project) {
  // The stored record was read in this transaction, so no other writer's
  // values are lost between the read and the save.
  if (const int status = guardForeignValues(invocation, project, "set"); status != kExitOk) return status;
  BasicDataDAO fresh;
  BasicDataDAO& record = project.stored ? *project.stored : fresh;
  for (const MemberValue& value : invocation.values) applyValue(record, value);
  return save(record);
}

// ---- import -----------------------------------------------------------------

void declareImport(CLI::App& command, Invocation& invocation) {
  command.add_option("file", invocation.inputFile, "The file to read ('-': standard input)")->type_name("FILE");
  addFormatOption(command, invocation, {RecordFormat::json, RecordFormat::csv},
                  "json or csv (default: from the file's extension)");
  addLayoutOption(command, invocation);
  command.add_flag("--partial", invocation.partial,
                   "Take the members that the file gives and keep the stored values of the others");
  addForceOption(command, invocation);
}

int checkImport(Invocation& invocation, const Project&) {
  const std::string& file = invocation.inputFile;
  if (file.empty()) {
    return fail(kExitBadInput, "import needs a FILE to read (a .json or .csv file, or '-' for standard input)");
  }
  std::optional<RecordFormat> format = invocation.format;
  if (!format && invocation.layout) format = RecordFormat::csv;  // only CSV has layouts
  if (!format) format = file == kStandardStream ? std::nullopt : formatFromExtension(file);
  if (!format) {
    return fail(kExitBadInput, file == kStandardStream
                                   ? std::string("standard input has no name to tell its format by: give "
                                                 "--format json or --format csv")
                                   : "cannot tell the format of " + file +
                                         " from its name: give --format json or --format csv");
  }
  if (invocation.layout && *format != RecordFormat::csv) {
    return fail(kExitBadInput, "--layout is for CSV, not for json");
  }
  std::string text;
  std::string error;
  if (!readWholeFile(file, text, error)) return fail(kExitBadInput, error);

  const bool parsed =
      *format == RecordFormat::csv
          ? parseCsvRecord(text, invocation.imported, error, invocation.layout.value_or(CsvLayout::columns),
                           invocation.partial)
          : parseJsonRecord(text, invocation.imported, error, invocation.partial);
  if (!parsed) return fail(kExitBadInput, (file == kStandardStream ? "standard input" : file) + ": " + error);
  invocation.values.clear();
  for (const MemberValue& value : invocation.imported.values) {
    if (value.column != nullptr) invocation.values.push_back(value);
  }
  return kExitOk;
}

int runImport(Invocation& invocation, Project& project) {
  if (const int status = guardForeignValues(invocation, project, "import"); status != kExitOk) return status;
  // The file's id is not used: the single-row rule gives the record the id
  // of the stored row. A partial import starts from the stored values.
  BasicDataDAO record;
  if (invocation.partial && project.stored) record = *project.stored;
  for (const MemberValue& value : invocation.values) applyValue(record, value);
  return save(record);
}

// ---- delete -----------------------------------------------------------------

void declareDelete(CLI::App&, Invocation&) {}

int runDelete(Invocation&, Project& project) {
  if (!project.stored) return printOrFail(noDataMessage(project.path) + "\n");
  // Every row of the table goes, so that no older row can take its place.
  const ResultMsg result = project.stored->delAll(0);
  return result.ok() ? kExitOk : fail(kExitFailure, result.msg);
}

}  // namespace tool
}  // namespace CorvantSpace
