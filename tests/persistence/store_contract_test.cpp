// The persistence contract on every store: the framework and the record's
// finders and save rule, checked through the framework and, from outside,
// through the store's own client (SQLite's C interface, libpq).
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "framework/DAOFinder.h"
#include "framework/InstanceDataManager.h"
#include "framework/Mapper.h"
#include "tests/persistence/StoreTarget.h"
#include "tests/test_support/foreign_values.h"
#include "tests/test_support/stamped_record.h"
#include "tests/test_support/test_helpers.h"

using namespace CorvantSpace;
using CorvantSpace::testing::stampOf;
using CorvantSpace::testing::stampValues;
using CorvantSpace::testing::StoreKind;
using CorvantSpace::testing::StoreTarget;
using CorvantSpace::testing::closeDatabase;
using CorvantSpace::testing::idm;

namespace {

// The double quotes are part of the SQL text, so the mixed-case name keeps its case where a store
// folds unquoted names. The metadata calls such as columnCount() take the bare name instead.
const std::string kTable = "\"T_BasicData_1\"";

// Gives each column a value of its own, so that a value stored in the wrong column shows up. With
// base 10 the column at index 3 holds 13 if it is an integer and 10.75 if it is a real. The
// quarters are exact in binary and short in decimal, so they come back from a save unchanged.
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

// Compares the column values only and leaves the ids out, so a record can be checked against one
// that was never saved. Reals must be equal to the bit of value, with no tolerance, and the
// failure text names the column that differs.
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

// Takes ownership of the record that FindAll allocates. The result is null when there is no row,
// so callers assert on it before they dereference it. A failed read is reported with EXPECT
// because ASSERT cannot return from a function that has a result.
std::unique_ptr<BasicDataDAO> findFirst() {
  BasicDataDAO* found = nullptr;
  ResultMsg r = BasicDataDAO::FindAll(found);
  EXPECT_TRUE(r.ok()) << r.msg;
  return std::unique_ptr<BasicDataDAO>(found);
}

// Runs each test once per store kind, against a new database opened through the shared idm().
// Checks from outside go through target, which has its own way to the same database, so they see
// what was really stored and not what the framework believes.
class StoreContract : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    target = GetParam().make();
    database = target->freshDatabase();
    ResultMsg opened = idm().open(database);
    // A fatal failure here skips the test body, but GoogleTest still calls TearDown, so
    // closeDatabase() also has to cope with an open that failed.
    ASSERT_TRUE(opened.ok()) << opened.msg;
  }
  // Runs before the fixture's members are destroyed, so the framework's connection is closed while
  // target still exists.
  void TearDown() override { closeDatabase(); }

  // The count comes back as text, which is why the tests compare it with "1" and not with 1.
  std::string rows() { return target->scalar("SELECT count(*) FROM " + kTable); }
  // CREATE TABLE of the basic-data table made by hand: "id", the columns of
  // `columns` (name and declared type) and nothing else.
  std::string createTable(const std::vector<std::pair<std::string, std::string>>& columns) {
    // "id" comes first and the others follow in the order given. Tests that insert with a bare
    // VALUES (3, 7.5) depend on this order.
    std::string sql = "CREATE TABLE " + kTable + " (\"id\" " + target->integerType() + " PRIMARY KEY";
    for (const auto& column : columns) sql += ", \"" + column.first + "\" " + column.second;
    return sql + ")";
  }
  // The 44 columns, declared with the store's own types or with `type`.
  std::vector<std::pair<std::string, std::string>> allColumns(const std::string* type = nullptr) {
    // A null type gives each column the store's integer or real type according to its member. A
    // type passed in replaces both, which lets a test declare all the columns as text.
    std::vector<std::pair<std::string, std::string>> columns;
    for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
      const BasicDataColumn& column = basicDataColumns()[i];
      columns.emplace_back(column.name,
                           type ? *type : column.isInteger() ? target->integerType() : target->realType());
    }
    return columns;
  }

  std::unique_ptr<StoreTarget> target;
  std::string database;
};

// The kind's name becomes the last part of the test name, so it must be unique and made of
// letters, digits and underscores, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::ValuesIn(CorvantSpace::testing::storeKinds()),
                         [](const ::testing::TestParamInfo<StoreKind>& info) { return info.param.name; });

}  // namespace

// A plain TEST, not a StoreContract one, because the fixture would open a database first. The
// calls run in the order written, since a braced list is evaluated from left to right.
TEST(PersistenceWithoutDatabase, EveryOperationSaysNoDatabaseIsOpen) {
  closeDatabase();
  BasicDataDAO d;
  BasicDataDAO* found = nullptr;
  std::vector<ResultMsg> results = {d.save(0), d.delself(0), d.delAll(0), BasicDataDAO::FindAll(found),
                                    BasicDataDAO::FindByID(1, found),
                                    idm().runInTransaction([] { return ResultMsg{}; })};
  for (const ResultMsg& r : results) {
    EXPECT_EQ(r.code, 21);
    EXPECT_NE(r.msg.find("no database is open"), std::string::npos) << r.msg;
  }
  EXPECT_EQ(found, nullptr);
  // A save that was refused must not hand out an id, or the record would no longer count as new at
  // the next save.
  EXPECT_EQ(d.id, DAO::kNewRecordId);
}

