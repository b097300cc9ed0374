// What only the SQLite store does: files made or refused by open(), the
// file's journal mode and the storage classes of its values, views in place
// of the table, and values a SQLite client can store that are no texts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "tests/test_support/SqliteClient.h"
#include "tests/test_support/basic_data_members.h"
#include "tests/test_support/foreign_values.h"
#include "tests/test_support/stamped_record.h"
#include "tests/test_support/TempDir.h"
#include "tests/test_support/test_helpers.h"

using namespace CorvantSpace;
using CorvantSpace::testing::SqliteClient;
using CorvantSpace::testing::TempDir;
using CorvantSpace::testing::closeDatabase;
using CorvantSpace::testing::idm;

namespace {

class SqliteStore : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("ship.db");
    ResultMsg opened = idm().open(path);
    ASSERT_TRUE(opened.ok()) << opened.msg;
  }
  void TearDown() override { closeDatabase(); }

  TempDir dir;
  std::string path;
};

}  // namespace

TEST(PersistenceOpen, CreatesMissingFilesAndRefusesOthers) {
  TempDir dir;
  const std::string fresh = dir.file("new.db");
  ResultMsg opened = idm().open(fresh);
  ASSERT_TRUE(opened.ok()) << opened.msg;
  EXPECT_TRUE(idm().isOpen());
  EXPECT_EQ(idm().path(), fresh);
  EXPECT_TRUE(idm().close().ok());
  EXPECT_FALSE(idm().isOpen());
  EXPECT_TRUE(std::ifstream(fresh).good());

  // Not a database: reported with the file's name, and never written.
  const std::string text = dir.file("notes.db");
  const std::string bytes(4096, 'x');
  CorvantSpace::testing::writeFileBytes(text, bytes);
  ResultMsg refused = idm().open(text);
  EXPECT_EQ(refused.code, SQLITE_NOTADB);
  EXPECT_EQ(refused.msg, "file is not a database: " + text);
  EXPECT_FALSE(idm().isOpen());
  EXPECT_EQ(CorvantSpace::testing::readFileBytes(text), bytes);

  ResultMsg missingFolder = idm().open(dir.file("no/such/folder/ship.db"));
  EXPECT_EQ(missingFolder.code, SQLITE_CANTOPEN);
  EXPECT_NE(missingFolder.msg.find("no/such/folder/ship.db"), std::string::npos);
  EXPECT_EQ(idm().open("").code, SQLITE_CANTOPEN);
}

TEST_F(SqliteStore, TheFileIsInWalModeAndRealsAreStoredAsReals) {
  BasicDataDAO d;
  d.CZf_49 = 2.5;
  ASSERT_TRUE(d.save(0).ok());
  SqliteClient raw(path);
  EXPECT_EQ(raw.scalar("SELECT typeof(CZf_49) FROM T_BasicData_1"), "real");
  EXPECT_EQ(raw.scalar("SELECT typeof(CCalflag_8) FROM T_BasicData_1"), "integer");
  EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal");
}

// The first save into a file that another program left in the rollback
// journal's mode switches it to WAL, which needs the write lock: while that
// program writes, the save waits for it (up to the busy timeout) and then
// succeeds, as every other write does, instead of failing at once.
TEST_F(SqliteStore, TheSwitchToWalWaitsForAnotherProgramsWrite) {
  BasicDataDAO first;
  first.CLPP_1 = 1;
  ASSERT_TRUE(first.save(0).ok());
  closeDatabase();
  SqliteClient other(path);
  ASSERT_EQ(other.scalar("PRAGMA journal_mode=DELETE"), "delete");
  ASSERT_TRUE(idm().open(path).ok());

  ASSERT_EQ(other.exec("PRAGMA busy_timeout=10000"), "");
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), "");
  std::string committed = "not yet";
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    committed = other.exec("COMMIT");
  });
  BasicDataDAO second;
  second.CLPP_1 = 2;
  const ResultMsg saved = second.save(0);
  writer.join();
  EXPECT_TRUE(saved.ok()) << saved.msg;
  EXPECT_EQ(committed, "");
  SqliteClient after(path);
  EXPECT_EQ(after.scalar("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(after.scalar("SELECT CLPP_1 FROM T_BasicData_1"), "2.0");
}

// The busy timeout "applies now": set after the open, it holds for the
// file already open. Opened with no wait at all and then given a minute, a
// save waits for another program's write and then succeeds; with the
// open's timeout it would fail at once.
TEST_F(SqliteStore, ABusyTimeoutSetAfterTheOpenHoldsForTheOpenFile) {
  BasicDataDAO first;
  first.CLPP_1 = 1;
  ASSERT_TRUE(first.save(0).ok());  // the table made, the file in WAL mode
  closeDatabase();
  idm().setBusyTimeout(0);
  ASSERT_TRUE(idm().open(path).ok());
  idm().setBusyTimeout(60000);

  SqliteClient other(path);
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), "");
  std::string committed = "not yet";
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    committed = other.exec("COMMIT");
  });
  BasicDataDAO second;
  second.CLPP_1 = 2;
  const ResultMsg saved = second.save(0);
  writer.join();
  idm().setBusyTimeout(10000);
  EXPECT_TRUE(saved.ok()) << saved.msg;
  EXPECT_EQ(committed, "");
  EXPECT_EQ(SqliteClient(path).scalar("SELECT CLPP_1 FROM T_BasicData_1"), "2.0");
}

