// The PostgreSQL store against a real server: its result codes and
// messages (never a password), the write lock and its timeout, savepoints,
// the connection made again after a server restart, and a COMMIT whose
// outcome is unknown reported as a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <list>
#include <string>
#include <thread>

#include "basic_data/BasicDataDAO.h"
#include "framework/DAOFinder.h"
#include "framework/InstanceDataManager.h"
#include "framework/ResultCodes.h"
#include "tests/test_support/PgClient.h"
#include "tests/test_support/PostgresServer.h"
#include "tests/test_support/test_helpers.h"

using namespace CorvantSpace;
using CorvantSpace::testing::PgClient;
using CorvantSpace::testing::PostgresServer;
using CorvantSpace::testing::PostgresUri;
using CorvantSpace::testing::closeDatabase;
using CorvantSpace::testing::idm;

namespace {

// The store's write lock, as a second client takes it.
// The write lock as docs/team-database.md gives it to other programs: one
// per schema (the first of the search path).
constexpr const char* kTakeWriteLock = "SELECT pg_advisory_xact_lock(1131377270, hashtext(current_schema()))";

class PostgresStore : public ::testing::Test {
 protected:
  void TearDown() override {
    idm().setBusyTimeout(10000);
    closeDatabase();
  }

  static ResultMsg saveLength(double length) {
    BasicDataDAO record;
    record.CLPP_1 = length;
    return record.save(0);
  }
  // The stored CLPP_1, or -1 when nothing is found.
  static double storedLength() {
    BasicDataDAO* found = nullptr;
    ResultMsg r = BasicDataDAO::FindAll(found);
    EXPECT_TRUE(r.ok()) << r.msg;
    const double length = found ? found->CLPP_1 : -1;
    delete found;
    return length;
  }
};

TEST_F(PostgresStore, FailuresToConnectHaveTheirCodesAndNoPassword) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  ASSERT_TRUE(server.psql(db, "CREATE ROLE corvant_reader LOGIN PASSWORD 'reader-pw-7'") ||
              server.psql(db, "ALTER ROLE corvant_reader PASSWORD 'reader-pw-7'"));

  PostgresUri wrongPassword = server.uri(db);
  wrongPassword.password = "Wr0ng-pw-x";
  PostgresUri unknownDatabase = server.uri("no_such_database");
  PostgresUri closedPort = server.uri(db);
  closedPort.hosts = {{"127.0.0.1", 1}};
  PostgresUri noPassword = server.uri(db).withoutPassword();
  PostgresUri passwordParameter = server.uri("no_such_database").withoutPassword();
  passwordParameter.with("password", server.password());

  struct Case {
    const char* what;
    std::string uri;
    std::int32_t code;
    const char* says;
    std::string secret;
    bool secretNamesTheDatabase = false;  // then the target's display shows it as the database
  };
  const Case cases[] = {
      {"wrong password", wrongPassword.text(), ResultCode::kNotAuthorised, "password authentication failed",
       wrongPassword.password},
      {"no password", noPassword.text(), ResultCode::kNotAuthorised, "password", server.password()},
      {"unknown database", unknownDatabase.text(), ResultCode::kCannotOpen, "does not exist", server.password()},
      {"password as a parameter", passwordParameter.text(), ResultCode::kCannotOpen, "does not exist",
       server.password()},
      {"closed port", closedPort.text(), ResultCode::kCannotOpen, "127.0.0.1:1", server.password()},
      // The client library quotes a password it cannot percent-decode.
      {"a password that is not percent-encoding", "postgresql://ship:p%zzword@127.0.0.1:1/db",
       ResultCode::kCannotOpen, "127.0.0.1", "zzword"},
      // The server's own text holds the password: the name of a database
      // that does not exist, chosen equal to it.
      {"a database named as the password", server.uri(server.password()).text(), ResultCode::kCannotOpen,
       "does not exist", server.password(), true},
  };
  ::setenv("PGCONNECT_TIMEOUT", "10", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ResultMsg r = idm().open(c.uri);
    EXPECT_EQ(r.code, c.code) << r.msg;
    EXPECT_NE(r.msg.find(c.says), std::string::npos) << r.msg;
    EXPECT_EQ(r.msg.find(c.secret), std::string::npos) << r.msg;
    EXPECT_FALSE(idm().isOpen());
    EXPECT_EQ(idm().path(), "");
    if (!c.secretNamesTheDatabase) {
      EXPECT_EQ(InstanceDataManager::displayName(c.uri).find(c.secret), std::string::npos);
    }
  }