TEST_P(StoreContract, OpenShowsTheTargetAndCloses) {
  EXPECT_TRUE(idm().isOpen());
  // Compared with shownTarget() and not with the string given to open(), because a store may show
  // its target in another form than the one it was opened with.
  EXPECT_EQ(idm().path(), target->shownTarget());
  EXPECT_TRUE(idm().close().ok());
  EXPECT_FALSE(idm().isOpen());
  EXPECT_EQ(idm().path(), "");
  EXPECT_TRUE(idm().close().ok());  // closing twice is fine
}

TEST_P(StoreContract, EmptyTableFindsNothing) {
  BasicDataDAO* found = nullptr;
  ResultMsg r = BasicDataDAO::FindAll(found);
  EXPECT_TRUE(r.ok()) << r.msg;
  EXPECT_EQ(found, nullptr);

  // The two finders report a missing row differently. FindByID must leave the caller's pointer as
  // it was, which a null pointer could not prove, so it starts at a local object. That object is
  // on the stack and must not be deleted.
  BasicDataDAO sentinel;
  BasicDataDAO* untouched = &sentinel;
  EXPECT_TRUE(BasicDataDAO::FindByID(1, untouched).ok());
  EXPECT_EQ(untouched, &sentinel);
}

TEST_P(StoreContract, SaveWritesOneRowAndFindsItBack) {
  BasicDataDAO first = filled(10);
  ResultMsg saved = first.save(0);
  ASSERT_TRUE(saved.ok()) << saved.msg;
  EXPECT_GE(first.id, 1);
  EXPECT_EQ(rows(), "1");

  BasicDataDAO* found = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindAll(found).ok());
  std::unique_ptr<BasicDataDAO> owned(found);
  ASSERT_NE(found, nullptr);
  // The finder builds a new record from the row and does not hand back the object that was saved,
  // so the value comparison that follows really tests the store.
  EXPECT_NE(found, &first);
  EXPECT_EQ(found->id, first.id);
  expectSameValues(*found, first);

  // A second new record rewrites that row and takes over its id.
  BasicDataDAO second = filled(20);
  // Here the argument is 5 where the other saves pass 0. The outcome checked is the same: one row,
  // under the id it already had.
  ASSERT_TRUE(second.save(5).ok());
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(rows(), "1");
  BasicDataDAO* again = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindByID(first.id, again).ok());
  std::unique_ptr<BasicDataDAO> ownedAgain(again);
  ASSERT_NE(again, nullptr);
  expectSameValues(*again, second);

  // The table as another client sees it: "id" and the 44 columns, typed.
  EXPECT_EQ(target->columnCount("T_BasicData_1"), 45);
  EXPECT_EQ(target->columnType("T_BasicData_1", "id"), target->integerType());
  EXPECT_EQ(target->primaryKey("T_BasicData_1"), "id");
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    EXPECT_EQ(target->columnType("T_BasicData_1", column.name),
              column.isInteger() ? target->integerType() : target->realType());
  }
  EXPECT_EQ(target->scalar("SELECT \"CCalflag_8\" FROM " + kTable), std::to_string(second.CCalflag_8));
}

TEST_P(StoreContract, ValueTextsReadTheSameOnEveryStore) {
  BasicDataDAO d;
  // One third needs more than 15 significant digits, and a save keeps 15. The stored value is
  // therefore 0.333333333333333, a different double from 1.0 / 3.0, and both the SQL comparison
  // and the member read back below insist on that.
  d.CLPP_1 = 1.0 / 3.0;
  d.CMouldedBreadth_1 = 32.25;
  d.CCalflag_8 = 8;
  d.CZf_49 = -1e-300;
  // The two ends of the int range, where a conversion through a narrower or a clamping path would
  // first go wrong.
  d.CBilgeKeel_1 = INT_MIN;
  d.CFreeboardType_1 = INT_MAX;
  ASSERT_TRUE(d.save(0).ok());
  // Compared as numbers: how a real is shown as text differs between
  // clients (SQLite 3.53 shows 0.333333333333333 as 0.33333333333333298).
  EXPECT_EQ(target->scalar("SELECT CASE WHEN \"CLPP_1\" = 0.333333333333333 AND \"CLPP_1\" <> 1.0 / 3.0 "
                           "AND \"CMouldedBreadth_1\" = 32.25 AND \"CCalflag_8\" = 8 THEN 'yes' ELSE 'no' END "
                           "FROM " + kTable),
            "yes");
  EXPECT_EQ(target->scalar("SELECT \"CBilgeKeel_1\" FROM " + kTable), "-2147483648");
  EXPECT_EQ(target->scalar("SELECT \"CFreeboardType_1\" FROM " + kTable), "2147483647");
  std::unique_ptr<BasicDataDAO> found = findFirst();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->CLPP_1, 0.333333333333333);
  EXPECT_EQ(found->CMouldedBreadth_1, 32.25);
  EXPECT_EQ(found->CCalflag_8, 8);
  EXPECT_EQ(found->CZf_49, -1e-300);
  EXPECT_EQ(found->CBilgeKeel_1, INT_MIN);
  EXPECT_EQ(found->CFreeboardType_1, INT_MAX);
}

