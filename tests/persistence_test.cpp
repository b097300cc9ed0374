// The framework and the record's finders and save rule, on real SQLite files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "framework/DAOFinder.h"
#include "framework/InstanceDataManager.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace;
using corvant_test::TempDir;

namespace {

// All tests share the one instance this returns, so a database opened by one test stays open for
// the next unless it is closed. The fixture therefore closes it in TearDown, and the test that
// needs no database closes it first.
InstanceDataManager& idm() { return *InstanceDataManager::instance(); }

// A second client of the same file: the plain SQLite C interface.
class RawClient {
 public:
  // sqlite3_open creates a missing file, and a failed expectation here does not stop the test.
  explicit RawClient(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK); }
  ~RawClient() { sqlite3_close(m_db); }
  void exec(const std::string& sql) {
    char* error = nullptr;
    // sqlite3_exec runs every statement in the string, so one call can create a table and fill it.
    // The error text stays null on success, and sqlite3_free accepts null.
    EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
  }
  // Returns the first column of the first row as text. A statement that does not compile, a result
  // without rows and a NULL value all give an empty string, so a test cannot tell these apart.
  std::string scalar(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      // The text belongs to the statement, so it has to be copied before sqlite3_finalize releases
      // it.
      value = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    return value;
  }

 private:
  sqlite3* m_db = nullptr;
};

class Persistence : public ::testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest builds a new fixture object for each test, so each one works in its own TempDir.
    path = dir.file("ship.db");
    ResultMsg opened = idm().open(path);
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(opened.ok()) << opened.msg;
  }
  // TearDown runs before the fixture's members are destroyed, so the database is closed before dir
  // goes away.
  void TearDown() override { idm().close(); }

  // Counts through a new connection, so only committed rows are seen. The table must exist:
  // without it scalar() returns an empty string and std::stoi throws.
  int rowCount() { return std::stoi(RawClient(path).scalar("SELECT count(*) FROM T_BasicData_1")); }

  TempDir dir;
  std::string path;
};

// Gives every column a value that depends on its position, so swapped columns show up. With base
// 10, the column at index 4 holds 14 if it is an integer and 11.0 if it is real. Quarters are
// exact in binary and short in decimal, so they survive storage with fifteen digits. The id is
// left as the constructor set it.
BasicDataDAO filled(double base) {
  BasicDataDAO d;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    if (column.isInteger()) {
      d.*column.intMember = static_cast<int>(base) + static_cast<int>(i);
    } else {
      d.*column.realMember = base + static_cast<double>(i) / 4;
    }
  }
  return d;
}

// Compares the columns exactly, without a tolerance, which works because filled() uses only
// quarters. The id is not compared; tests that care about it check it themselves.
void expectSameValues(const BasicDataDAO& a, const BasicDataDAO& b) {
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    if (column.isInteger()) {
      EXPECT_EQ(a.*column.intMember, b.*column.intMember) << column.name;
    } else {
      EXPECT_EQ(a.*column.realMember, b.*column.realMember) << column.name;
    }
  }
}

}  // namespace

TEST(PersistenceWithoutDatabase, EveryOperationSaysNoDatabaseIsOpen) {
  idm().close();
  BasicDataDAO d;
  BasicDataDAO* found = nullptr;
  // The transaction body itself answers success, so the error in the last result can only come
  // from the manager.
  std::vector<ResultMsg> results = {d.save(0), d.delself(0), d.delAll(0), BasicDataDAO::FindAll(found),
                                    BasicDataDAO::FindByID(1, found),
                                    idm().runInTransaction([] { return ResultMsg{}; })};
  for (const ResultMsg& r : results) {
    EXPECT_EQ(r.code, 21);
    EXPECT_NE(r.msg.find("no database is open"), std::string::npos) << r.msg;
  }
  EXPECT_EQ(found, nullptr);
  // A save that fails must leave a new record new, without an id.
  EXPECT_EQ(d.id, DAO::kNewRecordId);
}

