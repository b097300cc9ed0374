/*
 * Every run goes through spawn, which fills the child's options, waits for the result of runChild
 * and moves its status and output into a ToolRun. The runs of the tool itself first turn its path
 * into an absolute one, while runProgram hands its program name on as given.
 */
#include "tools/basicdata/tests/run_tool.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/test_support/child_process.h"

namespace CorvantSpace::testing {

std::string toolPath() {
  const char* installed = std::getenv("BASICDATA_BIN");
  // A variable that is set but empty counts as not set.
  if (installed != nullptr && *installed != '\0') return installed;
  return BASICDATA_BUILT_BIN;
}

namespace {

ToolRun spawn(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
              const std::vector<std::string>& environment, const std::string& input) {
  ChildOptions options;
  options.folder = cwd;
  options.removed = {"BASICDATA_DB"};
  options.added = environment;
  options.input = input;
  ChildRun child = runChild(program, args, options);
  ToolRun run;
  run.status = child.status;
  run.out = std::move(child.out);
  run.err = std::move(child.err);
  return run;
}

// The child runs in another folder, where a relative path could name a different file or none, so
// it is resolved against the test's own folder first.
std::string absoluteToolPath() { return std::filesystem::absolute(toolPath()).u8string(); }

}  // namespace

ToolRun runTool(const std::vector<std::string>& args, const std::string& cwd,
                const std::vector<std::string>& environment) {
  return spawn(absoluteToolPath(), args, cwd, environment, "");
}

ToolRun runToolWithInput(const std::vector<std::string>& args, const std::string& cwd, const std::string& input,
                         const std::vector<std::string>& environment) {
  return spawn(absoluteToolPath(), args, cwd, environment, input);
}

ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::vector<std::string>& environment) {
  return spawn(program, args, cwd, environment, "");
}

}  // namespace CorvantSpace::testing