TEST_P(StoreContract, SecondRowFromAnotherClient) {
  BasicDataDAO first = filled(1);
  ASSERT_TRUE(first.save(0).ok());
  // Only two columns are given, so the others are NULL in this row. Id 50 is chosen to sort after
  // the id that the first save received.
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (\"id\", \"CLPP_1\", \"CBilgeKeel_1\") VALUES (50, 99.5, 7)"),
            "");
  EXPECT_EQ(rows(), "2");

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
  ASSERT_TRUE(other->save(0).ok());
  // The record takes over the id of the row it was written to, so 50 becomes first.id. A later
  // delself() or FindByID with this id then reaches the row that holds its values.
  EXPECT_EQ(other->id, first.id);
  EXPECT_EQ(target->scalar("SELECT \"CLPP_1\" FROM " + kTable + " WHERE \"id\" = " + std::to_string(first.id)),
            "123.25");
  EXPECT_EQ(target->scalar("SELECT \"CLPP_1\" FROM " + kTable + " WHERE \"id\" = 50"), "99.5");

  // A row with a lower id than the first one, inserted from outside, is
  // the one FindAll gives from then on.
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (\"id\", \"CLPP_1\") VALUES (-3, 1.5)"), "");
  std::unique_ptr<BasicDataDAO> lowest = findFirst();
  ASSERT_NE(lowest, nullptr);
  EXPECT_EQ(lowest->id, -3);
  EXPECT_EQ(lowest->CLPP_1, 1.5);
}

// Id 0 marks a new record, so a stored row with id 0 (another client's
// doing) is moved to the lowest free id by the next save, which rewrites it:
// one row, found by both finders, never a second row beside it.
TEST_P(StoreContract, AStoredRowWithIdZeroIsRewrittenUnderAFreeId) {
  BasicDataDAO first = filled(1);
  ASSERT_TRUE(first.save(0).ok());  // a first save creates the table with all its columns
  // The first pass leaves id 1 free, so the row moves from 0 to 1. In the second pass another row
  // holds 1, so it moves to 2. Deleting the rows and not the table keeps all the columns for the
  // next pass.
  for (const char* taken : {"", "1"}) {
    SCOPED_TRACE(std::string("ids taken besides: ") + (*taken ? taken : "none"));
    ASSERT_EQ(target->exec("DELETE FROM " + kTable), "");
    ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (\"id\", \"CLPP_1\") VALUES (0, 180.5)"), "");
    if (*taken) {
      ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (\"id\", \"CLPP_1\") VALUES (1, 7)"), "");
    }
    std::unique_ptr<BasicDataDAO> found = findFirst();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->CLPP_1, 180.5);
    found->CLPP_1 = 190.25;
    ResultMsg saved = found->save(0);
    ASSERT_TRUE(saved.ok()) << saved.msg;
    const std::string expectedId = *taken ? "2" : "1";
    EXPECT_EQ(std::to_string(found->id), expectedId);
    EXPECT_EQ(target->scalar("SELECT count(*) FROM " + kTable + " WHERE \"id\" = 0"), "0");
    EXPECT_EQ(target->scalar("SELECT \"CLPP_1\" FROM " + kTable + " WHERE \"id\" = " + expectedId), "190.25");
    // The number of rows is what it was before the save, which shows that the row was moved. A
    // copy under the new id would give one more.
    EXPECT_EQ(rows(), *taken ? "2" : "1");
    BasicDataDAO* byId = nullptr;
    ASSERT_TRUE(BasicDataDAO::FindByID(found->id, byId).ok());
    std::unique_ptr<BasicDataDAO> ownedById(byId);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->CLPP_1, 190.25);
  }
}

