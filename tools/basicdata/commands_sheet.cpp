// The commands about what the values mean: check and its rules, sketch and
// report. They only read.
#include <filesystem>

#include <CLI/CLI.hpp>

#include "string_helper/StringHelper.h"
#include "tools/basicdata/check_rules.h"
#include "tools/basicdata/data_sheet.h"
#include "tools/basicdata/ship_sketch.h"
#include "tools/basicdata/commands.h"
#include "tools/basicdata/tool_files.h"
#include "tools/basicdata/tool_output.h"

namespace CorvantSpace {
namespace tool {
namespace {

// Writes `text` to the file `output`, or to standard output when `output`
// is "" or "-".
int writeOutput(const std::string& output, const std::string& text) {
  // An empty name goes straight to printOrFail. Any other name, "-" included, is left to
  // writeWholeFile, whose error text becomes the message of a kExitFailure.
  if (output.empty()) return printOrFail(text);
  std::string error;
  return writeWholeFile(output, text, error) ? kExitOk : fail(kExitFailure, error);
}

// Shared by sketch and report, so both fill the same outputFile field, which checkOutput and
// writeOutput read later.
void declareOutput(CLI::App& command, Invocation& invocation) {
  command.add_option("-o,--output", invocation.outputFile, "Write to FILE (- or none: standard output)")
      ->type_name("FILE");
}

// Today's date in the local calendar, "2026-12-24": the first ten
// characters of the library's "2026-12-24-09-05-07".
std::string todaysDate() { return StringHelper::currTimeStr(2).substr(0, 10); }

}  // namespace

// ---- check ------------------------------------------------------------------

void declareCheck(CLI::App& command, Invocation& invocation) {
  addFormatOption(command, invocation, {RecordFormat::text, RecordFormat::json},
                  "text (a line per rule, failures first; the default) or json");
}

// Needs a stored record: without one there is nothing to judge, and the answer is kExitFailure
// rather than a passed check.
int runCheck(Invocation& invocation, Project& project) {
  if (!project.stored) return fail(kExitFailure, noDataMessage(project.path));
  const std::vector<CheckResult> results = checkRecord(*project.stored);
  const bool json = invocation.format.value_or(RecordFormat::text) == RecordFormat::json;
  // The results are printed before the verdict is returned, and a failed print wins: its status
  // goes out even when rules are broken.
  if (const int status = printOrFail(json ? formatCheckJson(results) : formatCheckText(results));
      status != kExitOk) {
    return status;
  }
  // Only broken rules of severity Error change the exit status. With no failed errors and three
  // failed warnings the command still ends with kExitOk.
  return countFailed(results, CheckSeverity::Error) > 0 ? kExitCheckFailed : kExitOk;
}

// ---- rules ------------------------------------------------------------------

void declareRules(CLI::App& command, Invocation& invocation) {
  addFormatOption(command, invocation, {RecordFormat::text, RecordFormat::json}, "text (the default) or json");
}

// The rules do not depend on stored values, so the project is ignored and an empty database is no
// failure here, unlike in runCheck.
int runRules(Invocation& invocation, Project&) {
  const bool json = invocation.format.value_or(RecordFormat::text) == RecordFormat::json;
  return printOrFail(json ? formatRulesJson() : formatRulesText());
}

// ---- sketch and report --------------------------------------------------------

void declareSketch(CLI::App& command, Invocation& invocation) { declareOutput(command, invocation); }

// Refuses to write over the database.
int checkOutput(Invocation& invocation, const Project& project) {
  const std::string& output = invocation.outputFile;
  // The order of the tests matters: sameFile is reached only for a real output name and a database
  // that is itself a file. A server database has no file that the output could overwrite.
  if (!project.onServer && !output.empty() && output != kStandardStream && sameFile(output, project.path)) {
    return fail(kExitBadInput, "the output file " + output + " is the database itself");
  }
  return kExitOk;
}

int runSketch(Invocation& invocation, Project& project) {
  if (!project.stored) return fail(kExitFailure, noDataMessage(project.path));
  // Only the svg member of the drawing is written, so the output is the bare picture. The report
  // passes false for the second argument where this passes true.
  return writeOutput(invocation.outputFile, drawShip(*project.stored, true).svg);
}

void declareReport(CLI::App& command, Invocation& invocation) {
  declareOutput(command, invocation);
  command
      .add_option("--project", invocation.projectName,
                  "The project's name on the sheet (default: the database's file name)")
      ->type_name("NAME");
}

int runReport(Invocation& invocation, Project& project) {
  if (!project.stored) return fail(kExitFailure, noDataMessage(project.path));
  DataSheetHeading heading;
  // Without --project the name is the last part of the path without its final extension:
  // "data/hull.v2.db" gives "hull.v2".
  heading.project = invocation.projectName.empty() ? std::filesystem::path(project.path).stem().string()
                                                   : invocation.projectName;
  heading.date = todaysDate();
  heading.database = project.path;
  return writeOutput(invocation.outputFile, formatDataSheet(*project.stored, heading));
}

}  // namespace tool
}  // namespace CorvantSpace
