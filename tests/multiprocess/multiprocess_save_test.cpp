// Eight processes saving basic data into one file at once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace;

namespace {

// Every value of a save comes from one stamp, so a row mixed from two saves
// shows.
void stampValues(BasicDataDAO& d, int stamp) {
  // Integer columns get stamp + i, real ones stamp + i / 8. Eighths are exact in binary, so
  // valuesFromOneStamp can compare with !=. A real column 3 holds 100000.375 for stamp 100000.
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    if (column.isInteger()) {
      d.*column.intMember = stamp + static_cast<int>(i);
    } else {
      d.*column.realMember = stamp + static_cast<double>(i) / 8;
    }
  }
}

bool valuesFromOneStamp(const BasicDataDAO& d) {
  // Undoes stamp + i for i = 4, so CBilgeKeel_1 has to stay the integer column at index 4 of
  // basicDataColumns.
  const int stamp = d.CBilgeKeel_1 - 4;
  BasicDataDAO expected;
  stampValues(expected, stamp);
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    if (column.isInteger() ? d.*column.intMember != expected.*column.intMember
                           : d.*column.realMember != expected.*column.realMember) {
      return false;
    }
  }
  return true;
}

// Saves `saves` times; the exit status counts the failed saves and torn reads.
int saver(const std::string& path, int process, int saves) {
  if (!InstanceDataManager::instance()->open(path).ok()) return 100;
  int failures = 0;
  for (int i = 0; i < saves; ++i) {
    BasicDataDAO d;
    // No two saves share a stamp: with 60 saves, process 0 uses 100000 to 103776 in steps of 64,
    // and process 1 starts at 200000.
    stampValues(d, (process + 1) * 100000 + i * 64);
    if (!d.save(0).ok()) ++failures;
    BasicDataDAO* found = nullptr;
    // The row may come from another process, so it is checked for being whole, not for holding
    // this save's stamp.
    if (!BasicDataDAO::FindAll(found).ok() || !found || !valuesFromOneStamp(*found)) ++failures;
    delete found;
  }
  InstanceDataManager::instance()->close();
  // An exit status keeps eight bits, so 256 failures would read as 0. The cap also keeps 100 free
  // for a failed open.
  return failures > 99 ? 99 : failures;
}

}  // namespace

TEST(MultiProcess, EightProcessesSavingLeaveOneWholeRow) {
  corvant_test::TempDir dir;
  const std::string path = dir.file("ship.db");
  constexpr int kProcesses = 8;
  constexpr int kSaves = 60;

  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // The parent has not opened the database yet, as an SQLite connection must not be carried
    // across fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // _exit runs no destructors, so the child leaves dir to the parent, and it does not go on into
    // the rest of the test.
    if (pid == 0) _exit(saver(path, p, kSaves));
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves or torn reads in one process";
  }

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM T_BasicData_1", -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 1);
  sqlite3_finalize(statement);
  sqlite3_close(db);

  ASSERT_TRUE(InstanceDataManager::instance()->open(path).ok());
  BasicDataDAO* found = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindAll(found).ok());
  // Ownership is taken before the next assertion, which can leave the test early.
  std::unique_ptr<BasicDataDAO> owned(found);
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(valuesFromOneStamp(*found));
  InstanceDataManager::instance()->close();
}
