// Several processes on one database, on every store (POSIX: fork, SIGKILL):
// eight processes of sixteen threads saving at once leave one whole row and
// no failed call; savers killed at random moments never leave a second row,
// a torn row or a lost commit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "tests/persistence/StoreTarget.h"
#include "tests/test_support/stamped_record.h"
#include "tests/test_support/stored_state.h"
#include "tests/test_support/test_helpers.h"

using namespace CorvantSpace;
using CorvantSpace::testing::stampOf;
using CorvantSpace::testing::stampValues;
using CorvantSpace::testing::readFirstRowThroughLibrary;
using CorvantSpace::testing::StoredState;
using CorvantSpace::testing::StoreKind;
using CorvantSpace::testing::StoreTarget;
using CorvantSpace::testing::closeDatabase;
using CorvantSpace::testing::idm;
using CorvantSpace::testing::readToEnd;
using CorvantSpace::testing::sleepMicroseconds;

namespace {

int fromEnvironment(const char* name, int fallback, int least) {
  const char* text = std::getenv(name);
  const int n = text ? std::atoi(text) : 0;
  return n >= least ? n : fallback;
}

// The table as the store's own client sees it, and its first row as the
// framework reads it.
StoredState inspect(StoreTarget& target, const std::string& database) {
  StoredState state;
  state.integrity = target.integrity();
  state.rows = target.scalar("SELECT count(*) FROM \"T_BasicData_1\"");
  readFirstRowThroughLibrary(database, state);
  return state;
}

// Lines a child process writes to its parent: each one a failure.
void report(int fd, const std::string& line) {
  const std::string text = line + "\n";
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

class StoreProcesses : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    closeDatabase();  // a connection must not cross fork()
    target = GetParam().make();
    database = target->freshDatabase();
  }
  void TearDown() override { closeDatabase(); }

  std::unique_ptr<StoreTarget> target;
  std::string database;
};

INSTANTIATE_TEST_SUITE_P(Stores, StoreProcesses, ::testing::ValuesIn(CorvantSpace::testing::storeKinds()),
                         [](const ::testing::TestParamInfo<StoreKind>& info) { return info.param.name; });

constexpr int kProcesses = 8;
constexpr int kThreads = 16;

// How long a saver waits for the write lock. Every save here must succeed,
// and on a loaded machine a writer queued behind the other processes' saves
// can wait longer than the default 10 s (then it fails with code 5, as it
// should): what this test checks is whole rows, not how long a wait is.
constexpr int kSaverBusyTimeoutMs = 600000;

// One process: kThreads threads, each saving its own stamps and reading the
// row back after each save. Reports every failed call and every torn row.
void saverProcess(const std::string& database, int process, int saves, int fd) {
  idm().setBusyTimeout(kSaverBusyTimeoutMs);
  ResultMsg opened = idm().open(database);
  if (!opened.ok()) {
    report(fd, "process " + std::to_string(process) + ": open: " + opened.msg);
    return;
  }
  std::atomic<int> failedCalls{0};
  std::atomic<int> tornRows{0};
  std::atomic<int> missingRows{0};
  std::string firstFailure;
  std::atomic<bool> noted{false};
  auto failed = [&](const ResultMsg& r) {
    ++failedCalls;
    if (!noted.exchange(true)) firstFailure = std::to_string(r.code) + " " + r.msg;
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < saves; ++i) {
        const int stamp = 1 + (process * kThreads + t) * 1000 + i;
        BasicDataDAO d;
        stampValues(d, stamp);
        ResultMsg saved = d.save(0);
        if (!saved.ok()) failed(saved);
        BasicDataDAO* found = nullptr;
        ResultMsg all = BasicDataDAO::FindAll(found);
        if (!all.ok()) failed(all);
        if (!found) {
          ++missingRows;
          continue;
        }
        if (stampOf(*found) < 0) ++tornRows;
        BasicDataDAO* byId = nullptr;
        ResultMsg one = BasicDataDAO::FindByID(found->id, byId);
        if (!one.ok()) failed(one);
        if (byId && stampOf(*byId) < 0) ++tornRows;
        delete byId;
        delete found;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const std::string name = "process " + std::to_string(process) + ": ";
  if (failedCalls != 0) {
    report(fd, name + std::to_string(failedCalls.load()) + " calls failed, the first with " + firstFailure);
  }
  if (tornRows != 0) report(fd, name + std::to_string(tornRows.load()) + " torn rows");
  if (missingRows != 0) {
    report(fd, name + "FindAll found nothing " + std::to_string(missingRows.load()) + " times after a save");
  }
  closeDatabase();
}

}  // namespace