  // Connected, but without the right to create the table.
  PostgresUri reader = server.uri(db);
  reader.user = "corvant_reader";
  reader.password = "reader-pw-7";
  ResultMsg r = idm().open(reader.text());
  ASSERT_TRUE(r.ok()) << r.msg;
  EXPECT_EQ(idm().path().find("reader-pw-7"), std::string::npos);
  EXPECT_NE(idm().path().find(":***@127.0.0.1"), std::string::npos) << idm().path();
  r = saveLength(1);
  EXPECT_EQ(r.code, ResultCode::kNotAuthorised) << r.msg;
  EXPECT_NE(r.msg.find("T_BasicData_1"), std::string::npos) << r.msg;
  EXPECT_NE(r.msg.find("database \"" + db + "\" on 127.0.0.1:" + std::to_string(server.port())),
            std::string::npos)
      << r.msg;
  EXPECT_EQ(r.msg.find("reader-pw-7"), std::string::npos);
}

TEST_F(PostgresStore, AWriterWaitsForTheLockUpToTheBusyTimeout) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  ASSERT_TRUE(idm().open(server.uri(db).text()).ok());
  ASSERT_TRUE(saveLength(10).ok());

  PgClient other(server.uri(db).text());
  ASSERT_EQ(other.exec("BEGIN"), "");
  ASSERT_EQ(other.scalar(kTakeWriteLock), "");
  for (int timeout : {0, 300}) {
    SCOPED_TRACE(timeout);
    idm().setBusyTimeout(timeout);
    const ResultMsg r = saveLength(20);
    EXPECT_EQ(r.code, ResultCode::kBusy) << r.msg;
    EXPECT_NE(r.msg.find("lock"), std::string::npos) << r.msg;
  }
  // A reader does not take the lock.
  EXPECT_EQ(storedLength(), 10);
  ASSERT_EQ(other.exec("COMMIT"), "");
  ResultMsg r = saveLength(20);
  EXPECT_TRUE(r.ok()) << r.msg;
  EXPECT_EQ(storedLength(), 20);
  EXPECT_EQ(server.psqlValue(db, "SELECT count(*) FROM \"T_BasicData_1\""), "1");
}

// A write transaction holds the write lock before it reads. While another
// client holds it, a save waits; that client then adds the row with id 5
// and commits, and the save, reading only after it got the lock, takes over
// id 5 and leaves one row (reading first, it would add a second row). The
// same for a transaction that reads: it reads what that client wrote.
TEST_F(PostgresStore, AWriteTransactionTakesTheLockBeforeItReads) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  ASSERT_TRUE(idm().open(server.uri(db).text()).ok());
  ASSERT_TRUE(saveLength(10).ok());  // the table made
  PgClient other(server.uri(db).text());
  ASSERT_EQ(other.exec("DELETE FROM \"T_BasicData_1\""), "");
  idm().setBusyTimeout(120000);

  // Runs `work` in a thread while `other` holds the write lock; once the
  // server shows a second advisory lock not yet granted (the work waiting
  // for it), or the work ended without waiting, `other` runs `write` and
  // commits.
  PgClient watcher(server.uri(db).text());
  const auto whileLocked = [&](const std::function<void()>& work, const std::string& write) {
    ASSERT_EQ(other.exec("BEGIN"), "");
    ASSERT_EQ(other.scalar(kTakeWriteLock), "");
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done = true;
    });
    std::string waiting;
    for (int i = 0; i < 6000 && waiting != "1" && !done; ++i) {
      waiting = watcher.scalar("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted");
      if (waiting != "1") std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(waiting, "1") << "it never waited for the lock";
    EXPECT_EQ(other.exec(write), "");
    EXPECT_EQ(other.exec("COMMIT"), "");
    worker.join();
  };

  ResultMsg saved{ResultCode::kError, "the save did not return"};
  whileLocked([&] { saved = saveLength(20); }, "INSERT INTO \"T_BasicData_1\" (id, \"CLPP_1\") VALUES (5, 1)");
  EXPECT_TRUE(saved.ok()) << saved.msg;
  EXPECT_EQ(server.psqlValue(db, "SELECT count(*) FROM \"T_BasicData_1\""), "1");
  EXPECT_EQ(server.psqlValue(db, "SELECT id || ' ' || \"CLPP_1\" FROM \"T_BasicData_1\""), "5 20");

  double seen = -1;
  ResultMsg ran{ResultCode::kError, "the transaction did not return"};
  whileLocked(
      [&] {
        ran = idm().runInTransaction([&] {
          seen = storedLength();
          return ResultMsg{};
        });
      },
      "UPDATE \"T_BasicData_1\" SET \"CLPP_1\" = 30");
  EXPECT_TRUE(ran.ok()) << ran.msg;
  EXPECT_EQ(seen, 30) << "the transaction read before it held the lock";
}

