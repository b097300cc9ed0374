// Saves that another program's triggers or table make store nothing, or
// something else: each is refused (ResultCode::kError, the message naming
// the trigger or what differed), nothing of it stays in the file (its
// SHA-256 is the same before and after), and the stored row is the one of
// the last save that answered success. The triggers and tables are made by
// the sqlite3 command-line client, a program of its own.
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "tests/faults/fault_support.h"
#include "tests/test_support/TempDir.h"
#include "tests/test_support/child_process.h"
#include "tests/test_support/file_digest.h"

using namespace CorvantSpace::testing;

namespace {

struct UnfaithfulCase {
  const char* name;
  std::string sql;                    // run by the sqlite3 client after the first save
  double length;                      // the CLPP_1 of the save tried then
  std::vector<std::string> expected;  // pieces of the message; empty when the save is sound
};

std::vector<UnfaithfulCase> unfaithfulCases() {
  return {
      {"trigger_drops_the_write",
       "CREATE TRIGGER drop_it BEFORE INSERT ON T_BasicData_1 BEGIN SELECT RAISE(IGNORE); END;", 180.5,
       {"changed 0 rows instead of the one row", "trigger \"drop_it\""}},
      {"trigger_drops_the_first_write",
       "DELETE FROM T_BasicData_1; "
       "CREATE TRIGGER drop_it BEFORE INSERT ON T_BasicData_1 BEGIN SELECT RAISE(IGNORE); END;",
       180.5, {"changed 0 rows", "trigger \"drop_it\""}},
      {"trigger_rewrites_the_value",
       "CREATE TRIGGER rewrite AFTER UPDATE ON T_BasicData_1 "
       "BEGIN UPDATE T_BasicData_1 SET CLPP_1 = 999.5 WHERE id = NEW.id; END;",
       180.5, {"changed 2 rows", "trigger \"rewrite\""}},
      {"trigger_adds_a_row_elsewhere",
       "CREATE TABLE side (x); CREATE TRIGGER add_row AFTER UPDATE ON T_BasicData_1 "
       "BEGIN INSERT INTO side VALUES (1); END;",
       180.5, {"changed 2 rows", "trigger \"add_row\""}},
      {"trigger_adds_a_second_row_to_a_new_table",
       "DELETE FROM T_BasicData_1; CREATE TRIGGER add_row AFTER INSERT ON T_BasicData_1 "
       "WHEN NEW.id < 100 BEGIN INSERT INTO T_BasicData_1 (id) VALUES (NEW.id + 100); END;",
       180.5, {"changed 2 rows", "trigger \"add_row\""}},
      {"trigger_that_changes_nothing", "CREATE TRIGGER quiet AFTER UPDATE ON T_BasicData_1 BEGIN SELECT 1; END;",
       180.5, {}},
  };
}

class UnfaithfulStore : public ::testing::TestWithParam<UnfaithfulCase> {};

TEST_P(UnfaithfulStore, ASaveIsBelievedOnlyWhenTheStoreShowsIt) {
  if (!onPath("sqlite3")) GTEST_SKIP() << "the sqlite3 command-line client is not installed";
  const UnfaithfulCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.file("ship.db");
  ASSERT_NO_FATAL_FAILURE(saveStampedRowAndClose(path));
  const ChildRun client = runChild("sqlite3", {"-bail", path, c.sql}, ChildOptions{});
  ASSERT_EQ(client.status, 0) << client.err;
  const std::string before = fileSha256(path);
  const std::string rowBefore = runChild("sqlite3", {path, "SELECT * FROM T_BasicData_1"}, ChildOptions{}).out;

  ASSERT_TRUE(idm().open(path).ok());
  BasicDataDAO d;
  stampValues(d, 2);
  d.CLPP_1 = c.length;
  const ResultMsg saved = d.save(0);
  closeDatabase();

  const ChildRun after = runChild("sqlite3", {path, "SELECT * FROM T_BasicData_1"}, ChildOptions{});
  if (c.expected.empty()) {
    EXPECT_TRUE(saved.ok()) << saved.msg;
    EXPECT_NE(after.out, rowBefore);
    return;
  }
  EXPECT_EQ(saved.code, CorvantSpace::ResultCode::kError) << saved.msg;
  for (const std::string& piece : c.expected) EXPECT_NE(saved.msg.find(piece), std::string::npos) << saved.msg;
  EXPECT_NE(saved.msg.find("nothing was saved: " + path), std::string::npos) << saved.msg;
  EXPECT_EQ(fileSha256(path), before) << "the refused save changed the file";
  EXPECT_EQ(after.out, rowBefore);
  EXPECT_EQ(fileSha256(path + "-wal"), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(Triggers, UnfaithfulStore, ::testing::ValuesIn(unfaithfulCases()),
                         [](const ::testing::TestParamInfo<UnfaithfulCase>& info) { return info.param.name; });

}  // namespace