TEST(PersistenceOpen, CreatesMissingFilesAndRefusesOthers) {
  TempDir dir;
  const std::string fresh = dir.file("new.db");
  ResultMsg opened = idm().open(fresh);
  ASSERT_TRUE(opened.ok()) << opened.msg;
  EXPECT_TRUE(idm().isOpen());
  EXPECT_EQ(idm().path(), fresh);
  EXPECT_TRUE(idm().close().ok());
  EXPECT_FALSE(idm().isOpen());
  // Nothing was saved in between, so opening alone has to leave a file behind.
  EXPECT_TRUE(std::ifstream(fresh).good());

  // Not a database: reported with the file's name, and never written.
  const std::string text = dir.file("notes.db");
  // Longer than SQLite's 100-byte file header, but without the signature that header starts with.
  const std::string bytes(4096, 'x');
  corvant_test::writeFileBytes(text, bytes);
  ResultMsg refused = idm().open(text);
  EXPECT_EQ(refused.code, SQLITE_NOTADB);
  EXPECT_EQ(refused.msg, "file is not a database: " + text);
  EXPECT_FALSE(idm().isOpen());
  EXPECT_EQ(corvant_test::readFileBytes(text), bytes);

  // Only a missing file is created; a missing folder is an error.
  ResultMsg missingFolder = idm().open(dir.file("no/such/folder/ship.db"));
  EXPECT_EQ(missingFolder.code, SQLITE_CANTOPEN);
  EXPECT_NE(missingFolder.msg.find("no/such/folder/ship.db"), std::string::npos);
  EXPECT_EQ(idm().open("").code, SQLITE_CANTOPEN);
}

TEST_F(Persistence, EmptyTableFindsNothing) {
  BasicDataDAO* found = nullptr;
  ResultMsg r = BasicDataDAO::FindAll(found);
  EXPECT_TRUE(r.ok()) << r.msg;
  EXPECT_EQ(found, nullptr);

  // Finding no row counts as success and leaves the caller's pointer as it was. Callers must
  // therefore set the pointer to null first and test it afterwards, since ok() does not say
  // whether a record was found.
  BasicDataDAO sentinel;
  BasicDataDAO* untouched = &sentinel;
  EXPECT_TRUE(BasicDataDAO::FindByID(1, untouched).ok());
  EXPECT_EQ(untouched, &sentinel);
}

TEST_F(Persistence, SaveWritesOneRowAndFindsItBack) {
  BasicDataDAO first = filled(10);
  ResultMsg saved = first.save(0);
  ASSERT_TRUE(saved.ok()) << saved.msg;
  EXPECT_GE(first.id, 1);
  EXPECT_EQ(rowCount(), 1);

  BasicDataDAO* found = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindAll(found).ok());
  // The caller owns the record a finder hands out. Taking it over before the next ASSERT frees it
  // even when that assertion returns early.
  std::unique_ptr<BasicDataDAO> owned(found);
  ASSERT_NE(found, nullptr);
  EXPECT_NE(found, &first);
  EXPECT_EQ(found->id, first.id);
  expectSameValues(*found, first);

  // A second new record rewrites that row and takes over its id.
  BasicDataDAO second = filled(20);
  ASSERT_TRUE(second.save(5).ok());
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(rowCount(), 1);
  BasicDataDAO* again = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindByID(first.id, again).ok());
  std::unique_ptr<BasicDataDAO> ownedAgain(again);
  ASSERT_NE(again, nullptr);
  expectSameValues(*again, second);

  // The table as another client sees it: "id" and the 44 columns, typed.
  RawClient raw(path);
  EXPECT_EQ(raw.scalar("SELECT count(*) FROM pragma_table_info('T_BasicData_1')"), "45");
  EXPECT_EQ(raw.scalar("SELECT type FROM pragma_table_info('T_BasicData_1') WHERE name='id'"), "INTEGER");
  EXPECT_EQ(raw.scalar("SELECT pk FROM pragma_table_info('T_BasicData_1') WHERE name='id'"), "1");
  EXPECT_EQ(raw.scalar("SELECT type FROM pragma_table_info('T_BasicData_1') WHERE name='CCalflag_8'"),
            "INTEGER");
  EXPECT_EQ(raw.scalar("SELECT type FROM pragma_table_info('T_BasicData_1') WHERE name='CZf_49'"), "REAL");
  EXPECT_EQ(raw.scalar("SELECT typeof(CZf_49) FROM T_BasicData_1"), "real");
  // WAL mode is recorded in the database file, so a second connection sees it too.
  EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal");
}