// A file that another program wrote, its columns in another order than
// the record's: each column is read into the member of its name (the names
// and types of tests/test_support/basic_data_members.h), a value of its own
// per column.
TEST_F(SqliteStore, AnotherProgramsColumnsAreReadIntoTheMembersOfTheirNames) {
  const auto& expected = CorvantSpace::testing::expectedMembers();
  std::string columns = "id INTEGER PRIMARY KEY";
  std::string names = "id";
  std::string values = "3";
  for (std::size_t i = expected.size(); i-- > 0;) {
    columns += std::string(", ") + expected[i].name + (expected[i].real ? " REAL" : " INTEGER");
    names += std::string(", ") + expected[i].name;
    values += ", " + (expected[i].real ? std::to_string(i) + ".25" : std::to_string(1000 + i));
  }
  ASSERT_EQ(SqliteClient(path).exec("CREATE TABLE T_BasicData_1 (" + columns + "); INSERT INTO T_BasicData_1 (" +
                                    names + ") VALUES (" + values + ")"),
            "");
  BasicDataDAO* found = nullptr;
  const ResultMsg read = BasicDataDAO::FindByID(3, found);
  std::unique_ptr<BasicDataDAO> owned(found);
  ASSERT_TRUE(read.ok()) << read.msg;
  ASSERT_NE(found, nullptr);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    if (expected[i].real) {
      EXPECT_EQ(found->*expected[i].real, static_cast<double>(i) + 0.25);
    } else {
      EXPECT_EQ(found->*expected[i].integer, 1000 + static_cast<int>(i));
    }
  }
}

TEST_F(SqliteStore, AViewOfTheTablesNameHasNoRows) {
  ASSERT_EQ(SqliteClient(path).exec("CREATE VIEW T_BasicData_1 AS SELECT 3 AS id, 7.5 AS CAWL_49"), "");
  BasicDataDAO* found = nullptr;
  ResultMsg all = BasicDataDAO::FindAll(found);
  EXPECT_TRUE(all.ok()) << all.msg;
  EXPECT_EQ(found, nullptr);
  ResultMsg one = BasicDataDAO::FindByID(3, found);
  EXPECT_TRUE(one.ok()) << one.msg;
  EXPECT_EQ(found, nullptr);
}

// Columns declared with other types, or none, holding numbers out of range,
// blobs and the infinity of an overflowing expression (the texts in such
// columns are in the contract tests): every member reads by its own type's
// rules, and the next save rewrites the row with whole values.
TEST_F(SqliteStore, ValuesThatAreNoTextsReadByTheRules) {
  using Case = CorvantSpace::testing::ForeignValue;
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"CMainOperateArea_49", "99999999999", INT_MAX},
      {"CMaxAngleMorethan40_49", "-99999999999", INT_MIN},
      {"CRudderStockFlag_1", "x'3432'", 42},  // a blob holding the text "42"
      {"CDesignDraught_1", "x''", 0},
      {"CLPP_1", "1e308 * 10", inf},
  };
  for (const char* declared : {"TEXT", "BLOB", "", "NUMERIC"}) {
    SCOPED_TRACE(std::string("declared type ") + declared);
    closeDatabase();
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    std::string columns = "id INTEGER PRIMARY KEY", insertColumns = "id", insertValues = "9";
    for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
      columns += std::string(", \"") + basicDataColumns()[i].name + "\" " + declared;
    }
    for (const Case& c : cases) {
      insertColumns += std::string(", ") + c.column;
      insertValues += std::string(", ") + c.sql;
    }
    ASSERT_EQ(SqliteClient(path).exec("CREATE TABLE T_BasicData_1 (" + columns + "); INSERT INTO T_BasicData_1 (" +
                                      insertColumns + ") VALUES (" + insertValues + ")"),
              "");
    ASSERT_TRUE(idm().open(path).ok());
    BasicDataDAO* found = nullptr;
    ResultMsg r = BasicDataDAO::FindAll(found);
    std::unique_ptr<BasicDataDAO> owned(found);
    ASSERT_TRUE(r.ok()) << r.msg;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, 9);
    CorvantSpace::testing::expectForeignValues(*found, cases);
    BasicDataDAO d;
    CorvantSpace::testing::stampValues(d, 7);
    ResultMsg saved = d.save(0);
    EXPECT_TRUE(saved.ok()) << saved.msg;
    BasicDataDAO* again = nullptr;
    ASSERT_TRUE(BasicDataDAO::FindAll(again).ok());
    std::unique_ptr<BasicDataDAO> ownedAgain(again);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(CorvantSpace::testing::stampOf(*again), 7);
    SqliteClient raw(path);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM T_BasicData_1"), "1");
    EXPECT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
  }
}
