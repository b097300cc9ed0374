// The commands about what the values mean: check and its rules, sketch and
// report. They only read.
#include <filesystem>

#include <CLI/CLI.hpp>

#include "string_helper/StringHelper.h"
#include "tools/basicdata/check_rules.h"
#include "tools/basicdata/command_helpers.h"
#include "tools/basicdata/commands.h"
#include "tools/basicdata/data_sheet.h"
#include "tools/basicdata/ship_sketch.h"
#include "tools/basicdata/tool_output.h"

namespace CorvantSpace {
namespace tool {
namespace {

// Today's date in the local calendar, "2026-12-24": the first ten
// characters of the library's "2026-12-24-09-05-07".
std::string todaysDate() { return StringHelper::currTimeStr(2).substr(0, 10); }

// Text is the default when no format was given, so the commands here that offer both formats share
// one rule.
bool isJson(const std::optional<RecordFormat>& format) {
  return format.value_or(RecordFormat::text) == RecordFormat::json;
}

// ---- check ------------------------------------------------------------------

class CheckRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    addFormatOption(commandLine, m_format, {RecordFormat::text, RecordFormat::json},
                    "text (a line per rule, failures first; the default) or json");
  }
  int run(Project& project) override {
    if (!project.stored) return fail(kExitFailure, noDataMessage(project.path));
    const std::vector<CheckResult> results = checkRecord(*project.stored);
    // A failure to print is returned ahead of the outcome of the rules, so kExitCheckFailed tells
    // the caller that the results were written.
    if (const int status = printOrFail(isJson(m_format) ? formatCheckJson(results) : formatCheckText(results));
        status != kExitOk) {
      return status;
    }
    // Only failed rules of severity Error change the exit status; other failures do not, so a
    // script sees kExitOk for them.
    return countFailed(results, CheckSeverity::Error) > 0 ? kExitCheckFailed : kExitOk;
  }

 private:
  std::optional<RecordFormat> m_format;
};

// ---- rules ------------------------------------------------------------------

class RulesRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    addFormatOption(commandLine, m_format, {RecordFormat::text, RecordFormat::json}, "text (the default) or json");
  }
  // Does not look at the project, so the rules can be listed even when no record is stored.
  int run(Project&) override { return printOrFail(isJson(m_format) ? formatRulesJson() : formatRulesText()); }

 private:
  std::optional<RecordFormat> m_format;
};

// ---- sketch and report --------------------------------------------------------

class SketchRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    addOutputOption(commandLine, m_output, "Write to FILE (- or none: standard output)");
  }
  // Refuses an output path that would overwrite the project's database, before run() writes
  // anything.
  int check(const Project& project) override { return refuseOutputOverDatabase(m_output, project); }
  int run(Project& project) override {
    // Returns before writeOutput, so an existing FILE is left as it was when there is no record to
    // draw.
    if (!project.stored) return fail(kExitFailure, noDataMessage(project.path));
    return writeOutput(m_output, drawShip(*project.stored, true).svg);
  }

 private:
  std::string m_output;
};

// Writes the stored record as a data sheet whose heading names the project, the day and the
// database. As with the sketch, nothing is written when no record is stored.
class ReportRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    addOutputOption(commandLine, m_output, "Write to FILE (- or none: standard output)");
    commandLine
        .add_option("--title", m_projectName,
                    "The project's name on the sheet (default: --project on a server, else the database's file name)")
        ->type_name("NAME");
  }
  int check(const Project& project) override { return refuseOutputOverDatabase(m_output, project); }
  int run(Project& project) override {
    if (!project.stored) return fail(kExitFailure, noDataMessage(project.path));
    DataSheetHeading heading;
    // The first name that is not empty wins: --title, then the project on the server, then the
    // file name without its folder and last extension. For example, "data/hull7.db" gives "hull7",
    // and "hull.v2.db" gives "hull.v2".
    heading.project =
        !m_projectName.empty()           ? m_projectName
        : !project.projectName.empty() ? project.projectName
                                       : std::filesystem::path(project.path).stem().string();
    heading.date = todaysDate();
    // The heading keeps the path as the project holds it, even when --title replaces the name, so
    // the sheet still tells where its values came from.
    heading.database = project.path;
    return writeOutput(m_output, formatDataSheet(*project.stored, heading));
  }

 private:
  std::string m_output;
  // Filled by --title alone; empty means that run() picks the name.
  std::string m_projectName;
};

}  // namespace

// Each call makes a new object, so no option value carries over from an earlier run.
std::unique_ptr<CommandRun> startCheck() { return std::make_unique<CheckRun>(); }
std::unique_ptr<CommandRun> startRules() { return std::make_unique<RulesRun>(); }
std::unique_ptr<CommandRun> startSketch() { return std::make_unique<SketchRun>(); }
std::unique_ptr<CommandRun> startReport() { return std::make_unique<ReportRun>(); }

}  // namespace tool
}  // namespace CorvantSpace
