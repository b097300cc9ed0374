// Runs the basicdata program as a child process and collects what it did.
#ifndef CORVANT_TOOLS_BASICDATA_TESTS_RUN_TOOL_H
#define CORVANT_TOOLS_BASICDATA_TESTS_RUN_TOOL_H

#include <string>
#include <vector>

#include "tests/test_support/child_process.h"  // onPath, runChild

namespace CorvantSpace::testing {

struct ToolRun {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// The program under test: $BASICDATA_BIN when set (an installed copy),
// otherwise the one this build made.
std::string toolPath();

// Runs the program with `args` in the folder `cwd`, standard input empty.
// BASICDATA_DB is removed from its environment, then each "NAME=VALUE" of
// `environment` is added.
ToolRun runTool(const std::vector<std::string>& args, const std::string& cwd,
                const std::vector<std::string>& environment = {});

// runTool with `input` as the whole of its standard input.
ToolRun runToolWithInput(const std::vector<std::string>& args, const std::string& cwd, const std::string& input,
                         const std::vector<std::string>& environment = {});

// Runs any program found on PATH the same way; status 127 when it cannot
// be started.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::vector<std::string>& environment = {});

// What a run did, for a failed assertion's message: its status, then its
// standard output and standard error.
inline std::string describe(const ToolRun& run) {
  return "status " + std::to_string(run.status) + "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
}

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TOOLS_BASICDATA_TESTS_RUN_TOOL_H