TEST_P(StoreContract, DeletingRows) {
  BasicDataDAO d = filled(3);
  EXPECT_TRUE(d.delself(0).ok());  // no table yet
  EXPECT_TRUE(d.delAll(0).ok());
  ASSERT_TRUE(d.save(0).ok());
  // Deleting the last row leaves the table in place, or the count that follows would fail instead
  // of giving 0.
  ASSERT_TRUE(d.delself(0).ok());
  EXPECT_EQ(rows(), "0");
  EXPECT_TRUE(d.delself(0).ok());  // no such row

  // A record with an id of its own keeps it on the first save.
  BasicDataDAO fixed = filled(4);
  // The table exists but is empty here. With no row to rewrite, the preset id decides where the
  // record goes. Had a row been there, its id would have replaced 42.
  fixed.id = 42;
  ASSERT_TRUE(fixed.save(0).ok());
  EXPECT_EQ(fixed.id, 42);
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (\"id\") VALUES (43)"), "");
  EXPECT_EQ(rows(), "2");
  // delself takes only its own row.
  BasicDataDAO other;
  // Only the id matters to delself(), so a record that was never loaded can delete a row. Row 42
  // must survive this.
  other.id = 43;
  ASSERT_TRUE(other.delself(0).ok());
  EXPECT_EQ(rows(), "1");
  EXPECT_EQ(target->scalar("SELECT \"id\" FROM " + kTable), "42");
  // A second row is put back so that delAll() has one to remove besides the row of the record it
  // is called on.
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (\"id\") VALUES (43)"), "");
  ASSERT_TRUE(fixed.delAll(0).ok());
  EXPECT_EQ(rows(), "0");
  EXPECT_TRUE(fixed.delAll(0).ok());  // nothing left to delete
}

TEST_P(StoreContract, FinderListsByIdOrByAnOrderClause) {
  ASSERT_TRUE(filled(1).save(0).ok());
  // Ids arrive as 1, 9, 4, so a list in order of insertion matches neither expectation below. The
  // first row's CLPP_1 is 7 by the rule of filled(1), because the column has index 24 and 1 + 24 /
  // 4 = 7.
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (\"id\", \"CLPP_1\") VALUES (9, 5)"), "");
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (\"id\", \"CLPP_1\") VALUES (4, 50)"), "");
  DAOFinder finder;
  std::list<DAO*> records;
  // The finder fills the list with records that the caller owns, so the loop deletes each one
  // after noting its id.
  ASSERT_TRUE(finder.findAll("BasicDataDAO", records, nullptr).ok());
  std::vector<int> ids;
  for (DAO* r : records) {
    ids.push_back(r->id);
    delete r;
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 4, 9}));

  // The list still holds pointers to records deleted above, so it is emptied before it is used
  // again.
  records.clear();
  // The false asks for descending order, so the longest comes first.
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
  // The quote in the middle would end a quoted column name early, and the rest would run as a
  // statement of its own. The finder must refuse the clause, hand out no records and leave the
  // table with its three rows.
  OrderBy hostile("id\"; DROP TABLE T_BasicData_1; --");
  EXPECT_NE(finder.findAll("BasicDataDAO", records, &hostile).code, 0);
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(rows(), "3");

  // The record class is looked up by its name at run time, so a misspelt one cannot fail to
  // compile. It has to come back as an error that names the class.
  ResultMsg unknown = finder.findAll("NoSuchDAO", records, nullptr);
  EXPECT_NE(unknown.code, 0);
  EXPECT_NE(unknown.msg.find("NoSuchDAO"), std::string::npos);
}

TEST_P(StoreContract, TransactionsRollBackOnFailure) {
  BasicDataDAO d = filled(1);
  ASSERT_TRUE(d.save(0).ok());
  ResultMsg r = idm().runInTransaction([&] {
    BasicDataDAO changed = filled(2);
    EXPECT_TRUE(changed.save(0).ok());
    // A code other than 0 is what makes the transaction roll back, even though the save inside
    // reported success. The message reaches the caller unchanged.
    return ResultMsg{1, "changed my mind"};
  });
  EXPECT_EQ(r.msg, "changed my mind");
  std::unique_ptr<BasicDataDAO> found = findFirst();
  ASSERT_NE(found, nullptr);
  expectSameValues(*found, d);

  // A body that throws rolls back too, and the exception passes on.
  // (No answer comes back to look at: the call ends in the exception.)
  EXPECT_THROW((void)idm().runInTransaction([&]() -> ResultMsg {
    BasicDataDAO changed = filled(3);
    EXPECT_TRUE(changed.save(0).ok());
    throw std::runtime_error("thrown");
  }),
               std::runtime_error);
  found = findFirst();
  ASSERT_NE(found, nullptr);
  expectSameValues(*found, d);
  // If the exception had left the transaction open or a lock held, this save would be the first to
  // suffer from it.
  EXPECT_TRUE(filled(4).save(0).ok());  // and the store works on
}

