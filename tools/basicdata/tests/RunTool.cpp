/*
 * Runs the command-line program under test, or another program, as a child process in a chosen
 * folder, and hands back its exit status and both output streams.
 */
#include "tools/basicdata/tests/RunTool.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/test_support/child_process.h"

namespace basicdata_test {

namespace testing = CorvantSpace::testing;

std::string toolPath() {
  const char* installed = std::getenv("BASICDATA_BIN");
  // An empty BASICDATA_BIN counts as unset, so the built program is run then.
  if (installed != nullptr && *installed != '\0') return installed;
  return BASICDATA_BUILT_BIN;
}

bool onPath(const std::string& program) { return testing::onPath(program); }

namespace {

ToolRun toToolRun(testing::ChildRun child) {
  ToolRun run;
  run.status = child.status;
  run.out = std::move(child.out);
  run.err = std::move(child.err);
  return run;
}

testing::ChildOptions childOptions(const std::string& cwd, const std::vector<std::string>& environment) {
  testing::ChildOptions options;
  options.folder = cwd;
  // A BASICDATA_DB in the tester's own shell would otherwise choose the child's database.
  options.removed = {"BASICDATA_DB"};
  options.added = environment;
  return options;
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& args, const std::string& cwd,
                const std::vector<std::string>& environment) {
  // absolute() resolves a relative program path here, against this process's folder, since the
  // child runs in cwd.
  return toToolRun(testing::runChild(std::filesystem::absolute(toolPath()).u8string(), args,
                                     childOptions(cwd, environment)));
}

ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::vector<std::string>& environment) {
  return toToolRun(testing::runChild(program, args, childOptions(cwd, environment)));
}

}  // namespace basicdata_test
