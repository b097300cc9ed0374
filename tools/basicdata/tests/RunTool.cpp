#include "tools/basicdata/tests/RunTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/test_support/TempDir.h"

extern char** environ;

namespace basicdata_test {

std::string toolPath() {
  const char* installed = std::getenv("BASICDATA_BIN");
  if (installed != nullptr && *installed != '\0') return installed;
  return BASICDATA_BUILT_BIN;
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string folders = path;
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = folders.find(':', start);
    const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

namespace {

// Standard input comes from a file (`input` written into it), standard
// output and error go to files, so that no pipe can fill up and stall.
ToolRun spawn(const std::string& program, bool searchPath, const std::vector<std::string>& args,
              const std::string& cwd, const std::vector<std::string>& environment, const std::string& input) {
  corvant_test::TempDir capture;
  const std::string inPath = capture.file("stdin");
  const std::string outPath = capture.file("stdout");
  const std::string errPath = capture.file("stderr");
  corvant_test::writeFileBytes(inPath, input);

  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "BASICDATA_DB=", 13) != 0) envStrings.emplace_back(*e);
  }
  for (const std::string& e : environment) envStrings.push_back(e);
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argStrings;
  argStrings.push_back(program);
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  ToolRun run;
  const pid_t child = ::fork();
  if (child < 0) return run;
  if (child == 0) {
    const int in = ::open(inPath.c_str(), O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(cwd.c_str()) != 0) {
      ::_exit(126);
    }
    if (searchPath) {
      environ = envp.data();
      ::execvp(program.c_str(), argv.data());
    } else {
      ::execve(program.c_str(), argv.data(), envp.data());
    }
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return run;
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = corvant_test::readFileBytes(outPath);
  run.err = corvant_test::readFileBytes(errPath);
  return run;
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& args, const std::string& cwd,
                const std::vector<std::string>& environment) {
  return spawn(std::filesystem::absolute(toolPath()).string(), false, args, cwd, environment, "");
}

ToolRun runToolWithInput(const std::vector<std::string>& args, const std::string& cwd, const std::string& input,
                         const std::vector<std::string>& environment) {
  return spawn(std::filesystem::absolute(toolPath()).string(), false, args, cwd, environment, input);
}

ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::vector<std::string>& environment) {
  return spawn(program, true, args, cwd, environment, "");
}

}  // namespace basicdata_test