TEST_F(PostgresStore, ProjectsInSchemasOfOneDatabaseDoNotWaitForEachOther) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  PgClient admin(server.uri(db).text());
  ASSERT_EQ(admin.exec("CREATE SCHEMA project_a; CREATE SCHEMA project_b"), "");
  const auto inSchema = [&](const char* schema) {
    return server.uri(db).with("options", std::string("-csearch_path=") + schema).text();
  };
  PgClient other(inSchema("project_a"));
  ASSERT_EQ(other.exec("BEGIN"), "");
  ASSERT_EQ(other.scalar(kTakeWriteLock), "");
  idm().setBusyTimeout(300);
  ASSERT_TRUE(idm().open(inSchema("project_a")).ok());
  ResultMsg r = saveLength(10);
  EXPECT_EQ(r.code, ResultCode::kBusy) << "project_a's writer does not wait: " << r.msg;
  closeDatabase();
  ASSERT_TRUE(idm().open(inSchema("project_b")).ok());
  r = saveLength(20);
  EXPECT_TRUE(r.ok()) << "project_b waits for project_a's writer: " << r.msg;
  closeDatabase();
  ASSERT_EQ(other.exec("COMMIT"), "");
  idm().setBusyTimeout(10000);
  EXPECT_EQ(admin.scalar("SELECT \"CLPP_1\" FROM project_b.\"T_BasicData_1\""), "20");
}

TEST_F(PostgresStore, NestedTransactionsRollBackTheirOwnWritesOnly) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  ASSERT_TRUE(idm().open(server.uri(db).text()).ok());
  ResultMsg r = idm().runInTransaction([] {
    EXPECT_TRUE(saveLength(1).ok());
    // A nested failure after a write of its own, one before any, and a
    // nested success.
    ResultMsg inner = idm().runInTransaction([] {
      EXPECT_TRUE(saveLength(2).ok());
      return ResultMsg{ResultCode::kError, "changed my mind"};
    });
    EXPECT_EQ(inner.msg, "changed my mind");
    inner = idm().runInTransaction([] { return ResultMsg{ResultCode::kError, "nothing done"}; });
    EXPECT_EQ(inner.msg, "nothing done");
    EXPECT_EQ(storedLength(), 1);
    inner = idm().runInTransaction([] { return saveLength(3); });
    EXPECT_TRUE(inner.ok()) << inner.msg;
    return ResultMsg{};
  });
  EXPECT_TRUE(r.ok()) << r.msg;
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\" FROM \"T_BasicData_1\""), "3");

  // A failed statement inside the transaction is not committed by a body
  // that answers success anyway.
  r = idm().runInTransaction([] {
    EXPECT_TRUE(saveLength(4).ok());
    std::list<DAO*> records;
    OrderBy noSuchColumn("CNoSuchColumn_1");
    const ResultMsg read = DAOFinder().findAll("BasicDataDAO", records, &noSuchColumn);
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.msg.find("CNoSuchColumn_1"), std::string::npos) << read.msg;
    return ResultMsg{};
  });
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.msg.find("CNoSuchColumn_1"), std::string::npos) << r.msg;
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\" FROM \"T_BasicData_1\""), "3");
  r = saveLength(5);
  EXPECT_TRUE(r.ok()) << r.msg;
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\" FROM \"T_BasicData_1\""), "5");
}