TEST_P(StoreContract, NestedTransactionsRollBackOnlyTheirOwnPart) {
  // The inner part fails: its save is undone, the outer one's kept.
  ResultMsg r = idm().runInTransaction([&] {
    BasicDataDAO outer = filled(10);
    EXPECT_TRUE(outer.save(0).ok());
    ResultMsg inner = idm().runInTransaction([&] {
      BasicDataDAO changed = filled(20);
      EXPECT_TRUE(changed.save(0).ok());
      // This level succeeds inside a level that fails afterwards, so its success must not commit
      // what the level around it has done.
      EXPECT_TRUE(idm().runInTransaction([] { return ResultMsg{}; }).ok());  // a third level
      return ResultMsg{1, "inner failed"};
    });
    EXPECT_EQ(inner.msg, "inner failed");
    // The outer body returns success although the inner one failed. A failure undoes its own level
    // and is then the caller's to judge. It does not doom the transaction around it.
    return ResultMsg{};
  });
  ASSERT_TRUE(r.ok()) << r.msg;
  std::unique_ptr<BasicDataDAO> found = findFirst();
  ASSERT_NE(found, nullptr);
  expectSameValues(*found, filled(10));
  EXPECT_EQ(rows(), "1");

  // The outer part fails after an inner success: all of it is undone.
  r = idm().runInTransaction([&] {
    // An inner success is only provisional. When the outer part returns its error, the saved
    // values of base 30 go too, and the row is again the one of base 10 from the first block.
    EXPECT_TRUE(idm().runInTransaction([&] { return filled(30).save(0); }).ok());
    return ResultMsg{1, "outer failed"};
  });
  EXPECT_EQ(r.msg, "outer failed");
  found = findFirst();
  ASSERT_NE(found, nullptr);
  expectSameValues(*found, filled(10));
  // Both succeed: the inner save is kept.
  ASSERT_TRUE(idm().runInTransaction([&] {
                    return idm().runInTransaction([&] { return filled(40).save(0); });
                  }).ok());
  found = findFirst();
  ASSERT_NE(found, nullptr);
  expectSameValues(*found, filled(40));
}

TEST_P(StoreContract, ATableThatLacksAColumnFailsTheSaveAndKeepsItsRow) {
  // The table has only "id" and "CLPP_1", while a save writes all the record's columns. The save
  // must fail as a whole, so the row keeps 7.5 and does not receive the 7 that filled(1) has for
  // CLPP_1.
  ASSERT_EQ(target->exec(createTable({{"CLPP_1", target->realType()}})), "");
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " VALUES (3, 7.5)"), "");
  BasicDataDAO d = filled(1);
  ResultMsg r = d.save(0);
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.msg.find("T_BasicData_1"), std::string::npos) << r.msg;
  EXPECT_EQ(target->scalar("SELECT \"CLPP_1\" FROM " + kTable + " WHERE \"id\" = 3"), "7.5");
  std::unique_ptr<BasicDataDAO> found = findFirst();
  ASSERT_NE(found, nullptr);
  // Reading is more lenient than saving: the column that exists fills its member, and the members
  // without a column are 0.
  EXPECT_EQ(found->CLPP_1, 7.5);
  EXPECT_EQ(found->CZf_49, 0.0);
}

TEST_P(StoreContract, MissingColumnsReadAsZeroAndTheSaveIsRefused) {
  ASSERT_EQ(target->exec(createTable({{"CLPP_1", target->realType()}, {"CCalflag_8", target->integerType()}})),
            "");
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " VALUES (4, 120.5, 3)"), "");
  std::unique_ptr<BasicDataDAO> found = findFirst();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, 4);
  EXPECT_EQ(found->CLPP_1, 120.5);
  EXPECT_EQ(found->CCalflag_8, 3);
  EXPECT_EQ(found->CZf_49, 0.0);
  EXPECT_EQ(found->CBilgeKeel_1, 0);
  BasicDataDAO d;
  stampValues(d, 7);
  ResultMsg saved = d.save(0);
  EXPECT_NE(saved.code, 0);
  EXPECT_NE(saved.msg.find("T_BasicData_1"), std::string::npos) << saved.msg;
  // Both columns are joined into one text, so a save that changed either of them before it failed
  // would show.
  EXPECT_EQ(target->scalar("SELECT \"CLPP_1\" || ' ' || \"CCalflag_8\" FROM " + kTable + " WHERE \"id\" = 4"),
            "120.5 3");
}

