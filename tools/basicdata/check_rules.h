// `basicdata check`: plausibility rules of naval architecture over a ship's
// basic data.
//
// Each rule has an id, a severity and a relation between fields. A value of
// 0 counts as not entered: a rule that needs it is skipped (and reported as
// skipped, with the fields it lacks). A rule that runs either passes or
// fails, with one line that gives the numbers. Checking never changes the
// record.
#ifndef CORVANT_TOOLS_BASICDATA_CHECK_RULES_H
#define CORVANT_TOOLS_BASICDATA_CHECK_RULES_H

#include <string>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"

namespace CorvantSpace::tool {

// The constants of the rules and of the sheet's derived quantities.
constexpr double kSeaWaterDensity = 1.025;  // t/m^3
constexpr double kGravity = 9.80665;        // m/s^2
constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;

enum class CheckSeverity { Error, Warning };
enum class CheckStatus { Passed, Failed, Skipped };

struct CheckOutcome;

struct CheckRule {
  const char* id;         // "draughts-within-depth"
  CheckSeverity severity;
  const char* relation;   // the relation, in words and symbols
  const char* source;     // where the relation comes from
  void (*evaluate)(const BasicDataDAO& record, CheckOutcome& outcome);
};

struct CheckOutcome {
  CheckStatus status = CheckStatus::Skipped;
  // Passed or failed: the fields the verdict rests on. Skipped: the fields
  // that are not entered.
  std::vector<const BasicDataColumn*> fields;
  std::string message;  // one line, with the numbers
};

struct CheckResult {
  const CheckRule* rule = nullptr;
  CheckOutcome outcome;
};

// Every rule, in the order they are run and documented.
const std::vector<CheckRule>& checkRules();

// Runs every rule on `record`, in rule order.
std::vector<CheckResult> checkRecord(const BasicDataDAO& record);

// How many results of `severity` failed.
std::size_t countFailed(const std::vector<CheckResult>& results, CheckSeverity severity);
std::size_t countStatus(const std::vector<CheckResult>& results, CheckStatus status);

const char* severityName(CheckSeverity severity);  // "error", "warning"
const char* statusName(CheckStatus status);        // "passed", "failed", "skipped"

// One line per result, the failed ones first (errors, then warnings), then
// the passed and the skipped ones, each in rule order: status, severity, id
// and message, aligned; then a summary line "2 errors, 1 warning, 14
// passed, 6 skipped".
std::string formatCheckText(const std::vector<CheckResult>& results);
// The rules themselves, for `basicdata rules`: per rule a line "id
// (severity)", then the relation and the source, indented; a blank line
// between rules.
std::string formatRulesText();
// A JSON array of {"id", "severity", "relation", "source"} in rule order.
std::string formatRulesJson();

// One JSON object: "errors", "warnings", "passed", "skipped" (counts) and
// "results", an array in rule order of {"id", "severity", "status",
// "fields", "message"}.
std::string formatCheckJson(const std::vector<CheckResult>& results);

}  // namespace CorvantSpace::tool

#endif  // CORVANT_TOOLS_BASICDATA_CHECK_RULES_H