TEST_F(Persistence, ThirdOfAUnitIsStoredWithFifteenDigits) {
  BasicDataDAO d;
  // A third has no finite decimal form. Cut to fifteen digits it is about 3.3e-16 too small, some
  // six steps between neighbouring doubles, so the stored value can be told from the original.
  d.CLPP_1 = 1.0 / 3.0;
  ASSERT_TRUE(d.save(0).ok());
  // Compared as a number: how a REAL is shown as text differs between SQLite
  // versions (3.53 shows this one as 0.33333333333333298).
  EXPECT_EQ(RawClient(path).scalar("SELECT CLPP_1 = 0.333333333333333 AND CLPP_1 <> 1.0 / 3.0 FROM T_BasicData_1"),
            "1");
}

TEST_F(Persistence, SecondRowFromAnotherClient) {
  BasicDataDAO first = filled(1);
  ASSERT_TRUE(first.save(0).ok());
  {
    RawClient raw(path);
    // The columns not named here stay NULL, which is how the test gets a row with missing values.
    raw.exec("INSERT INTO T_BasicData_1 (id, CLPP_1, CBilgeKeel_1) VALUES (50, 99.5, 7)");
  }
  EXPECT_EQ(rowCount(), 2);

  // FindAll hands out the first listed row only (lowest id) and frees the rest.
  BasicDataDAO* found = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindAll(found).ok());
  std::unique_ptr<BasicDataDAO> owned(found);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, first.id);

  // A record found in the second row saves into the first row; the second
  // row stays as it was.
  BasicDataDAO* other = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindByID(50, other).ok());
  std::unique_ptr<BasicDataDAO> ownedOther(other);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->CLPP_1, 99.5);
  EXPECT_EQ(other->CBilgeKeel_1, 7);
  EXPECT_EQ(other->CZf_49, 0.0);  // the other client left it NULL
  other->CLPP_1 = 123.25;
  // The record came from row 50, yet its own id does not choose the target: 123.25 goes into the
  // first row, and the record's id changes from 50 to that row's id.
  ASSERT_TRUE(other->save(0).ok());
  EXPECT_EQ(other->id, first.id);
  RawClient raw(path);
  EXPECT_EQ(raw.scalar("SELECT CLPP_1 FROM T_BasicData_1 WHERE id=" + std::to_string(first.id)), "123.25");
  EXPECT_EQ(raw.scalar("SELECT CLPP_1 FROM T_BasicData_1 WHERE id=50"), "99.5");
}

TEST_F(Persistence, DeletingRows) {
  BasicDataDAO d = filled(3);
  EXPECT_TRUE(d.delself(0).ok());  // no table yet
  EXPECT_TRUE(d.delAll(0).ok());
  ASSERT_TRUE(d.save(0).ok());
  ASSERT_TRUE(d.delself(0).ok());
  EXPECT_EQ(rowCount(), 0);

  // A record with an id of its own keeps it on the first save.
  BasicDataDAO fixed = filled(4);
  // The id is kept because the table is empty at this point. With a row present, the save would
  // take over that row's id.
  fixed.id = 42;
  ASSERT_TRUE(fixed.save(0).ok());
  EXPECT_EQ(fixed.id, 42);
  RawClient(path).exec("INSERT INTO T_BasicData_1 (id) VALUES (43)");
  EXPECT_EQ(rowCount(), 2);
  // Row 43 was never held by this record, so delAll clears the table and not just the record's own
  // row.
  ASSERT_TRUE(fixed.delAll(0).ok());
  EXPECT_EQ(rowCount(), 0);
}

