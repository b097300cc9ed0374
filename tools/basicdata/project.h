// The one prologue of every basicdata command: find the project's database,
// check the input, open the database and load the stored record (in the
// write transaction for commands that write), then run the command.
#ifndef CORVANT_TOOLS_BASICDATA_PROJECT_H
#define CORVANT_TOOLS_BASICDATA_PROJECT_H

#include "tools/basicdata/Command.h"

namespace CorvantSpace {
namespace tool {

// The default database file, in the current folder.
constexpr const char* kDefaultDatabase = "ship.db";

// Runs `run`, a run of `command`, as the command's needs say (Command.h)
// and answers its exit status. The database is --db, else $BASICDATA_DB
// when set and not empty, else kDefaultDatabase. It is closed again before
// this returns.
[[nodiscard]] int runCommand(const Command& command, CommandRun& run, const GlobalOptions& options);

// Reads the stored record of another project, `target` (a file, or a
// server URI), for commands that compare projects: never creates or changes
// it. Answers kExitOk with `record` (null when nothing is stored) and
// `shown` (the name for messages, a password masked), or kExitBadInput for
// a target no command takes, or kExitFailure when it cannot be read, after
// saying why. No database is open when it returns.
[[nodiscard]] int readOtherProject(const std::string& target, std::unique_ptr<BasicDataDAO>& record, std::string& shown);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_PROJECT_H
