// Tables that another program changed: names in another letter case (SQLite
// matches names without regard to ASCII case, and so do the finders and the
// save), and a stored row whose id a record cannot carry (0, the mark of a
// new record; beyond 32 bits). After each, a save rewrites the one row, and
// the finders find what was saved: never a save that succeeds and is then
// invisible, never a second row.
#include <cctype>
#include <functional>
#include <string>

#include "tests/faults/fault_support.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace::testing;

namespace {

struct Change {
  const char* what;
  const char* sql;          // run by another program on a file holding stamp 1
  const char* idAfterSave;  // the id of the one row after the save
};

const Change kChanges[] = {
    {"table renamed in lower case", "ALTER TABLE T_BasicData_1 RENAME TO x; ALTER TABLE x RENAME TO t_basicdata_1", "1"},
    {"table renamed in upper case", "ALTER TABLE T_BasicData_1 RENAME TO x; ALTER TABLE x RENAME TO T_BASICDATA_1", "1"},
    {"column renamed in lower case", "ALTER TABLE T_BasicData_1 RENAME COLUMN CLPP_1 TO clpp_1", "1"},
    {"integer column in upper case",
     "ALTER TABLE T_BasicData_1 RENAME COLUMN CCalflag_8 TO CCALFLAG_8", "1"},
    {"id column in upper case", "ALTER TABLE T_BasicData_1 RENAME COLUMN id TO ID", "1"},
    {"all three", "ALTER TABLE T_BasicData_1 RENAME COLUMN id TO Id; "
                  "ALTER TABLE T_BasicData_1 RENAME COLUMN CZf_49 TO czf_49; "
                  "ALTER TABLE T_BasicData_1 RENAME TO x; ALTER TABLE x RENAME TO t_BasicData_1", "1"},
    {"row with id 0", "UPDATE T_BasicData_1 SET id = 0", "1"},
    {"row with id 0 beside id 1 taken", "UPDATE T_BasicData_1 SET id = 0; "
                                        "CREATE TABLE other(x); INSERT INTO other VALUES (1)", "1"},
    {"row with an id beyond 32 bits", "UPDATE T_BasicData_1 SET id = 1099511627776", "1"},
    {"row with an id below -2^31", "UPDATE T_BasicData_1 SET id = -1099511627776", "1"},
    {"row with the largest 32-bit id", "UPDATE T_BasicData_1 SET id = 2147483647", "2147483647"},
    {"row with a negative id", "UPDATE T_BasicData_1 SET id = -5", "-5"},
};

class ForeignTables : public ::testing::TestWithParam<Change> {
 protected:
  void SetUp() override { closeDatabase(); }
  void TearDown() override { closeDatabase(); }
};

TEST_P(ForeignTables, ASaveRewritesTheOneRowAndIsFound) {
  const Change& change = GetParam();
  CorvantSpace::testing::TempDir dir;
  const std::string path = dir.file("ship.db");
  ASSERT_NO_FATAL_FAILURE(saveStampedRowAndClose(path));
  ASSERT_EQ(RawDb(path).exec(change.sql), "");

  // The stored row reads whole, its values under whatever spelling.
  ASSERT_TRUE(idm().open(path).ok());
  BasicDataDAO* found = nullptr;
  ResultMsg r = BasicDataDAO::FindAll(found);
  std::unique_ptr<BasicDataDAO> owned(found);
  ASSERT_TRUE(r.ok()) << r.msg;
  ASSERT_NE(found, nullptr) << "the stored row is not found";
  EXPECT_EQ(stampOf(*found), 1) << "a value of the stored row reads wrong";

  // A save of the found row rewrites it.
  stampValues(*found, 2);
  r = found->save(0);
  ASSERT_TRUE(r.ok()) << r.msg;
  EXPECT_EQ(std::to_string(found->id), change.idAfterSave);
  BasicDataDAO fresh;
  stampValues(fresh, 3);
  r = fresh.save(0);
  ASSERT_TRUE(r.ok()) << r.msg;
  EXPECT_EQ(fresh.id, found->id);

  BasicDataDAO* again = nullptr;
  r = BasicDataDAO::FindAll(again);
  std::unique_ptr<BasicDataDAO> ownedAgain(again);
  ASSERT_TRUE(r.ok()) << r.msg;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(stampOf(*again), 3) << "the save is not what the finder finds";
  BasicDataDAO* byId = nullptr;
  r = BasicDataDAO::FindByID(fresh.id, byId);
  std::unique_ptr<BasicDataDAO> ownedById(byId);
  ASSERT_NE(byId, nullptr) << r.msg;
  EXPECT_EQ(stampOf(*byId), 3);
  closeDatabase();

  RawDb raw(path);
  EXPECT_EQ(raw.scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name LIKE 't_basicdata_1'"), "1")
      << "a second table appeared";
  EXPECT_EQ(raw.scalar("SELECT count(*) FROM T_BasicData_1"), "1");
  EXPECT_EQ(raw.scalar("SELECT id FROM T_BasicData_1"), change.idAfterSave);
  std::size_t slot = 0;
  while (std::string(basicDataColumns()[slot].name) != "CLPP_1") ++slot;
  EXPECT_EQ(raw.scalar("SELECT CLPP_1 = " + std::to_string(3 + slot / 8.0) + " FROM T_BasicData_1"), "1");
}

INSTANTIATE_TEST_SUITE_P(Changes, ForeignTables, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p) {
                             name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           }
                           return name;
                         });

}  // namespace
