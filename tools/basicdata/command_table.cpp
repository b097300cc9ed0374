/*
 * Holds the tool's fixed list of commands and the lookups over it. Each row ties a command name to
 * its help line, its handlers and the flags for its database use. The listing ends at a row with a
 * null name, so both loops here run without a count. Help looks a name up first and builds the
 * error message, with a suggested spelling, when nothing matches.
 */
#include "tools/basicdata/Command.h"

#include <string_view>
#include <vector>

#include "tools/basicdata/commands.h"
#include "tools/basicdata/name_suggestion.h"

namespace CorvantSpace {
namespace tool {

namespace {

constexpr unsigned kReads = kNeedsDatabase;
// Shared by set and import, which may save into a database that does not exist yet.
constexpr unsigned kSaves = kNeedsDatabase | kWrites | kCreatesDatabase;

// Handlers stand in the order declare, check, run. A null check means the command has no input
// check, so whoever walks the table must test it before calling. New rows go above the null row,
// or the loops never reach them.
const Command kCommands[] = {
    {"show", "Print the stored record", declareShow, checkShow, runShow, kReads},
    {"set", "Set members of the stored record (or of a new one) and save it; all or nothing", declareSet,
     checkSet, runSet, kSaves},
    {"get", "Print stored values: one value alone, several as NAME=VALUE lines", declareGet, checkGet, runGet,
     kReads},
    {"export", "Write the stored record as JSON or CSV", declareExport, checkExport, runExport, kReads},
    {"import", "Replace the stored record by one read from a JSON or CSV file (all 44 members, or --partial)",
     declareImport, checkImport, runImport, kSaves},
    {"fields", "List the 44 members: type, unit, group and what each means", declareFields, nullptr,
     runFields, kNoDatabase},
    {"check", "Check the stored values against rules of naval architecture (exit 3 when an error rule fails)",
     declareCheck, nullptr, runCheck, kReads},
    {"rules", "List the rules of check: id, severity, relation and where it comes from", declareRules, nullptr,
     runRules, kNoDatabase},
    {"sketch", "Draw the ship to scale from the stored values, as SVG", declareSketch, checkOutput, runSketch,
     kReads},
    {"report", "Write a one-page A4 data sheet (HTML): values, check results and the drawing", declareReport,
     checkOutput, runReport, kReads},
    // Deletes, but never creates a file to delete from.
    {"delete", "Remove the stored record", declareDelete, nullptr, runDelete,
     kNeedsDatabase | kWrites | kWholeTable},
    {"help", "Describe the commands, or one command", declareHelp, nullptr, runHelp, kNoDatabase},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

}  // namespace

const Command* commandTable() { return kCommands; }

// The match is exact, and the pointer stays valid for the whole run because the table is static.
const Command* findCommand(const std::string& name) {
  for (const Command* command = kCommands; command->name != nullptr; ++command) {
    if (name == command->name) return command;
  }
  return nullptr;
}

std::string unknownCommandMessage(const std::string& name) {
  std::vector<std::string_view> names;
  // The views point into the table's literals, so the suggestion outlives this vector.
  for (const Command* command = kCommands; command->name != nullptr; ++command) names.emplace_back(command->name);
  const std::string_view near = nearestName(name, names);
  std::string message = "unknown command " + quoteForMessage(name);
  if (!near.empty()) message += " (did you mean \"" + std::string(near) + "\"?)";
  return message + "; run 'basicdata help' for the commands";
}

}  // namespace tool
}  // namespace CorvantSpace
