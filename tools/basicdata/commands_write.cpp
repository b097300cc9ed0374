// The commands that change the database: set, import, delete. Each runs in
// the write transaction that the prologue opened, after its input has been
// checked in full.
#include <set>

#include <CLI/CLI.hpp>

#include "framework/ResultCodes.h"
#include "framework/ResultMsg.h"
#include "tools/basicdata/command_helpers.h"
#include "tools/basicdata/commands.h"
#include "tools/basicdata/record_csv.h"
#include "tools/basicdata/record_json.h"
#include "tools/basicdata/tool_files.h"
#include "tools/basicdata/tool_output.h"
#include "tools/basicdata/value_text.h"

namespace CorvantSpace {
namespace tool {
namespace {

// Saves `record` under the single-row rule; kExitOk, or kExitFailure after
// giving the framework's message.
int save(BasicDataDAO& record, Project& project) {
  const ResultMsg result = record.save(0);
  if (result.code == ResultCode::kBusy) {
    // A row or table lock held past the wait: tried again by the prologue.
    project.busyWrite = result;
    return kWriteStillBusy;
  }
  return result.ok() ? kExitOk : fail(kExitFailure, result.msg);
}

void addForceOption(CLI::App& commandLine, bool& force) {
  commandLine.add_flag("--force", force,
                       "Rewrite the stored row even where another program stored values that are not numbers "
                       "of their columns");
}

// A save rewrites the whole row. Values that another program stored and
// that the record cannot keep as they are would be replaced by what the
// record read from them, unless the command gives them itself (`values`):
// refused without --force. Answers kExitOk to go on.
int guardForeignValues(const std::vector<MemberValue>& values, bool force, const Project& project,
                       const char* command) {
  std::vector<ForeignValue> replaced;
  for (const ForeignValue& value : project.foreign) {
    bool given = false;
    for (const MemberValue& member : values) given = given || member.column == value.column;
    if (!given) replaced.push_back(value);
  }
  if (replaced.empty()) return kExitOk;
  const std::string list = describeForeignValues(replaced);
  if (force) {
    note(project.path + ": --force: replacing values that another program stored: " + list);
    return kExitOk;
  }
  return fail(kExitBadInput,
              project.path + ": another program stored values that are not numbers of their columns: " + list +
                  ". " + command + " rewrites the whole row and would replace them with the numbers the record "
                  "reads from them. Nothing was changed. Give those members too, or add --force");
}

// ---- set --------------------------------------------------------------------

class SetRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    commandLine.add_option("assignment", m_assignments, "NAME=VALUE, as many as needed")->type_name("NAME=VALUE");
    addForceOption(commandLine, m_force);
  }
  int check(const Project&) override {
    if (m_assignments.empty()) {
      return fail(kExitBadInput, "set needs NAME=VALUE, for example: basicdata set CLPP_1=180.5");
    }
    m_values.clear();
    m_values.reserve(m_assignments.size());
    std::set<const BasicDataColumn*> given;
    std::string error;
    for (const std::string& assignment : m_assignments) {
      const std::size_t equals = assignment.find('=');
      if (equals == std::string::npos) {
        return fail(kExitBadInput, "expected NAME=VALUE, got " + quoteForMessage(assignment));
      }
      const BasicDataColumn* column = memberNamed(assignment.substr(0, equals), error);
      if (column == nullptr) return fail(kExitBadInput, error);
      if (!given.insert(column).second) {
        return fail(kExitBadInput, std::string(column->name) + " is given more than once");
      }
      MemberValue value;
      if (!parseMemberValue(*column, std::string_view(assignment).substr(equals + 1), value, error)) {
        return fail(kExitBadInput, error);
      }
      m_values.push_back(value);
    }
    return kExitOk;
  }
  int run(Project& project) override {
    // The stored record was read in this transaction, so no other writer's
    // values are lost between the read and the save.
    if (const int status = guardForeignValues(m_values, m_force, project, "set"); status != kExitOk) return status;
    BasicDataDAO fresh;
    BasicDataDAO& record = project.stored ? *project.stored : fresh;
    for (const MemberValue& value : m_values) applyValue(record, value);
    return save(record, project);
  }

