/*
 * Holds the table of the tool's commands and looks names up in it. An entry joins the word typed,
 * the summary shown in the help, the function that starts a run and the flags for what the command
 * needs. The table is built on the first call of commandTable and shared from then on, so the
 * pointers that findCommand gives stay valid while the program runs. The command-line reader, the
 * overview help and the name suggestions all use it, so a new entry reaches them together.
 */
#include "tools/basicdata/Command.h"

#include "basic_data/BasicDataColumns.h"
#include "tools/basicdata/commands.h"
#include "tools/basicdata/name_suggestion.h"
#include "tools/basicdata/value_text.h"

namespace CorvantSpace {
namespace tool {

namespace {

constexpr unsigned kReads = kNeedsDatabase;
// For the commands that may begin a new database as well as change one, which are set and import.
constexpr unsigned kSaves = kNeedsDatabase | kWrites | kCreatesDatabase;

// The order of the entries is the order in which overviewHelp lists the commands.
std::vector<Command> makeTable() {
  const std::string members = std::to_string(kBasicDataColumnCount);
  return {
      {"show", "Print the stored record, by group", startShow, kReads},
      {"set", "Set members of the stored record (or of a new one) and save it; all or nothing", startSet, kSaves},
      {"get", "Print stored values: one value alone, several as NAME=VALUE lines", startGet, kReads},
      {"export", "Write the stored record as JSON or CSV", startExport, kReads},
      {"import", "Replace the stored record by one read from a JSON or CSV file (all " + members +
                     " members, or only those the file gives)",
       startImport, kSaves},
      {"diff", "Compare two projects (files, server URIs or export files): the members that differ (exit 1)",
       startDiff, kNoDatabase},
      {"fields", "List the " + members + " members: symbol, type, unit, group and what each means", startFields,
       kNoDatabase},
      {"check", "Check the stored values against rules of naval architecture (exit 3 when an error rule fails)",
       startCheck, kReads},
      {"rules", "List the rules of check: id, severity, relation and where it comes from", startRules,
       kNoDatabase},
      {"sketch", "Draw the ship to scale from the stored values, as SVG", startSketch, kReads},
      {"report", "Write an A4 data sheet (HTML, one to three pages printed): the drawing, values with their symbols and meanings, derived quantities, check results", startReport,
       kReads},
      // Deletes, but never creates a file to delete from.
      {"delete", "Remove the stored record", startDelete, kNeedsDatabase | kWrites | kWholeTable},
      {"projects", "On a server: list the projects (schemas) of the database, or create or drop one",
       startProjects, kNeedsDatabase | kServerAdmin},
      {"team", "On a server: make a project a team's (init --group NAME), let a login in or out (grant, revoke)",
       startTeam, kNeedsDatabase | kServerAdmin},
      {"help", "Describe the commands, or one command", startHelp, kNoDatabase},
  };
}

}  // namespace

// The default for a command with nothing to test before its run; DiffRun overrides it.
int CommandRun::check(const Project&) { return kExitOk; }

const std::vector<Command>& commandTable() {
  static const std::vector<Command> table = makeTable();
  return table;
}

const Command* findCommand(std::string_view name) {
  // The comparison is exact, so "Show" does not find show; unknownCommandMessage then offers the
  // nearest name.
  for (const Command& command : commandTable()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

std::string unknownCommandMessage(const std::string& name) {
  std::vector<std::string_view> names;
  // Taken by reference because the views look into the table's own strings; views into a copy
  // would dangle after each turn of the loop.
  for (const Command& command : commandTable()) names.emplace_back(command.name);
  const std::string_view near = nearestName(name, names);
  std::string message = "unknown command " + quoteForMessage(name);
  if (!near.empty()) message += " (did you mean \"" + std::string(near) + "\"?)";
  return message + "; run 'basicdata help' for the commands";
}

}  // namespace tool
}  // namespace CorvantSpace
