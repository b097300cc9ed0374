// Child processes of the POSIX fault tests, which report their findings
// back through a pipe.
#ifndef CORVANT_TESTS_FAULTS_FAULT_CHILD_H
#define CORVANT_TESTS_FAULTS_FAULT_CHILD_H

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"

namespace CorvantSpace::testing {

// Findings of a child process: lines "FAIL ..." or "SKIP ...", sent to the
// parent, which turns them into test failures or a skip.
class ChildReport {
 public:
  explicit ChildReport(int fd) : m_fd(fd) {}
  void fail(const std::string& what) { send("FAIL " + what); }
  void skip(const std::string& why) { send("SKIP " + why); }
  void note(const std::string& what) { send("NOTE " + what); }
  bool check(bool condition, const std::string& what) {
    if (!condition) fail(what);
    return condition;
  }

 private:
  void send(const std::string& line) {
    std::string text = line + "\n";
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      ssize_t n = ::write(m_fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  int m_fd;
};

// Runs `body` in a forked child and replays its report here: every FAIL line
// becomes a test failure; the NOTE lines are returned; a SKIP line is
// returned as `skipped`. The child ends with _exit, so nothing of this
// process's state (open files, test objects) is torn down twice.
struct ChildOutcome {
  std::vector<std::string> notes;
  std::string skipped;
};
inline ChildOutcome runInChild(const std::function<void(ChildReport&)>& body) {
  ChildOutcome outcome;
  closeDatabase();  // a connection must not cross fork()
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return outcome;
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return outcome;
  }
  if (pid == 0) {
    close(fds[0]);
    ChildReport report(fds[1]);
    body(report);
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child process did not end normally (status " << status << ")";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("FAIL ", 0) == 0) {
      ADD_FAILURE() << "in the child: " << line.substr(5);
    } else if (line.rfind("SKIP ", 0) == 0) {
      outcome.skipped = line.substr(5);
    } else if (line.rfind("NOTE ", 0) == 0) {
      outcome.notes.push_back(line.substr(5));
    }
  }
  return outcome;
}

// Permissions do not bind root: a child that must be bound by them drops to
// the user "nobody" first when this process runs as root.
struct Unprivileged {
  uid_t uid = 0;
  gid_t gid = 0;
  bool needed = false;
};

inline Unprivileged unprivilegedUser() {
  Unprivileged who;
  who.needed = geteuid() == 0;
  if (who.needed) {
    const passwd* nobody = getpwnam("nobody");
    who.uid = nobody ? nobody->pw_uid : 65534;
    who.gid = nobody ? nobody->pw_gid : 65534;
  }
  return who;
}

// In the child: drops to `who` when needed; false, with the child's test
// skipped and the reason, when it cannot.
inline bool dropPrivileges(const Unprivileged& who, ChildReport& report) {
  if (who.needed && (setgid(who.gid) != 0 || setuid(who.uid) != 0)) {
    report.skip(std::string("running as root and cannot drop to nobody: ") + std::strerror(errno));
    return false;
  }
  return true;
}

// Makes `folder` and `file` in it (`parent` the folder above) the project
// of `who`, so that a child dropped to that user is bound by their
// permission bits; nothing when no drop is needed.
inline void giveProjectTo(const Unprivileged& who, const std::string& parent, const std::string& folder,
                          const std::string& file) {
  if (!who.needed) return;
  ASSERT_EQ(chmod(parent.c_str(), 0755), 0);
  ASSERT_EQ(chown(folder.c_str(), who.uid, who.gid), 0);
  ASSERT_EQ(chown(file.c_str(), who.uid, who.gid), 0);
}

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TESTS_FAULTS_FAULT_CHILD_H