TEST_F(Persistence, FinderListsByIdOrByAnOrderClause) {
  ASSERT_TRUE(filled(1).save(0).ok());
  {
    RawClient raw(path);
    raw.exec("INSERT INTO T_BasicData_1 (id, CLPP_1) VALUES (9, 5)");
    raw.exec("INSERT INTO T_BasicData_1 (id, CLPP_1) VALUES (4, 50)");
  }
  DAOFinder finder;
  std::list<DAO*> records;
  // The finder selects the record type by its class name and fills the list with records the
  // caller must delete, as the loop below does.
  ASSERT_TRUE(finder.findAll("BasicDataDAO", records, nullptr).ok());
  std::vector<int> ids;
  for (DAO* r : records) {
    ids.push_back(r->id);
    delete r;
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 4, 9}));

  // The records are already deleted, so this only drops the dangling pointers before the list is
  // used again.
  records.clear();
  // Passing false asks for descending order.
  OrderBy byLength("CLPP_1", false);
  ASSERT_TRUE(finder.findAll("BasicDataDAO", records, &byLength).ok());
  ids.clear();
  for (DAO* r : records) {
    ids.push_back(r->id);
    delete r;
  }
  EXPECT_EQ(ids, (std::vector<int>{4, 1, 9}));  // CLPP_1 50, 7, 5

  // An order clause cannot reach past its column name.
  records.clear();
  OrderBy hostile("id\"; DROP TABLE T_BasicData_1; --");
  EXPECT_NE(finder.findAll("BasicDataDAO", records, &hostile).code, 0);
  EXPECT_TRUE(records.empty());
  // The count also proves that the table still exists with its three rows.
  EXPECT_EQ(rowCount(), 3);

  ResultMsg unknown = finder.findAll("NoSuchDAO", records, nullptr);
  EXPECT_NE(unknown.code, 0);
  EXPECT_NE(unknown.msg.find("NoSuchDAO"), std::string::npos);
}

TEST_F(Persistence, TransactionsRollBackOnFailure) {
  BasicDataDAO d = filled(1);
  ASSERT_TRUE(d.save(0).ok());
  // The result of the body decides the outcome: any failure undoes its writes, even though the
  // save inside succeeded, and the body's message is passed on to the caller.
  ResultMsg r = idm().runInTransaction([&] {
    BasicDataDAO changed = filled(2);
    EXPECT_TRUE(changed.save(0).ok());
    return ResultMsg{1, "changed my mind"};
  });
  EXPECT_EQ(r.msg, "changed my mind");
  BasicDataDAO* found = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindAll(found).ok());
  std::unique_ptr<BasicDataDAO> owned(found);
  expectSameValues(*found, d);
}

TEST_F(Persistence, ATableThatLacksAColumnFailsTheSaveAndKeepsItsRow) {
  RawClient(path).exec("CREATE TABLE T_BasicData_1 (id INTEGER PRIMARY KEY, CLPP_1 REAL); "
                       "INSERT INTO T_BasicData_1 VALUES (3, 7.5)");
  BasicDataDAO d = filled(1);
  ResultMsg r = d.save(0);
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.msg.find("T_BasicData_1"), std::string::npos) << r.msg;
  // The save would have written other values, so the old 7.5 shows that nothing of it was kept.
  EXPECT_EQ(RawClient(path).scalar("SELECT CLPP_1 FROM T_BasicData_1 WHERE id=3"), "7.5");
  BasicDataDAO* found = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindAll(found).ok());
  std::unique_ptr<BasicDataDAO> owned(found);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->CLPP_1, 7.5);
  // Reading is more lenient than saving: a column the table lacks is read as zero.
  EXPECT_EQ(found->CZf_49, 0.0);
}

TEST_F(Persistence, SixteenThreadsSavingKeepOneWholeRow) {
  constexpr int kThreads = 16;
  constexpr int kSaves = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // No table exists when the threads start, so creating it is part of the race. The thread
    // number is captured by value because the loop goes on changing t.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kSaves; ++i) {
        // Bases never repeat: thread 0 uses 1000 to 1039 and thread 15 uses 16000 to 16039.
        BasicDataDAO d = filled(1000.0 * (t + 1) + i);
        if (!d.save(0).ok()) ++failures;
        BasicDataDAO* found = nullptr;
        if (!BasicDataDAO::FindAll(found).ok() || !found) ++failures;
        // Deleting null does nothing, so this also covers a failed or empty find.
        delete found;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(rowCount(), 1);
  BasicDataDAO* found = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindAll(found).ok());
  std::unique_ptr<BasicDataDAO> owned(found);
  // Which save came last is unknown, so the base is read back from the row itself. This needs
  // CAWL_49 to be the column to which filled() adds zero. A row mixed from two saves would then
  // differ in some other column.
  expectSameValues(*found, filled(found->CAWL_49));
}
