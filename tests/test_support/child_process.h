// Runs a program as a child process and collects what it did: the one seam
// between the tests that drive programs (the basicdata tool, database
// clients) and the operating system. child_process_posix.cpp implements it
// with posix_spawn, child_process_windows.cpp with CreateProcessW; exactly
// one of them is built.
//
// Every text here is UTF-8: program names, arguments, folders and the
// environment's entries. On Windows they are passed to the child as UTF-16,
// so the child sees names in any script as they are; the arguments are
// quoted as the C runtime's command-line parser expects.
#ifndef CORVANT_TESTS_TEST_SUPPORT_CHILD_PROCESS_H
#define CORVANT_TESTS_TEST_SUPPORT_CHILD_PROCESS_H

#include <string>
#include <vector>

namespace CorvantSpace {
namespace testing {

struct ChildRun {
  // The exit status; -1 when the program did not exit normally (a signal),
  // 127 when it could not be started.
  int status = -1;
  std::string out;  // standard output, as bytes
  std::string err;  // standard error, as bytes
};

struct ChildOptions {
  std::string folder;  // the child's current folder ("" keeps this process's)
  // Environment variables that the child does not get (names compared as
  // the platform compares them: exactly on POSIX, ignoring ASCII case on
  // Windows).
  std::vector<std::string> removed;
  // "NAME=VALUE" entries the child gets in addition, replacing any of the
  // same name.
  std::vector<std::string> added;
  // The whole of the child's standard input.
  std::string input;
};

// Runs `program` (a path, or a bare name looked up on PATH) with `args`,
// standard input read from a file holding options.input, standard output
// and error written to files (so that no pipe fills up and stalls), and
// waits for it to end.
ChildRun runChild(const std::string& program, const std::vector<std::string>& args,
                  const ChildOptions& options);

// Whether a bare program name can be found on PATH (Windows: also with
// ".exe" added).
bool onPath(const std::string& program);

// Whether this process runs with the privileges of the POSIX superuser, who
// may read any file whatever its permission bits. Always false on Windows.
bool runningAsSuperuser();

// Whether files have POSIX permission bits that keep their owner out
// (std::filesystem::permissions with perms::none makes a file unreadable).
// False on Windows, where only a read-only attribute exists.
bool hasPosixPermissions();

// Why this process cannot mount a FUSE file system (bindfs) here, or "" when
// it can: there are none on Windows, and a user who may not open /dev/fuse
// (a machine that keeps it for root alone) cannot mount one.
std::string fuseUnavailable();

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_CHILD_PROCESS_H
