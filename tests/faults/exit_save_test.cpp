// Saves while the process exits: from the destructor of a global object, and
// from a detached thread still saving when main's end calls exit(). Each
// either works or answers a failure; the process ends normally, never hangs
// or crashes, and the file holds one whole row of a save that answered
// success (or of the one save cut off before it could answer), or none when
// no save ever did.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "tests/faults/fault_support.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace::testing;

namespace {

// Sends one save's answer as a line "STAMP CODE MESSAGE".
void reportSave(int fd, int stamp, const ResultMsg& r) {
  std::string line = std::to_string(stamp) + " " + std::to_string(r.code) + " " + r.msg + "\n";
  if (::write(fd, line.data(), line.size()) < 0) {
  }
}

// Made before main, so before the library's manager: its destructor runs
// after whatever the library set up at its first use has been torn down.
struct SaveAtExit {
  int fd = -1;
  int stamp = 0;
  ~SaveAtExit() {
    if (fd < 0) return;
    BasicDataDAO d;
    stampValues(d, stamp);
    reportSave(fd, stamp, d.save(0));
  }
} g_saveAtExit;

// Waits for the child for up to `seconds`; kills it when it has not ended.
// The exit status, or -1 when it had to be killed.
int waitOrKill(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
}

struct Reported {
  int lastSaved = 0;  // the last stamp whose save answered success
  int lastTried = 0;  // the last stamp whose save was started
  std::string failures;
};
Reported parse(const std::string& text) {
  Reported r;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const int stamp = std::atoi(line.c_str());
    const std::size_t space = line.find(' ');
    const int code = std::atoi(line.c_str() + space + 1);
    r.lastTried = stamp;
    if (code == 0) {
      r.lastSaved = stamp;
    } else {
      r.failures += line + "\n";
    }
  }
  return r;
}

TEST(ExitSave, SaveFromAGlobalDestructorEndsNormally) {
  CorvantSpace::testing::TempDir dir;
  const std::string path = dir.file("ship.db");
  closeDatabase();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    if (!idm().open(path).ok()) _exit(3);
    BasicDataDAO first;
    stampValues(first, 1);
    reportSave(fds[1], 1, first.save(0));
    g_saveAtExit.fd = fds[1];
    g_saveAtExit.stamp = 2;
    std::exit(0);  // as main's return does
  }
  close(fds[1]);
  const int status = waitOrKill(pid, 30);
  const Reported reported = parse(readToEnd(fds[0]));
  close(fds[0]);
  ASSERT_NE(status, -1) << "the process hung at exit";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(reported.lastTried, 2) << "the destructor's save did not answer";
  // A failure says why.
  if (reported.lastSaved != 2) {
    EXPECT_NE(reported.failures.find("exit"), std::string::npos) << reported.failures;
  }
  StoredState state = inspect(path);
  EXPECT_EQ(state.integrity, "ok");
  EXPECT_EQ(state.rows, "1");
  EXPECT_EQ(state.stamp, reported.lastSaved);
}

TEST(ExitSave, DetachedThreadSavingAtExitEndsNormally) {
  CorvantSpace::testing::TempDir dir;
  const std::string path = dir.file("ship.db");
  std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  int stamp = 1;
  int stored = 0;  // the stamp of the stored row; 0 while there is none
  for (int round = 0; round < 20; ++round) {
    closeDatabase();
    const int first = stamp;
    const long delayUs = static_cast<long>(random() % 20000);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      if (!idm().open(path).ok()) _exit(3);
      const int fd = fds[1];
      std::thread([fd, first] {
        for (int s = first;; ++s) {
          BasicDataDAO d;
          stampValues(d, s);
          ResultMsg r = d.save(0);
          reportSave(fd, s, r);
          if (!r.ok()) return;
        }
      }).detach();
      usleep(static_cast<useconds_t>(delayUs));
      std::exit(0);
    }
    close(fds[1]);
    const int status = waitOrKill(pid, 30);
    const Reported reported = parse(readToEnd(fds[0]));
    close(fds[0]);
    ASSERT_NE(status, -1) << "the process hung at exit, round " << round;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ", round " << round;
    StoredState state = inspect(path);
    ASSERT_EQ(state.integrity, "ok") << "round " << round;
    // What the library promises: a row is stored only by a save that
    // answered success, or by the one save that the end of the process cut
    // off before it could answer; every save that answered success is
    // there. A save that answered a failure (the library shutting down)
    // stored nothing.
    const bool anySaved = reported.lastSaved >= first;
    const bool cutOffUnanswered = reported.lastTried < first || reported.lastTried == reported.lastSaved;
    const int cutOff = anySaved ? reported.lastSaved + 1 : first;
    if (anySaved) {
      ASSERT_EQ(state.rows, "1") << "round " << round;
      ASSERT_NE(state.stamp, -1) << "a torn row, round " << round;
      ASSERT_TRUE(state.stamp == reported.lastSaved || (cutOffUnanswered && state.stamp == cutOff))
          << "stored " << state.stamp << ", last save answered success " << reported.lastSaved << ", last tried "
          << reported.lastTried << ", round " << round << "\n" << reported.failures;
    } else if (state.rows == "1") {
      ASSERT_TRUE(state.stamp == stored || (cutOffUnanswered && state.stamp == cutOff))
          << "stored " << state.stamp << " though no save of this round answered success (before: " << stored
          << "), round " << round << "\n" << reported.failures;
    } else {
      ASSERT_EQ(stored, 0) << "the row stored before is gone, round " << round << ": rows " << state.rows;
    }
    stored = state.rows == "1" ? state.stamp : 0;
    stamp = std::max(stored, reported.lastTried) + 1;
  }
}

}  // namespace
