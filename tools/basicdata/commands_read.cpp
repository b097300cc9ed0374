// The commands that only read (show, get, export, fields) and help.
#include <CLI/CLI.hpp>

#include "string_helper/StringHelper.h"
#include "tools/basicdata/command_helpers.h"
#include "tools/basicdata/command_line.h"
#include "tools/basicdata/commands.h"
#include "tools/basicdata/field_catalogue.h"
#include "tools/basicdata/record_csv.h"
#include "tools/basicdata/record_json.h"
#include "tools/basicdata/record_text.h"
#include "tools/basicdata/tool_files.h"
#include "tools/basicdata/tool_output.h"
#include "tools/basicdata/value_text.h"

namespace CorvantSpace {
namespace tool {
namespace {

// Runs the commands that answer from what is already stored, or from the tool's own catalogue, and
// change nothing in the database. Each command is an object used in a fixed order: declare ties
// command-line options to members, check validates them, and run prints or writes the answer. What
// check works out stays in members, such as the columns of get, the format of export and the CSV
// dialect, so run relies on check having succeeded first. Show and export share one helper for the
// CSV options, and both turn the record into text through the function below.
std::string recordIn(RecordFormat format, CsvLayout layout, const BasicDataDAO& record, CsvDialect dialect,
                     bool unitsRow) {
  switch (format) {
    case RecordFormat::json:
      return formatJson(record);
    case RecordFormat::csv:
      return formatCsv(record, layout, dialect, unitsRow);
    // Text leaves the switch and shares the return below it, so the function returns a string on
    // every path.
    case RecordFormat::text:
      break;
  }
  return formatText(record);
}

// The record in `format`, as the CSV options say for CSV.
class RecordOutput {
 public:
  void declare(CLI::App& commandLine) {
    addLayoutOption(commandLine, m_layout);
    addCsvOptions(commandLine, m_csv, true);
  }
  // Checks the CSV options against `format`: kExitOk or kExitBadInput.
  int check(RecordFormat format) {
    // The layout comes first; when it does not fit the format, the command ends here and m_dialect
    // is not filled.
    if (const int status = checkLayoutFor(m_layout, format); status != kExitOk) return status;
    // Fills m_dialect, which text() reads later, so check() has to come before text().
    return csvDialectOf(m_csv, format, m_dialect);
  }
  // Whether an option that only CSV has was given.
  bool asksForCsv() const {
    // The layout counts as given even when it equals the default, because only its presence is
    // tested. An empty delimiter or dialect counts as not given.
    return m_layout || !m_csv.delimiter.empty() || m_csv.decimalComma || !m_csv.dialect.empty() || m_csv.noUnits;
  }
  std::string text(RecordFormat format, const BasicDataDAO& record) const {
    // Without a layout option the record is written as CsvLayout::columns. The units row is on
    // unless noUnits is set, hence the negation.
    return recordIn(format, m_layout.value_or(CsvLayout::columns), record, m_dialect, !m_csv.noUnits);
  }

 private:
  std::optional<CsvLayout> m_layout;
  CsvOptions m_csv;
  CsvDialect m_dialect;
};

// ---- show -------------------------------------------------------------------

class ShowRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    addFormatOption(commandLine, m_format, {RecordFormat::text, RecordFormat::json, RecordFormat::csv},
                    "text (an aligned table, the default), json or csv");
    m_output.declare(commandLine);
  }
  // Uses the same default as run(), so CSV options given without a format are judged against text.
  int check(const Project&) override { return m_output.check(m_format.value_or(RecordFormat::text)); }
  int run(Project& project) override {
    const RecordFormat format = m_format.value_or(RecordFormat::text);
    // For show, an empty database is an answer and not a failure; get and export end with
    // kExitFailure in the same case.
    if (!project.stored) {
      // Text goes to the reader; JSON and CSV keep standard output clean for
      // the program that reads it.
      if (format == RecordFormat::text) return printOrFail(noDataMessage(project.path) + "\n");
      note(noDataMessage(project.path));
      return kExitOk;
    }
    return printOrFail(m_output.text(format, *project.stored));
  }

