// The basicdata command line: the program's own options (before the
// command word, or after it among the command's), the help texts, and the
// reading of one command's part of the line into its run. Every option
// that is not known is named, with the nearest known one.
#ifndef CORVANT_TOOLS_BASICDATA_COMMAND_LINE_H
#define CORVANT_TOOLS_BASICDATA_COMMAND_LINE_H

#include <string>
#include <string_view>
#include <vector>

#include "tools/basicdata/Command.h"

namespace CorvantSpace {
namespace tool {

// The help of the whole program: what it does, its own options, the
// commands, where the database is and the exit statuses.
std::string overviewHelp();

// The help of one command: its usage, its own options and the program's.
std::string commandHelp(const Command& command);

// Reads the whole command line argv[1..argc): the program's options up to
// the command word, then the command's part into a run of it. On success
// answers kExitOk with `command` and `run` set; answers kExitOk with `run`
// null when the line asked for help or the version, which have been
// printed; otherwise kExitBadInput after saying what was wrong.
[[nodiscard]] int readCommandLine(int argc, char** argv, GlobalOptions& options, const Command*& command,
                    std::unique_ptr<CommandRun>& run);

// "unknown option --dbb (did you mean --db?); run 'basicdata help' ...":
// `typed` as given (any "=VALUE" left out), the nearest of `known`, and the
// help that lists the options (`command` empty: the program's own).
std::string unknownOptionMessage(std::string_view typed, const std::vector<std::string>& known,
                                 const std::string& command);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_COMMAND_LINE_H