 private:
  std::vector<std::string> m_assignments;
  bool m_force = false;
  std::vector<MemberValue> m_values;  // from the check
};

// ---- import -----------------------------------------------------------------

class ImportRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    commandLine.add_option("file", m_file, "The file to read ('-': standard input)")->type_name("FILE");
    addFormatOption(commandLine, m_format, {RecordFormat::json, RecordFormat::csv},
                    "json or csv (default: from the file's extension)");
    addLayoutOption(commandLine, m_layout);
    addCsvOptions(commandLine, m_csv, false);
    commandLine.add_flag("--partial", m_partial,
                         "Take the members that the file gives and keep the stored values of the others");
    addForceOption(commandLine, m_force);
    commandLine.add_option("--max-size", m_maxSizeText, "Refuse a FILE larger than SIZE (bytes, or with K, M, G; default 16M)")
        ->type_name("SIZE");
  }
  int check(const Project&) override {
    std::uint64_t maxBytes = kDefaultImportLimit;
    if (!m_maxSizeText.empty() && !parseSize(m_maxSizeText, maxBytes)) {
      return fail(kExitBadInput, "--max-size " + quoteForMessage(m_maxSizeText) +
                                     " is not a size: give bytes, or a number with K, M or G");
    }
    if (m_file.empty()) {
      return fail(kExitBadInput, "import needs a FILE to read (a .json or .csv file, or '-' for standard input)");
    }
    std::optional<RecordFormat> format = m_format;
    const bool csvOptions = !m_csv.delimiter.empty() || m_csv.decimalComma || !m_csv.dialect.empty();
    if (!format && (m_layout || csvOptions)) format = RecordFormat::csv;  // only CSV has layouts and dialects
    if (!format) format = m_file == kStandardStream ? std::nullopt : formatFromExtension(m_file);
    if (!format) {
      return fail(kExitBadInput, m_file == kStandardStream
                                     ? std::string("standard input has no name to tell its format by: give "
                                                   "--format json or --format csv")
                                     : "cannot tell the format of " + shownName(m_file) +
                                           " from its name: give --format json or --format csv");
    }
    if (const int status = checkLayoutFor(m_layout, *format); status != kExitOk) return status;
    CsvDialect dialect;
    if (const int status = csvDialectOf(m_csv, *format, dialect); status != kExitOk) return status;
    std::string text;
    std::string error;
    if (!readWholeFile(m_file, text, error, maxBytes)) return fail(kExitBadInput, error);

    ImportedRecord imported;
    const bool parsed =
        *format == RecordFormat::csv
            ? parseCsvRecord(text, imported, error, m_layout.value_or(CsvLayout::columns), m_partial, dialect)
            : parseJsonRecord(text, imported, error, m_partial);
    if (!parsed) {
      return fail(kExitBadInput, (m_file == kStandardStream ? std::string("standard input") : shownName(m_file)) + ": " + error);
    }
    m_values.clear();
    for (const MemberValue& value : imported.values) {
      if (value.column != nullptr) m_values.push_back(value);
    }
    return kExitOk;
  }
  int run(Project& project) override {
    if (const int status = guardForeignValues(m_values, m_force, project, "import"); status != kExitOk) {
      return status;
    }
    // The file's id is not used: the single-row rule gives the record the id
    // of the stored row. A partial import starts from the stored values.
    BasicDataDAO record;
    if (m_partial && project.stored) record = *project.stored;
    for (const MemberValue& value : m_values) applyValue(record, value);
    return save(record, project);
  }

 private:
  std::string m_file;  // "-": standard input
  std::string m_maxSizeText;
  std::optional<RecordFormat> m_format;
  std::optional<CsvLayout> m_layout;
  CsvOptions m_csv;
  bool m_partial = false;
  bool m_force = false;
  std::vector<MemberValue> m_values;  // from the check
};

// ---- delete -----------------------------------------------------------------

class DeleteRun : public CommandRun {
 public:
  void declare(CLI::App&) override {}
  int run(Project& project) override {
    if (!project.stored) return printOrFail(noDataMessage(project.path) + "\n");
    // Every row of the table goes, so that no older row can take its place.
    const ResultMsg result = project.stored->delAll(0);
    return result.ok() ? kExitOk : fail(kExitFailure, result.msg);
  }
};

}  // namespace

std::unique_ptr<CommandRun> startSet() { return std::make_unique<SetRun>(); }
std::unique_ptr<CommandRun> startImport() { return std::make_unique<ImportRun>(); }
std::unique_ptr<CommandRun> startDelete() { return std::make_unique<DeleteRun>(); }

}  // namespace tool
}  // namespace CorvantSpace