TEST_P(StoreContract, ExtraColumnsAreReadAroundAndKept) {
  // One foreign column stands before the record's own and one after them. The first shifts all the
  // others by one place, so the members come out right only if columns are matched by name and not
  // by position.
  std::vector<std::pair<std::string, std::string>> columns = {{"CNote", target->textTypes()[0]}};
  for (const auto& column : allColumns()) columns.push_back(column);
  columns.emplace_back("CLater", target->bytesType());
  ASSERT_EQ(target->exec(createTable(columns)), "");
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (\"id\", \"CNote\", \"CLPP_1\", \"CLater\") VALUES (2, "
                         "'keep me', 99.25, " + target->bytesLiteral("00ff") + ")"),
            "");
  std::unique_ptr<BasicDataDAO> found = findFirst();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->CLPP_1, 99.25);
  BasicDataDAO d;
  stampValues(d, 7);
  // The save has to update the row in place. Deleting it and inserting a new one would store the
  // right members but lose CNote and CLater, which the record knows nothing about.
  ResultMsg saved = d.save(0);
  ASSERT_TRUE(saved.ok()) << saved.msg;
  found = findFirst();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(stampOf(*found), 7);
  EXPECT_EQ(found->id, 2);
  // The bytes begin with a zero, so a store or client that treated them as a C string would cut
  // them short. The text was written in lower case and hexOf() gives upper case.
  EXPECT_EQ(target->scalar("SELECT \"CNote\" || ' ' || " + target->hexOf("\"CLater\"") + " FROM " + kTable),
            "keep me 00FF");
}

// Columns declared to hold texts, holding texts that are numbers, no
// numbers or numbers out of range: every member reads by its own type's
// rules, and the next save rewrites the row with whole values.
TEST_P(StoreContract, TextsInPlaceOfNumbersReadByTheRules) {
  using Case = CorvantSpace::testing::ForeignValue;
  const double inf = std::numeric_limits<double>::infinity();
  // Each case is a column, the SQL literal to store with its own quotes, and the value the member
  // must have. A number is read as far as it goes: '12,5' stops at the comma and gives 12, and
  // '0x1p4' is 1 times 2 to the 4th, which is 16. Out of range, an integer member stops at INT_MAX
  // or INT_MIN, while a real one becomes infinite.
  const std::vector<Case> cases = {
      {"CCalflag_8", "'12.5'", 12},             // a real text in an integer member
      {"CBilgeKeel_1", "'abc'", 0},             // no number
      {"CFreeboardType_1", "'  -7 tons'", -7},  // leading blanks, trailing words
      {"CMainOperateArea_49", "'99999999999'", INT_MAX},
      {"CMaxAngleMorethan40_49", "'-99999999999'", INT_MIN},
      {"CRudderStockFlag_1", "'42'", 42},
      {"CAWL_49", "'1e3'", 1000},
      {"CAdk_49", "'12,5'", 12},
      {"CB1_49", "NULL", 0},
      {"CBallastDraught_1", "'1e999'", inf},
      {"CBlockCoefficient_1", "'-inf'", -inf},
      {"CBlockCoefficient_Tbal_49", "''", 0},
      {"CD1Distance_1", "'0x1p4'", 16},
      {"CDesignSpeed_1", "'   '", 0},
      {"CEmeBallDraught_1", "'.5e-1x'", 0.05},
      {"CZf_49", "'\xe4\xb8\xad'", 0},  // a Chinese character
  };
  for (const std::string& declared : target->textTypes()) {
    SCOPED_TRACE("declared type " + declared);
    // Each declared type needs a table of its own, so the loop starts again on a fresh database.
    // The old one is closed first because idm() is shared.
    closeDatabase();
    database = target->freshDatabase();
    ASSERT_TRUE(idm().open(database).ok());
    std::string insertColumns = "\"id\"", insertValues = "9";
    for (const Case& c : cases) {
      insertColumns += std::string(", \"") + c.column + "\"";
      // The literal goes into the statement as it stands, which is how NULL can sit beside the
      // quoted texts.
      insertValues += std::string(", ") + c.sql;
    }
    ASSERT_EQ(target->exec(createTable(allColumns(&declared))), "");
    ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (" + insertColumns + ") VALUES (" + insertValues + ")"), "");
    std::unique_ptr<BasicDataDAO> found = findFirst();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, 9);
    CorvantSpace::testing::expectForeignValues(*found, cases);
    BasicDataDAO d;
    stampValues(d, 7);
    ResultMsg saved = d.save(0);
    EXPECT_TRUE(saved.ok()) << saved.msg;
    found = findFirst();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(stampOf(*found), 7);
    // The save found the foreign row and rewrote it. A second row would mean that it had not been
    // recognised as the record's row.
    EXPECT_EQ(rows(), "1");
  }
}

TEST_P(StoreContract, ATableWithoutAnIdColumnIsReported) {
  // The table is written out here because createTable() always adds an "id" column.
  ASSERT_EQ(target->exec("CREATE TABLE " + kTable + " (\"CLPP_1\" " + target->realType() + ")"), "");
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " VALUES (5.5)"), "");
  BasicDataDAO* found = nullptr;
  ResultMsg all = BasicDataDAO::FindAll(found);
  EXPECT_NE(all.code, 0);
  EXPECT_NE(all.msg.find("T_BasicData_1"), std::string::npos) << all.msg;
  EXPECT_EQ(found, nullptr);
  BasicDataDAO d;
  stampValues(d, 7);
  ResultMsg saved = d.save(0);
  EXPECT_NE(saved.code, 0);
  EXPECT_NE(saved.msg.find("T_BasicData_1"), std::string::npos) << saved.msg;
  // The failed save must leave the foreign row as it was and must not repair or replace the table.
  EXPECT_EQ(target->scalar("SELECT \"CLPP_1\" FROM " + kTable), "5.5");
}

