// The basicdata tool's commands: how to start a run of each (Command.h).
// Each command's options, check and work are in the file that its group
// names.
#ifndef CORVANT_TOOLS_BASICDATA_COMMANDS_H
#define CORVANT_TOOLS_BASICDATA_COMMANDS_H

#include <memory>

#include "tools/basicdata/Command.h"

namespace CorvantSpace {
namespace tool {

// Reading (commands_read.cpp).
std::unique_ptr<CommandRun> startShow();
std::unique_ptr<CommandRun> startGet();
std::unique_ptr<CommandRun> startExport();
std::unique_ptr<CommandRun> startFields();
std::unique_ptr<CommandRun> startHelp();

// Comparing two projects (commands_diff.cpp).
std::unique_ptr<CommandRun> startDiff();

// What the values mean (commands_sheet.cpp): check, rules, sketch, report.
std::unique_ptr<CommandRun> startCheck();
std::unique_ptr<CommandRun> startRules();
std::unique_ptr<CommandRun> startSketch();
std::unique_ptr<CommandRun> startReport();

// Writing (commands_write.cpp).
std::unique_ptr<CommandRun> startSet();
std::unique_ptr<CommandRun> startImport();
std::unique_ptr<CommandRun> startDelete();

// Projects and teams on a server (commands_server.cpp).
std::unique_ptr<CommandRun> startProjects();
std::unique_ptr<CommandRun> startTeam();

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_COMMANDS_H
