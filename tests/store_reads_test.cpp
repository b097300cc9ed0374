// How the store reads rows when the table is not a plain one of this file:
// a view of the table's name, a table dropped by another client after it was
// read, and a table whose columns changed between two reads.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace;
using corvant_test::TempDir;

namespace {

InstanceDataManager& idm() { return *InstanceDataManager::instance(); }

// Another client of the same file, on the plain SQLite C interface.
void exec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

// CREATE TABLE of the basic-data table with its columns in the table's
// order, leaving out `skipped` and adding `last` at the end ("" for none).
std::string createTable(const std::string& skipped, const std::string& last) {
  std::string sql = "CREATE TABLE T_BasicData_1 (id INTEGER PRIMARY KEY";
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    if (column.name == skipped || column.name == last) continue;
    sql += std::string(", ") + column.name + (column.isInteger() ? " INTEGER" : " REAL");
  }
  if (!last.empty()) sql += ", " + last + " REAL";
  return sql + ")";
}

class StoreReads : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("ship.db");
    ResultMsg opened = idm().open(path);
    ASSERT_TRUE(opened.ok()) << opened.msg;
  }
  void TearDown() override { idm().close(); }

  TempDir dir;
  std::string path;
};

TEST_F(StoreReads, AViewOfTheTablesNameHasNoRows) {
  exec(path, "CREATE VIEW T_BasicData_1 AS SELECT 3 AS id, 7.5 AS CAWL_49");
  BasicDataDAO* found = nullptr;
  ResultMsg all = BasicDataDAO::FindAll(found);
  EXPECT_TRUE(all.ok()) << all.msg;
  EXPECT_EQ(found, nullptr);
  ResultMsg one = BasicDataDAO::FindByID(3, found);
  EXPECT_TRUE(one.ok()) << one.msg;
  EXPECT_EQ(found, nullptr);
}

TEST_F(StoreReads, ATableDroppedByAnotherClientHasNoRows) {
  BasicDataDAO record;
  record.CAWL_49 = 7.5;
  ASSERT_TRUE(record.save(0).ok());
  BasicDataDAO* found = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindByID(record.id, found).ok());
  ASSERT_NE(found, nullptr);
  delete found;

  exec(path, "DROP TABLE T_BasicData_1");
  found = nullptr;
  ResultMsg one = BasicDataDAO::FindByID(record.id, found);
  EXPECT_TRUE(one.ok()) << one.msg;
  EXPECT_EQ(found, nullptr);
  ResultMsg all = BasicDataDAO::FindAll(found);
  EXPECT_TRUE(all.ok()) << all.msg;
  EXPECT_EQ(found, nullptr);
}

// A read after a read of more columns sees only the columns of its own row:
// the value of a column that the table lost reads as 0.
TEST_F(StoreReads, ASecondReadSeesOnlyItsOwnColumns) {
  exec(path, createTable("CAWL_49", "CAWL_49"));
  exec(path, "INSERT INTO T_BasicData_1 (id, CAWL_49, CZf_49) VALUES (4, 7.5, 2.25)");
  BasicDataDAO* found = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindByID(4, found).ok());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->CAWL_49, 7.5);
  delete found;

  exec(path, "DROP TABLE T_BasicData_1");
  exec(path, createTable("CAWL_49", ""));
  exec(path, "INSERT INTO T_BasicData_1 (id, CZf_49) VALUES (4, 3.5)");
  found = nullptr;
  ResultMsg one = BasicDataDAO::FindByID(4, found);
  ASSERT_TRUE(one.ok()) << one.msg;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->CAWL_49, 0.0);
  EXPECT_EQ(found->CZf_49, 3.5);
  delete found;
}

}  // namespace