TEST_F(PostgresStore, TheFirstCallAfterARestartConnectsAgain) {
  PostgresServer server;
  const std::string db = server.createUniqueDatabase();
  ASSERT_TRUE(idm().open(server.uri(db).text()).ok());
  ASSERT_TRUE(saveLength(7).ok());

  ASSERT_TRUE(server.restart()) << server.lastError();
  EXPECT_EQ(storedLength(), 7);
  ASSERT_TRUE(server.restart()) << server.lastError();
  ResultMsg r = saveLength(8);
  EXPECT_TRUE(r.ok()) << r.msg;

  // While the server is down every call fails cleanly; then they work again.
  ASSERT_TRUE(server.stop()) << server.lastError();
  r = saveLength(9);
  EXPECT_EQ(r.code, ResultCode::kCannotOpen) << r.msg;
  EXPECT_EQ(r.msg.find(server.password()), std::string::npos);
  BasicDataDAO* found = nullptr;
  r = BasicDataDAO::FindAll(found);
  EXPECT_EQ(r.code, ResultCode::kCannotOpen) << r.msg;
  EXPECT_EQ(found, nullptr);
  ASSERT_TRUE(server.start()) << server.lastError();
  EXPECT_EQ(storedLength(), 8);
  r = saveLength(9);
  EXPECT_TRUE(r.ok()) << r.msg;
  EXPECT_EQ(server.psqlValue(db, "SELECT count(*) || ' ' || max(\"CLPP_1\") FROM \"T_BasicData_1\""), "1 9");
}

TEST_F(PostgresStore, ACommitWithoutAnAnswerIsAFailure) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  ASSERT_TRUE(idm().open(server.uri(db).text()).ok());
  ASSERT_TRUE(saveLength(1).ok());
  // The server process of whoever commits a change to the table ends during
  // the COMMIT, before answering it.
  PgClient owner(server.uri(db).text());
  ASSERT_EQ(owner.exec("CREATE FUNCTION end_me() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$;"
                       "CREATE CONSTRAINT TRIGGER end_at_commit AFTER UPDATE ON \"T_BasicData_1\" "
                       "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION end_me()"),
            "");
  ResultMsg r = saveLength(2);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.msg.find("commit"), std::string::npos) << r.msg;

  ASSERT_EQ(owner.exec("DROP TRIGGER end_at_commit ON \"T_BasicData_1\""), "");
  r = saveLength(3);
  EXPECT_TRUE(r.ok()) << r.msg;
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\" FROM \"T_BasicData_1\""), "3");
}

TEST_F(PostgresStore, ATlsOnlyServerIsReachedOverTls) {
  PostgresServer::Options options;
  options.tlsOnly = true;
  PostgresServer server(options);
  const std::string db = server.createUniqueDatabase();
  PostgresUri verified = server.uri(db);
  verified.parameters.clear();
  verified.with("sslmode", "verify-full").with("sslrootcert", server.caFile());
  ResultMsg r = idm().open(verified.text());
  ASSERT_TRUE(r.ok()) << r.msg;
  ASSERT_TRUE(saveLength(180.5).ok());
  EXPECT_EQ(storedLength(), 180.5);
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\" FROM \"T_BasicData_1\""), "180.5");
  closeDatabase();

  PostgresUri plain = server.uri(db);
  plain.parameters.clear();
  plain.with("sslmode", "disable");
  r = idm().open(plain.text());
  EXPECT_EQ(r.code, ResultCode::kNotAuthorised) << r.msg;
  EXPECT_EQ(r.msg.find(server.password()), std::string::npos) << r.msg;
}

}  // namespace