TEST_P(StoreContract, AViewInPlaceOfTheTableIsReported) {
  ASSERT_EQ(target->exec("CREATE VIEW " + kTable + " AS SELECT 1 AS \"id\", 2.5 AS \"CLPP_1\""), "");
  // Reading it may find its row or nothing; a save into it fails.
  BasicDataDAO* found = nullptr;
  ResultMsg all = BasicDataDAO::FindAll(found);
  std::unique_ptr<BasicDataDAO> owned(found);
  // Stores differ in whether they see a view as the table, so an error, no record and the view's
  // row are all accepted. Whatever comes back must still be right: an error names the table, and a
  // record holds the view's value.
  if (!all.ok()) {
    EXPECT_NE(all.msg.find("T_BasicData_1"), std::string::npos) << all.msg;
  }
  if (found) {
    EXPECT_EQ(found->CLPP_1, 2.5);
  }
  BasicDataDAO d;
  stampValues(d, 7);
  ResultMsg saved = d.save(0);
  EXPECT_NE(saved.code, 0) << "a save into a view reported success";
  EXPECT_NE(saved.msg.find("T_BasicData_1"), std::string::npos) << saved.msg;
}

// A table wider than the 80 slots of a row: the columns beyond slot 80 are
// not read (they read as zero), and nothing overruns.
TEST_P(StoreContract, ColumnsBeyondEightySlotsReadAsZero) {
  std::vector<std::pair<std::string, std::string>> columns;
  // "id" and 60 padding columns fill 61 slots, so the record's columns start at 62. The first 19
  // of the 44 fit into the 80 slots and the other 25 do not.
  for (int i = 0; i < 60; ++i) columns.emplace_back("CPad" + std::to_string(i), target->realType());
  for (const auto& column : allColumns()) columns.push_back(column);
  ASSERT_EQ(target->exec(createTable(columns)), "");
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (\"id\", \"CAWL_49\", \"CZf_49\") VALUES (3, 1.5, 2.5)"), "");
  std::unique_ptr<BasicDataDAO> found = findFirst();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, 3);
  EXPECT_EQ(found->CAWL_49, 1.5);  // column 62: within the 80 slots
  EXPECT_EQ(found->CZf_49, 0.0);   // column 105: beyond them
}

TEST_P(StoreContract, ATableDroppedByAnotherClientHasNoRows) {
  BasicDataDAO record;
  record.CAWL_49 = 7.5;
  ASSERT_TRUE(record.save(0).ok());
  BasicDataDAO* found = nullptr;
  // Reading the row once before the drop gives the framework the chance to remember the table or a
  // prepared statement. The reads after the drop must not depend on either.
  ASSERT_TRUE(BasicDataDAO::FindByID(record.id, found).ok());
  ASSERT_NE(found, nullptr);
  delete found;

  ASSERT_EQ(target->exec("DROP TABLE " + kTable), "");
  found = nullptr;
  ResultMsg one = BasicDataDAO::FindByID(record.id, found);
  EXPECT_TRUE(one.ok()) << one.msg;
  EXPECT_EQ(found, nullptr);
  // A table that is gone counts as one without rows: success and no record, the same answer as on
  // a fresh database.
  ResultMsg all = BasicDataDAO::FindAll(found);
  EXPECT_TRUE(all.ok()) << all.msg;
  EXPECT_EQ(found, nullptr);
  // The next save makes the table again.
  ResultMsg saved = record.save(0);
  ASSERT_TRUE(saved.ok()) << saved.msg;
  EXPECT_EQ(rows(), "1");
}

