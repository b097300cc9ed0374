// basicdata: look at, fill in, check and move a ship's basic data in an
// SQLite file or a PostgreSQL database, through the library's own record
// and finders.
//
// Exit status: 0 success; 1 the database failed (the framework's message),
// or there is nothing stored to read; 2 bad input, in which case the
// database is not touched at all; 3 `check` found a rule of severity error
// broken.
#include <exception>

#include "tools/basicdata/command_line.h"
#include "tools/basicdata/project.h"
#include "tools/basicdata/tool_main.h"
#include "tools/basicdata/tool_output.h"

int CorvantSpace::tool::toolMain(int argc, char** argv) {
  try {
    GlobalOptions options;
    const Command* command = nullptr;
    std::unique_ptr<CommandRun> run;
    if (const int status = readCommandLine(argc, argv, options, command, run); status != kExitOk || !run) {
      return status;
    }
    return runCommand(*command, *run, options);
  } catch (const std::exception& e) {
    return fail(kExitFailure, e.what());
  }
}
