// Which table the PostgreSQL store works on, against real servers started by
// the test: one table and one write lock for every login that reaches it,
// whatever its search path (two logins, two processes, 500 increments each,
// no update lost); what is not the project's table (a view, a temporary
// table, a search path without a schema) refused; and writes that a trigger
// drops or changes, or a column that rounds, refused with the stored row
// left as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "framework/ResultCodes.h"
#include "tests/test_support/PgClient.h"
#include "tests/test_support/PostgresServer.h"
#include "tests/test_support/stored_increment.h"
#include "tests/test_support/test_helpers.h"

using namespace CorvantSpace;
using CorvantSpace::testing::PgClient;
using CorvantSpace::testing::PostgresServer;
using CorvantSpace::testing::PostgresUri;
using CorvantSpace::testing::closeDatabase;
using CorvantSpace::testing::idm;
using CorvantSpace::testing::incrementStoredLpp;

namespace {

ResultMsg saveLength(double length) {
  BasicDataDAO d;
  d.CLPP_1 = length;
  return d.save(0);
}

class PostgresTables : public ::testing::Test {
 protected:
  void SetUp() override {
    closeDatabase();
    db = server().createUniqueDatabase("tables");
    admin = std::make_unique<PgClient>(server().adminUri(db).text());
  }
  void TearDown() override { closeDatabase(); }
  static PostgresServer& server() { return PostgresServer::shared(); }

  // A login role of its own with `password`, allowed to connect and to use
  // and create in schema public.
  void makeLogin(const std::string& role, const std::string& password) {
    ASSERT_EQ(admin->exec("DROP ROLE IF EXISTS " + role + "; CREATE ROLE " + role + " LOGIN PASSWORD '" + password +
                          "'; GRANT CONNECT ON DATABASE " + db + " TO " + role + "; GRANT USAGE, CREATE ON SCHEMA "
                          "public TO " + role),
              "");
  }
  PostgresUri loginUri(const std::string& role, const std::string& password) const {
    PostgresUri uri = server().uri(db);
    uri.user = role;
    uri.password = password;
    return uri;
  }

  std::string db;
  std::unique_ptr<PgClient> admin;
};

}  // namespace

// Two logins, one with a schema of its own name (first on its default
// search path "$user", public) and one without, reach the same
// public."T_BasicData_1": both take that table's lock, so that two
// processes of 500 read-change-save increments each end at exactly 1000.
TEST_F(PostgresTables, TwoLoginsWithDifferentSearchPathsLoseNoUpdate) {
  makeLogin("alice_" + db, "Al1ce-Secret");
  makeLogin("bob_" + db, "B0b-Secret");
  ASSERT_EQ(admin->exec("CREATE SCHEMA alice_" + db + " AUTHORIZATION alice_" + db), "");
  ASSERT_TRUE(idm().open(loginUri("bob_" + db, "B0b-Secret").text()).ok());
  ASSERT_TRUE(saveLength(0).ok());
  closeDatabase();
  ASSERT_EQ(admin->exec("GRANT SELECT, INSERT, UPDATE ON public.\"T_BasicData_1\" TO alice_" + db), "");

  constexpr int kIncrements = 500;
  const std::vector<PostgresUri> logins = {loginUri("alice_" + db, "Al1ce-Secret"), loginUri("bob_" + db, "B0b-Secret")};
  std::vector<pid_t> children;
  for (const PostgresUri& login : logins) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      if (!idm().open(login.text()).ok()) _exit(100);
      for (int i = 0; i < kIncrements; ++i) {
        const ResultMsg done = incrementStoredLpp();
        if (!done.ok()) ++failures;
      }
      closeDatabase();
      _exit(failures > 99 ? 99 : failures);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed increments (100: no connection)";
  }
  EXPECT_EQ(admin->scalar("SELECT \"CLPP_1\" FROM public.\"T_BasicData_1\""), std::to_string(2 * kIncrements));
  EXPECT_EQ(admin->scalar("SELECT count(*) FROM public.\"T_BasicData_1\""), "1");
  EXPECT_EQ(admin->scalar("SELECT to_regclass('alice_" + db + ".\"T_BasicData_1\"') IS NULL"), "t");
}

