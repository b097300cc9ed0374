// Eight processes of sixteen threads each, all saving and finding basic data
// in one file at once: no call fails, no read is torn, one row remains.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/ChildProcess.h"
#include "tests/faults/FaultSupport.h"
#include "tests/test_support/TempDir.h"

using namespace corvant_fault;

namespace {

// Both counts feed the stamp formula in saverProcess: 8 x 16 gives 128 savers, numbered 0 to 127.
constexpr int kProcesses = 8;
constexpr int kThreads = 16;

// Unset, non-numeric, zero or negative text falls back to 40. Children inherit the environment
// across fork, so the parent computes the same count for its summary.
int savesPerThread() {
  const char* text = std::getenv("CORVANT_CONCURRENT_SAVES");
  int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 40;
}

// One process: kThreads threads, each saving its own stamps and reading the
// row back after each save. Reports every failed call and every torn row.
void saverProcess(const std::string& path, int process, ChildReport& report) {
  ResultMsg opened = idm().open(path);
  if (!report.check(opened.ok(), "open: " + opened.msg)) return;
  const int saves = savesPerThread();
  std::atomic<int> failedCalls{0};
  std::atomic<int> tornRows{0};
  std::atomic<int> missingRows{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < saves; ++i) {
        // Each thread owns a block of 1000 stamps: process 1, thread 2, save 3 writes 1 + 18 *
        // 1000 + 3 = 18004. Blocks stay disjoint only up to 1000 saves per thread, and no stamp is
        // below 1.
        const int stamp = 1 + (process * kThreads + t) * 1000 + i;
        BasicDataDAO d;
        stampValues(d, stamp);
        if (!d.save(0).ok()) ++failedCalls;
        BasicDataDAO* found = nullptr;
        if (!BasicDataDAO::FindAll(found).ok()) ++failedCalls;
        if (!found) {
          ++missingRows;
          continue;
        }
        // Another saver may have replaced the row since this thread's save, so the stamp is not
        // compared with its own; a negative result marks a torn row.
        if (stampOf(*found) < 0) ++tornRows;
        BasicDataDAO* byId = nullptr;
        if (!BasicDataDAO::FindByID(found->id, byId).ok()) ++failedCalls;
        if (byId && stampOf(*byId) < 0) ++tornRows;
        delete byId;
        delete found;
      }
    });
  }
  // The threads hold references to the counters and to saves, so they must end before the totals
  // are read and the connection is closed.
  for (auto& thread : threads) thread.join();
  report.check(failedCalls == 0, "process " + std::to_string(process) + ": " +
                                     std::to_string(failedCalls.load()) + " calls failed");
  report.check(tornRows == 0,
               "process " + std::to_string(process) + ": " + std::to_string(tornRows.load()) + " torn rows");
  report.check(missingRows == 0, "process " + std::to_string(process) + ": FindAll found nothing " +
                                     std::to_string(missingRows.load()) + " times after a save");
  idm().close();
}

}  // namespace

TEST(Concurrency, EightProcessesOfSixteenThreadsKeepOneWholeRow) {
  corvant_test::TempDir dir;
  const std::string path = dir.file("ship.db");
  // Closed before the first fork, since an SQLite connection must not be carried into a child.
  idm().close();

  // All children start together and run at once; each replays its own
  // report through a pipe of its own.
  std::vector<pid_t> children;
  std::vector<int> pipes;
  for (int p = 0; p < kProcesses; ++p) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      ChildReport report(fds[1]);
      saverProcess(path, p, report);
      close(fds[1]);
      // Skips destructors, so the child's copy of dir is not torn down while its siblings still
      // use the path.
      _exit(0);
    }
    // While the parent held this write end, its read loop would never see end of file.
    close(fds[1]);
    children.push_back(pid);
    pipes.push_back(fds[0]);
  }
  // Each pipe is drained before its child is awaited; a child blocked on a full pipe could
  // otherwise never exit.
  for (std::size_t p = 0; p < children.size(); ++p) {
    std::string text;
    char buffer[1024];
    ssize_t n;
    while ((n = read(pipes[p], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(pipes[p]);
    int status = 0;
    ASSERT_EQ(waitpid(children[p], &status, 0), children[p]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(text, "") << "process " << p;
  }

  StoredState state = inspect(path);
  EXPECT_EQ(state.integrity, "ok");
  EXPECT_EQ(state.rows, "1");
  EXPECT_EQ(state.error, "");
  // Which saver commits last is not fixed, so any positive stamp passes.
  EXPECT_GT(state.stamp, 0) << "the row left is torn or missing";
  std::printf("concurrent savers: %d processes x %d threads, %d saves each (%d saves and %d finds in all)\n",
              kProcesses, kThreads, savesPerThread(), kProcesses * kThreads * savesPerThread(),
              2 * kProcesses * kThreads * savesPerThread());
}
