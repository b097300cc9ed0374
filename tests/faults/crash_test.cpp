// A process that dies in the middle of the first save into a new SQLite
// file (SIGKILL at random moments) never leaves a damaged file, a torn row
// or a lost commit. Savers killed during later saves, on every store:
// tests/persistence/store_processes_test.cpp.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/faults/fault_support.h"
#include "tests/test_support/TempDir.h"
#include "tests/test_support/test_helpers.h"

using namespace CorvantSpace::testing;

namespace {

// The child: saves stamps first, first + 1, ... for ever, and writes each
// stamp to `fd` (4 bytes) once its save has returned success.
[[noreturn]] void saveForever(const std::string& path, int first, int fd, bool reportOpen = false) {
  if (!idm().open(path).ok()) _exit(3);
  const int opened = 0;
  if (reportOpen && write(fd, &opened, sizeof opened) != static_cast<ssize_t>(sizeof opened)) _exit(5);
  for (int stamp = first;; ++stamp) {
    BasicDataDAO d;
    stampValues(d, stamp);
    if (!d.save(0).ok()) _exit(4);
    if (write(fd, &stamp, sizeof stamp) != static_cast<ssize_t>(sizeof stamp)) _exit(5);
  }
}

int iterations() {
  const char* text = std::getenv("CORVANT_CRASH_ITERATIONS");
  int n = text ? std::atoi(text) : 0;
  return n >= 50 ? n : 60;
}

// The start value of the run's random waits: CORVANT_CRASH_RANDOM_START when
// set (to replay a failed run), else the clock. Printed, so that any failure
// can be replayed.
unsigned randomStart(const char* test) {
  const char* text = std::getenv("CORVANT_CRASH_RANDOM_START");
  const unsigned start = text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10))
                                       : static_cast<unsigned>(
                                             std::chrono::steady_clock::now().time_since_epoch().count());
  std::printf("%s: random start %u (replay with CORVANT_CRASH_RANDOM_START=%u)\n", test, start, start);
  std::fflush(stdout);
  return start;
}

void removeDatabase(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((path + suffix).c_str());
}

}  // namespace

// The very first save of a project makes its table and inserts its row in
// one transaction: a saver killed at any moment of it leaves either no
// table, or an empty one, or the one whole row, and a sound file each time.
TEST(Crash, KilledFirstSaveLeavesNoRowOrOneWholeRow) {
  CorvantSpace::testing::TempDir dir;
  const std::string path = dir.file("first.db");
  const int kIterations = iterations();
  std::mt19937 random(randomStart("KilledFirstSaveLeavesNoRowOrOneWholeRow"));
  // Microseconds after the open: most kills land inside the first save,
  // some after it; the odd iterations kill during the open itself.
  std::uniform_int_distribution<long> delay(0, 1500);
  int noFile = 0, noTable = 0, emptyTable = 0, oneRow = 0;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    closeDatabase();
    removeDatabase(path);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      saveForever(path, 1, fds[1], true);
    }
    close(fds[1]);
    int stamp = 0;
    if (iteration % 2 == 0) {
      ASSERT_EQ(read(fds[0], &stamp, sizeof stamp), static_cast<ssize_t>(sizeof stamp))
          << "the saver could not open the file";
      ASSERT_EQ(stamp, 0);
    }
    sleepMicroseconds(delay(random));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    int reported = 0;
    while (read(fds[0], &stamp, sizeof stamp) == static_cast<ssize_t>(sizeof stamp)) {
      if (stamp != 0) ++reported;
    }
    close(fds[0]);

    if (access(path.c_str(), F_OK) != 0) {
      ASSERT_EQ(reported, 0) << "a save returned success but left no file, iteration " << iteration;
      ++noFile;
      continue;
    }
    std::string table;
    {
      RawDb raw(path, RawDb::Open::kExisting);
      ASSERT_TRUE(raw.opened()) << "iteration " << iteration;
      ASSERT_EQ(raw.scalar("PRAGMA integrity_check"), "ok") << "iteration " << iteration;
      table = raw.scalar("SELECT count(*) FROM sqlite_master WHERE name='T_BasicData_1'");
    }
    if (table != "1") {
      ASSERT_EQ(table, "0") << "iteration " << iteration;
      ASSERT_EQ(reported, 0) << "a save returned success but left no table, iteration " << iteration;
      ++noTable;
      continue;
    }
    StoredState state = inspect(path);
    ASSERT_EQ(state.integrity, "ok") << "iteration " << iteration;
    ASSERT_EQ(state.error, "") << "iteration " << iteration;
    if (state.rows == "0") {
      ASSERT_EQ(reported, 0) << "a save returned success but left no row, iteration " << iteration;
      ++emptyTable;
      continue;
    }
    ASSERT_EQ(state.rows, "1") << "iteration " << iteration;
    ASSERT_NE(state.stamp, -1) << "a torn first row in iteration " << iteration;
    ASSERT_GE(state.stamp, reported) << "a committed save was lost in iteration " << iteration;
    ASSERT_LE(state.stamp, reported + 1) << "iteration " << iteration;
    ++oneRow;
  }
  std::printf("first-save kills: %d, no file: %d, no table: %d, empty table: %d, one whole row: %d\n",
              kIterations, noFile, noTable, emptyTable, oneRow);
}
