// The commands that change the database: set, import, delete. Each runs in
// the write transaction that the prologue opened, after its input has been
// checked in full.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include <CLI/CLI.hpp>

#include "framework/ResultMsg.h"
#include "tools/basicdata/commands.h"
#include "tools/basicdata/file_names.h"
#include "tools/basicdata/record_csv.h"
#include "tools/basicdata/record_json.h"
#include "tools/basicdata/tool_output.h"

namespace CorvantSpace {
namespace tool {
namespace {

namespace fs = std::filesystem;

// Saves `record` under the single-row rule; kExitOk, or kExitFailure after
// giving the framework's message.
int save(BasicDataDAO& record) {
  const ResultMsg result = record.save(0);
  return result.ok() ? kExitOk : fail(kExitFailure, result.msg);
}

}  // namespace

// ---- set --------------------------------------------------------------------

void declareSet(CLI::App& command, Invocation& invocation) {
  command.add_option("assignments", invocation.words, "NAME=VALUE, as many as needed")
      ->required()
      ->type_name("NAME=VALUE");
}

int checkSet(Invocation& invocation, const Project&) {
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
  BasicDataDAO fresh;
  BasicDataDAO& record = project.stored ? *project.stored : fresh;
  for (const MemberValue& value : invocation.values) applyValue(record, value);
  return save(record);
}

// ---- import -----------------------------------------------------------------

void declareImport(CLI::App& command, Invocation& invocation) {
  command.add_option("file", invocation.inputFile, "The file to read")->required()->type_name("FILE");
  command
      .add_option_function<std::string>(
          "--format", [&invocation](const std::string& name) { invocation.format = formatNamed(name); },
          "json or csv (default: from the file's extension)")
      ->check(CLI::IsMember({"json", "csv"}))
      ->type_name("FORMAT");
}

int checkImport(Invocation& invocation, const Project&) {
  const std::string& file = invocation.inputFile;
  const std::optional<RecordFormat> format =
      invocation.format ? invocation.format : formatFromExtension(file);
  if (!format) {
    return fail(kExitBadInput,
                "cannot tell the format of " + file + " from its name: give --format json or --format csv");
  }
  std::error_code ec;
  if (fs::is_directory(fileNamed(file), ec)) return fail(kExitBadInput, "cannot read " + file + ": it is a folder");
  std::ifstream in(fileNamed(file), std::ios::binary);
  if (!in) return fail(kExitBadInput, "cannot read " + file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(kExitBadInput, "cannot read " + file);

  std::string error;
  const bool parsed = *format == RecordFormat::csv ? parseCsvRecord(text, invocation.imported, error)
                                                   : parseJsonRecord(text, invocation.imported, error);
  if (!parsed) return fail(kExitBadInput, file + ": " + error);
  return kExitOk;
}

int runImport(Invocation& invocation, Project&) {
  // The file's id is not used: the single-row rule gives the record the id
  // of the stored row.
  BasicDataDAO record;
  for (const MemberValue& value : invocation.imported.values) applyValue(record, value);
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