TEST_P(StoreProcesses, EightProcessesOfSixteenThreadsKeepOneWholeRow) {
  const int saves = fromEnvironment("CORVANT_CONCURRENT_SAVES", 40, 1);
  // All children start together and run at once; each reports through a
  // pipe of its own.
  std::vector<pid_t> children;
  std::vector<int> pipes;
  std::fflush(nullptr);
  for (int p = 0; p < kProcesses; ++p) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      saverProcess(database, p, saves, fds[1]);
      close(fds[1]);
      _exit(0);
    }
    close(fds[1]);
    children.push_back(pid);
    pipes.push_back(fds[0]);
  }
  for (std::size_t p = 0; p < children.size(); ++p) {
    const std::string text = readToEnd(pipes[p]);
    close(pipes[p]);
    int status = 0;
    ASSERT_EQ(waitpid(children[p], &status, 0), children[p]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(text, "") << "process " << p;
  }

  StoredState state = inspect(*target, database);
  EXPECT_EQ(state.integrity, "ok");
  EXPECT_EQ(state.rows, "1");
  EXPECT_EQ(state.error, "");
  EXPECT_GT(state.stamp, 0) << "the row left is torn or missing";
  std::printf("concurrent savers: %d processes x %d threads, %d saves each (%d saves and %d finds in all)\n",
              kProcesses, kThreads, saves, kProcesses * kThreads * saves, 2 * kProcesses * kThreads * saves);
}

namespace {

// The child: saves stamps first, first + 1, ... for ever, and writes each
// stamp to `fd` (4 bytes) once its save has returned success.
[[noreturn]] void saveForever(const std::string& database, int first, int fd) {
  if (!idm().open(database).ok()) _exit(3);
  for (int stamp = first;; ++stamp) {
    BasicDataDAO d;
    stampValues(d, stamp);
    if (!d.save(0).ok()) _exit(4);
    if (write(fd, &stamp, sizeof stamp) != static_cast<ssize_t>(sizeof stamp)) _exit(5);
  }
}

// The start value of the run's random waits: CORVANT_CRASH_RANDOM_START when
// set (to replay a failed run), else the clock. Printed, so that any failure
// can be replayed.
unsigned randomStart(const std::string& test) {
  const char* text = std::getenv("CORVANT_CRASH_RANDOM_START");
  const unsigned start = text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10))
                                       : static_cast<unsigned>(
                                             std::chrono::steady_clock::now().time_since_epoch().count());
  std::printf("%s: random start %u (replay with CORVANT_CRASH_RANDOM_START=%u)\n", test.c_str(), start, start);
  std::fflush(stdout);
  return start;
}

}  // namespace

TEST_P(StoreProcesses, KilledSaversLeaveOneWholeCommittedRow) {
  const int kIterations = fromEnvironment("CORVANT_CRASH_ITERATIONS", 60, 50);
  std::mt19937 random(randomStart("KilledSaversLeaveOneWholeCommittedRow/" + GetParam().name));
  std::uniform_int_distribution<long> delay(0, 30000);  // microseconds
  std::uniform_int_distribution<long> earlyDelay(0, 6000);

  int lastCommitted = 0;  // the highest stamp any child reported as saved
  int nextStamp = 1;
  int killedBeforeFirstSave = 0;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    closeDatabase();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      saveForever(database, nextStamp, fds[1]);
    }
    close(fds[1]);

    // Even iterations (and the first) let the child commit once before the
    // random wait; odd ones kill it at any moment from its start, opening
    // (and, on a server, logging in) included.
    int stamp = 0;
    const bool early = iteration % 2 == 1;
    if (!early) {
      ASSERT_EQ(read(fds[0], &stamp, sizeof stamp), static_cast<ssize_t>(sizeof stamp))
          << "the saver died before its first save";
      lastCommitted = stamp;
    }
    sleepMicroseconds(early ? earlyDelay(random) : delay(random));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saver ended by itself (status " << status << ") in iteration " << iteration;

    int reported = 0;
    while (read(fds[0], &stamp, sizeof stamp) == static_cast<ssize_t>(sizeof stamp)) {
      lastCommitted = stamp;
      ++reported;
    }
    close(fds[0]);
    if (early && reported == 0) ++killedBeforeFirstSave;

    StoredState state = inspect(*target, database);
    ASSERT_EQ(state.integrity, "ok") << "iteration " << iteration;
    ASSERT_EQ(state.rows, "1") << "iteration " << iteration;
    ASSERT_EQ(state.error, "") << "iteration " << iteration;
    ASSERT_NE(state.stamp, -1) << "a torn row in iteration " << iteration;
    // Every save that returned success survives the crash; at most the one
    // save in flight when the child died may have committed after it.
    ASSERT_GE(state.stamp, lastCommitted) << "a committed save was lost in iteration " << iteration;
    ASSERT_LE(state.stamp, lastCommitted + 1) << "iteration " << iteration;
    lastCommitted = state.stamp;
    nextStamp = state.stamp + 1;
  }
  std::printf("crash iterations: %d, saves committed in all: %d, kills before a first save: %d\n", kIterations,
              lastCommitted, killedBeforeFirstSave);
}