 private:
  std::optional<RecordFormat> m_format;
  RecordOutput m_output;
};

// ---- get --------------------------------------------------------------------

class GetRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    // CLI11 keeps a reference to m_names and fills it while parsing, so this object must stay
    // alive and in place until then.
    commandLine.add_option("name", m_names, "Member names (see 'fields'), or id")->type_name("NAME");
  }
  // Resolves every name before run() prints anything, so one wrong name among several gives an
  // error and no partial output.
  int check(const Project&) override {
    if (m_names.empty()) return fail(kExitBadInput, "get needs a NAME: a member (see 'basicdata fields') or id");
    m_columns.clear();
    for (const std::string& name : m_names) {
      if (name == kIdName) {
        // The id has no BasicDataColumn, so a null pointer holds its place and keeps the output in
        // the order asked for.
        m_columns.push_back(nullptr);
        continue;
      }
      std::string error;
      const BasicDataColumn* column = memberNamed(name, error);
      if (column == nullptr) return fail(kExitBadInput, error);
      m_columns.push_back(column);
    }
    return kExitOk;
  }
  int run(Project& project) override {
    if (!project.stored) return fail(kExitFailure, noDataMessage(project.path));
    const BasicDataDAO& record = *project.stored;
    // Turns one entry of m_columns into text; null means the id, which is read from the record
    // itself.
    auto valueOf = [&record](const BasicDataColumn* column) {
      return column ? memberText(record, *column) : StringHelper::int2String(record.id);
    };
    // One name: the value alone, for scripts; several: NAME=VALUE lines.
    if (m_columns.size() == 1) return printOrFail(valueOf(m_columns.front()) + "\n");
    std::string out;
    for (const BasicDataColumn* column : m_columns) {
      out += column ? column->name : kIdName;
      out += '=';
      out += valueOf(column);
      out += '\n';
    }
    return printOrFail(out);
  }

 private:
  std::vector<std::string> m_names;
  std::vector<const BasicDataColumn*> m_columns;  // null for the id
};

// ---- export -----------------------------------------------------------------

class ExportRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    addFormatOption(commandLine, m_format, {RecordFormat::json, RecordFormat::csv},
                    "json or csv (default: from the extension of -o FILE, else csv when a CSV option is given, else json)");
    m_record.declare(commandLine);
    addOutputOption(commandLine, m_output, "Write to FILE instead of standard output ('-': standard output)");
  }
  // Settles m_format for run(). An explicit format wins, then the file's extension, then the
  // presence of a CSV option, and last json, which is assumed for standard output alone.
  int check(const Project& project) override {
    if (const int status = refuseOutputOverDatabase(m_output, project); status != kExitOk) return status;
    const bool toStandardOutput = m_output.empty() || m_output == kStandardStream;
    if (!m_format && !toStandardOutput) m_format = formatFromExtension(m_output);
    // Comes after the extension, so a CSV option does not override a format that the file name
    // already gave; check() below then judges the option against that format.
    if (!m_format && m_record.asksForCsv()) m_format = RecordFormat::csv;  // only CSV has layouts and dialects
    if (!m_format && toStandardOutput) m_format = RecordFormat::json;
    if (!m_format) {
      return fail(kExitBadInput, "cannot tell the format of " + m_output +
                                     " from its extension (.json or .csv): give --format json or --format csv");
    }
    // m_format surely holds a value here, since the case without one has returned above.
    return m_record.check(*m_format);
  }
  int run(Project& project) override {
    // Tested before writeOutput, so an empty database does not touch the output file.
    if (!project.stored) return fail(kExitFailure, noDataMessage(project.path));
    return writeOutput(m_output, m_record.text(m_format.value_or(RecordFormat::json), *project.stored));
  }

 private:
  std::optional<RecordFormat> m_format;
  RecordOutput m_record;
  std::string m_output;  // "" or "-": standard output
};

// ---- fields -----------------------------------------------------------------

class FieldsRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    addFormatOption(commandLine, m_format, {RecordFormat::text, RecordFormat::json},
                    "text (by group, the default) or json (an array in member order)");
  }
  int run(Project&) override {
    const bool json = m_format.value_or(RecordFormat::text) == RecordFormat::json;
    return printOrFail(json ? formatFieldsJson() : formatFields());
  }

 private:
  std::optional<RecordFormat> m_format;
};

// ---- help -------------------------------------------------------------------

class HelpRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    commandLine.add_option("command", m_words, "The command to describe")->type_name("COMMAND");
  }
  int run(Project&) override {
    // No word at all asks for the general help; a single word is looked up as a command.
    if (m_words.empty()) return printOrFail(overviewHelp());
    if (m_words.size() > 1) return fail(kExitBadInput, "help takes one command name");
    const Command* command = findCommand(m_words.front());
    if (command == nullptr) return fail(kExitBadInput, unknownCommandMessage(m_words.front()));
    return printOrFail(commandHelp(*command));
  }

 private:
  // A list rather than one string, so that run() can count the words and answer extra ones with
  // its own message.
  std::vector<std::string> m_words;
};

}  // namespace

std::unique_ptr<CommandRun> startShow() { return std::make_unique<ShowRun>(); }
std::unique_ptr<CommandRun> startGet() { return std::make_unique<GetRun>(); }
std::unique_ptr<CommandRun> startExport() { return std::make_unique<ExportRun>(); }
std::unique_ptr<CommandRun> startFields() { return std::make_unique<FieldsRun>(); }
std::unique_ptr<CommandRun> startHelp() { return std::make_unique<HelpRun>(); }

}  // namespace tool
}  // namespace CorvantSpace