// A read after a read of more columns sees only the columns of its own row:
// the value of a column that the table lost reads as 0.
TEST_P(StoreContract, ASecondReadSeesOnlyItsOwnColumns) {
  std::vector<std::pair<std::string, std::string>> columns;
  for (const auto& column : allColumns()) {
    // CAWL_49 is taken out and appended as the last column, in slot 45. The second table has only
    // 44 columns, so a row buffer that kept its old contents would still hold 7.5 just past the
    // new row's end.
    if (column.first != "CAWL_49") columns.push_back(column);
  }
  std::vector<std::pair<std::string, std::string>> withLast = columns;
  withLast.emplace_back("CAWL_49", target->realType());
  ASSERT_EQ(target->exec(createTable(withLast)), "");
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (\"id\", \"CAWL_49\", \"CZf_49\") VALUES (4, 7.5, 2.25)"), "");
  BasicDataDAO* found = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindByID(4, found).ok());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->CAWL_49, 7.5);
  delete found;

  ASSERT_EQ(target->exec("DROP TABLE " + kTable), "");
  ASSERT_EQ(target->exec(createTable(columns)), "");
  ASSERT_EQ(target->exec("INSERT INTO " + kTable + " (\"id\", \"CZf_49\") VALUES (4, 3.5)"), "");
  found = nullptr;
  ResultMsg one = BasicDataDAO::FindByID(4, found);
  ASSERT_TRUE(one.ok()) << one.msg;
  ASSERT_NE(found, nullptr);
  // A value of 7.5 here would be left over from the first read. CZf_49 is checked as well, to show
  // that the new row itself was read.
  EXPECT_EQ(found->CAWL_49, 0.0);
  EXPECT_EQ(found->CZf_49, 3.5);
  delete found;
}

namespace {

// A record of one column whose mapper notes whether the TableRecord it was
// handed was empty in every slot.
class NoteMapper : public subDBMapper {
 public:
  // The finding is written through a pointer to the record's own flag, because the mapper is made
  // inside save() and the test has no hold on it. The record must therefore outlive the mapper.
  explicit NoteMapper(bool* blank) : m_blank(blank) { m_tableName = "T_Note_1"; }
  int daoToRecord(TableRecord& record, DAO* dao) override {
    bool blank = record.tableName.empty() && record.columnCount == 0;
    // All the slots are inspected, not just those up to columnCount, since leftovers of a wider
    // record would lie beyond the count. This has to happen before the record is filled below.
    for (int i = 0; i < TableRecord::kMaxColumns; ++i) {
      blank = blank && record.columnNames[i].empty() && record.columnTypes[i] == kColumnNull &&
              record.columnValues[i].empty();
    }
    *m_blank = blank;
    record.tableName = m_tableName;
    record.columnCount = 1;
    record.columnNames[0] = "CNote_1";
    record.columnTypes[0] = kColumnInteger;
    record.columnValues[0] = std::to_string(dao->id + 40);
    return 0;
  }
  // The notes are saved and counted but not read back through a finder, so there is no record to
  // build.
  DAO* recordToDAO(TableRecord&) override { return nullptr; }

 private:
  bool* m_blank;
};

class NoteRecord : public subDBDAO {
 public:
  Mapper* createMapper() override { return new NoteMapper(&blank); }
  // Starts as false, so a save that did not reach the mapper fails the test just as a used record
  // does.
  bool blank = false;
};

}  // namespace

TEST_P(StoreContract, EverySaveHandsItsMapperAnEmptyRecord) {
  BasicDataDAO record;
  record.CAWL_49 = 7.5;
  ASSERT_TRUE(record.save(0).ok());
  BasicDataDAO* found = nullptr;
  // A wide record has been saved and read before the first note, so a TableRecord that is reused
  // without being cleared would still carry its columns. The save at the end of the loop does the
  // same before the second note.
  ASSERT_TRUE(BasicDataDAO::FindByID(record.id, found).ok());
  delete found;
  for (int i = 0; i < 2; ++i) {
    NoteRecord note;
    ResultMsg saved = note.save(0);
    ASSERT_TRUE(saved.ok()) << saved.msg;
    EXPECT_TRUE(note.blank) << "save " << i;
    ASSERT_TRUE(record.save(0).ok());
  }
  // Each save of a new note added a row, unlike the basic data, whose saves rewrite the one row
  // they find.
  EXPECT_EQ(target->scalar("SELECT count(*) FROM \"T_Note_1\""), "2");
}

TEST_P(StoreContract, SixteenThreadsSavingKeepOneWholeRow) {
  constexpr int kThreads = 16;
  constexpr int kSaves = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kSaves; ++i) {
        // The bases of different threads and saves do not meet: thread 0 uses 1000 to 1039 and
        // thread 15 uses 16000 to 16039. Each base thus marks the values of exactly one save.
        BasicDataDAO d = filled(1000.0 * (t + 1) + i);
        if (!d.save(0).ok()) ++failures;
        BasicDataDAO* found = nullptr;
        // This thread has already saved and no thread deletes, so finding no record is a failure
        // too. The threads only count failures, and the assertions wait until all have been
        // joined.
        if (!BasicDataDAO::FindAll(found).ok() || !found) ++failures;
        delete found;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(rows(), "1");
  std::unique_ptr<BasicDataDAO> found = findFirst();
  ASSERT_NE(found, nullptr);
  // CAWL_49 is the first column, so its value is the base of the save that wrote last. Building
  // the whole record again from it shows that all the columns come from that one save. Which save
  // wins is left open.
  expectSameValues(*found, filled(found->CAWL_49));
}