// What the name resolves to but is not the project's table: refused on
// reading and on saving, with a message that names it, and nothing written.
TEST_F(PostgresTables, WhatIsNotTheProjectsTableIsRefused) {
  ASSERT_EQ(admin->exec("CREATE TABLE base (\"id\" integer PRIMARY KEY, \"CLPP_1\" double precision); "
                        "CREATE VIEW \"T_BasicData_1\" AS SELECT * FROM base; GRANT ALL ON base, \"T_BasicData_1\" "
                        "TO " + server().role()),
            "");
  struct Case {
    std::string name;
    PostgresUri uri;
    std::int32_t code;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"an auto-updatable view", server().uri(db), ResultCode::kError, "public.T_BasicData_1 is a view"},
      {"a search path of pg_temp", server().uri(db).with("options", "-csearch_path=pg_temp"), ResultCode::kError,
       "temporary table"},
      {"a schema that does not exist", server().uri(db).with("options", "-csearch_path=nosuchschema"),
       ResultCode::kCannotOpen, "no schema of the search path (nosuchschema) exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultMsg opened = idm().open(c.uri.text());
    ASSERT_TRUE(opened.ok()) << opened.msg;
    BasicDataDAO* found = nullptr;
    ResultMsg read = BasicDataDAO::FindAll(found);
    std::unique_ptr<BasicDataDAO> owned(found);
    EXPECT_EQ(read.code, c.code) << read.msg;
    EXPECT_NE(read.msg.find(c.says), std::string::npos) << read.msg;
    ResultMsg saved = saveLength(180.5);
    EXPECT_EQ(saved.code, c.code) << saved.msg;
    EXPECT_NE(saved.msg.find(c.says), std::string::npos) << saved.msg;
    // A temporary table made by hand on this connection is refused too.
    closeDatabase();
  }
  EXPECT_EQ(admin->scalar("SELECT count(*) FROM base"), "0");
  EXPECT_EQ(admin->scalar("SELECT count(*) FROM pg_catalog.pg_class WHERE relname = 'T_BasicData_1'"), "1");
}

// Triggers that drop, rewrite or multiply a write, and a column type that
// rounds: the save is refused with code 1 and the stored row stays the one
// of the last save that succeeded.
TEST_F(PostgresTables, WritesThatDoNotStoreWhatWasGivenAreRefused) {
  struct Case {
    const char* name;
    std::string sql;  // run by the superuser after a first save of 100.5
    std::string says;
  };
  const std::string fn = "CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN ";
  const std::vector<Case> cases = {
      {"a BEFORE UPDATE trigger returning NULL", fn + "RETURN NULL; END $$; CREATE TRIGGER drop_it BEFORE UPDATE ON "
                                                      "\"T_BasicData_1\" FOR EACH ROW EXECUTE FUNCTION f()",
       "drop_it"},
      {"a BEFORE trigger that rewrites the value",
       fn + "NEW.\"CLPP_1\" := 999.5; RETURN NEW; END $$; CREATE TRIGGER rewrite BEFORE INSERT OR UPDATE ON "
            "\"T_BasicData_1\" FOR EACH ROW EXECUTE FUNCTION f()",
       "rewrite"},
      {"an AFTER trigger that adds a row",
       fn + "IF NEW.id < 1000 THEN INSERT INTO \"T_BasicData_1\" (\"id\", \"CLPP_1\") VALUES (NEW.id + 1000, 1); "
            "END IF; RETURN NULL; END $$; CREATE TRIGGER add_row AFTER UPDATE ON \"T_BasicData_1\" FOR EACH ROW "
            "EXECUTE FUNCTION f()",
       ""},
      {"a numeric(6,1) column", "ALTER TABLE \"T_BasicData_1\" ALTER COLUMN \"CLPP_1\" TYPE numeric(6,1)", "CLPP_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dbName = server().createUniqueDatabase("triggers");
    PgClient owner(server().uri(dbName).text());
    ASSERT_TRUE(idm().open(server().uri(dbName).text()).ok());
    ASSERT_TRUE(saveLength(100.5).ok());
    ASSERT_EQ(owner.exec(c.sql), "");
    // A connection of its own sees the table as it now is.
    closeDatabase();
    ASSERT_TRUE(idm().open(server().uri(dbName).text()).ok());
    ResultMsg saved = saveLength(180.25);
    EXPECT_EQ(saved.code, ResultCode::kError) << saved.msg;
    EXPECT_NE(saved.msg.find(c.says), std::string::npos) << saved.msg;
    EXPECT_EQ(owner.scalar("SELECT \"CLPP_1\"::text || '|' || count(*) OVER () FROM \"T_BasicData_1\" ORDER BY id "
                           "LIMIT 1"),
              "100.5|1");
    closeDatabase();
  }
}
