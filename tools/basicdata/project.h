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
int runCommand(const Command& command, CommandRun& run, const GlobalOptions& options);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_PROJECT_H
