// The child-process seam on POSIX systems: posix_spawn, its output into
// files of a temporary folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/test_support/TempDir.h"
#include "tests/test_support/child_process.h"

// Runs a program with its three standard streams tied to files in a temporary folder, then hands
// back its exit status and the bytes it wrote. The order matters: the input file is written before
// the spawn, and the output files are read only after waitpid has seen the child end. The
// remaining functions are probes that tell a test what this machine permits. POSIX leaves the
// declaration of environ to the program, hence this line.
extern char** environ;

namespace CorvantSpace {
namespace testing {

namespace {

// The size test keeps entry[name.size()] in range, and the '=' test rejects longer names:
// "PATHS=x" does not match "PATH", since its fifth character is 'S'.
bool sameName(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// A vector of owned strings as the null-terminated array of pointers that
// exec takes; `strings` must outlive the result.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  // The pointers lead into the strings' own buffers, so the vector must not grow or change while
  // the result is in use.
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildRun runChild(const std::string& program, const std::vector<std::string>& args,
                  const ChildOptions& options) {
  CorvantSpace::testing::TempDir capture;
  const std::string inPath = capture.file("stdin");
  const std::string outPath = capture.file("stdout");
  const std::string errPath = capture.file("stderr");
  CorvantSpace::testing::writeFileBytes(inPath, options.input);

  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool drop = false;
    for (const std::string& name : options.removed) drop = drop || sameName(entry, name);
    for (const std::string& added : options.added) drop = drop || sameName(entry, nameOf(added));
    if (!drop) environment.push_back(entry);
  }
  // Inherited entries of the same names were filtered out above, so the child finds the added
  // values instead of the old ones.
  environment.insert(environment.end(), options.added.begin(), options.added.end());
  std::vector<char*> envp = pointersTo(environment);

  std::vector<std::string> arguments;
  arguments.push_back(program);
  arguments.insert(arguments.end(), args.begin(), args.end());
  std::vector<char*> argv = pointersTo(arguments);

  ChildRun run;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return run;
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order they were added, so the three files are opened before the child
  // changes folder.
  if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());

  pid_t child = 0;
  // A bare name is looked up on this process's PATH.
  const bool bare = program.find('/') == std::string::npos;
  const int spawned = bare ? posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data())
                           : posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so the message is built from that and not from
  // errno.
  if (spawned != 0) {
    run.status = 127;
    run.err = std::string("cannot start ") + program + ": " + std::strerror(spawned);
    return run;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    // A signal that interrupts the wait only repeats it; another error leaves status at its
    // initial -1.
    if (errno != EINTR) return run;
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = CorvantSpace::testing::readFileBytes(outPath);
  run.err = CorvantSpace::testing::readFileBytes(errPath);
  return run;
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string folders = path;
  std::size_t start = 0;
  // The bound includes size() so that a trailing colon counts as an empty folder: "/bin:" gives
  // "/bin", then start 5 yields "", searched as ".".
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

// The effective user ID counts, as the kernel checks file access against it.
bool runningAsSuperuser() { return ::geteuid() == 0; }

bool hasPosixPermissions() { return true; }

std::string fuseUnavailable() {
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse cannot be opened by this user";
  return "";
}

}  // namespace testing
}  // namespace CorvantSpace
