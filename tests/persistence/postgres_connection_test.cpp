// What only the PostgreSQL store does, against real servers started by the
// test: the table as psql sees it, TLS, a schema per project, the lock
// timeout, the server stopped and started under a running client, a
// promoted standby reached through a multi-host URI, and the codes and
// messages of failures to connect, none of which shows a password.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "framework/ResultCodes.h"
#include "tests/test_support/PgClient.h"
#include "tests/test_support/PostgresServer.h"
#include "tests/test_support/stamped_record.h"
#include "tests/test_support/test_helpers.h"

using namespace CorvantSpace;
using CorvantSpace::testing::PgClient;
using CorvantSpace::testing::PostgresServer;
using CorvantSpace::testing::PostgresUri;
using CorvantSpace::testing::stampOf;
using CorvantSpace::testing::stampValues;
using CorvantSpace::testing::closeDatabase;
using CorvantSpace::testing::idm;

namespace {

// Each call saves a new object, so no id is carried over from the save before. The tests below
// still expect one row after several calls, holding the last stamp.
ResultMsg saveStamp(int stamp) {
  BasicDataDAO d;
  stampValues(d, stamp);
  return d.save(0);
}

// The stamp of the row FindAll gives; -1 torn, -2 none, -3 failed.
int storedStamp() {
  BasicDataDAO* found = nullptr;
  ResultMsg r = BasicDataDAO::FindAll(found);
  // Takes ownership before the result is looked at, so the object is freed on each way out.
  std::unique_ptr<BasicDataDAO> owned(found);
  // Tested before the pointer, so a failed read gives -3 and is not taken for an empty table, -2.
  if (!r.ok()) return -3;
  return found ? stampOf(*found) : -2;
}

class PostgresStore : public ::testing::Test {
 protected:
  void TearDown() override { closeDatabase(); }
};

}  // namespace

TEST_F(PostgresStore, PsqlSeesTheTableAndTheValueTexts) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  ResultMsg opened = idm().open(server.uri(db).text());
  ASSERT_TRUE(opened.ok()) << opened.msg;
  BasicDataDAO ship;
  ship.CLPP_1 = 1.0 / 3.0;
  ship.CMouldedBreadth_1 = 32.25;
  ship.CCalflag_8 = 8;
  ResultMsg saved = ship.save(0);
  ASSERT_TRUE(saved.ok()) << saved.msg;

  // The database is new, so the table name alone picks out the right columns without a schema
  // condition.
  EXPECT_EQ(server.psqlValue(db, "SELECT count(*) FROM information_schema.columns WHERE table_name = 'T_BasicData_1'"),
            "45");
  EXPECT_EQ(server.psqlValue(db, "SELECT data_type FROM information_schema.columns "
                                 "WHERE table_name = 'T_BasicData_1' AND column_name = 'CCalflag_8'"),
            "integer");
  EXPECT_EQ(server.psqlValue(db, "SELECT data_type FROM information_schema.columns "
                                 "WHERE table_name = 'T_BasicData_1' AND column_name = 'CLPP_1'"),
            "double precision");
  // The expected text holds 1/3 at 15 decimals, while 32.25 and 8 come back exactly. The bars are
  // psql's column separators.
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\", \"CMouldedBreadth_1\", \"CCalflag_8\" FROM \"T_BasicData_1\""),
            "0.333333333333333|32.25|8");
  // The table belongs to the role that saved, in the database's schema.
  EXPECT_EQ(server.psqlValue(db, "SELECT tableowner || ' ' || schemaname FROM pg_tables "
                                 "WHERE tablename = 'T_BasicData_1'"),
            server.role() + " public");
}

TEST_F(PostgresStore, OverTlsWithTheCertificateChecked) {
  PostgresServer::Options options;
  options.tlsOnly = true;
  PostgresServer server(options);
  server.createDatabase("ship");
  PostgresUri uri = server.uri("ship");
  uri.parameters.clear();
  uri.with("sslmode", "verify-full").with("sslrootcert", server.caFile());
  ResultMsg opened = idm().open(uri.text());
  ASSERT_TRUE(opened.ok()) << opened.msg;
  ASSERT_TRUE(saveStamp(5).ok());
  EXPECT_EQ(storedStamp(), 5);
  EXPECT_EQ(server.psqlValue("ship", "SELECT count(*) FROM pg_stat_ssl s JOIN pg_stat_activity a USING (pid) "
                                     "WHERE a.usename = '" + server.role() + "' AND s.ssl"),
            "1");
  closeDatabase();

  // The same server without TLS: refused, and said so.
  PostgresUri plain = server.uri("ship");
  plain.parameters.clear();
  plain.with("sslmode", "disable");
  ResultMsg refused = idm().open(plain.text());
  EXPECT_NE(refused.code, 0);
  EXPECT_NE(refused.msg.find("no encryption"), std::string::npos) << refused.msg;
  EXPECT_EQ(refused.msg.find(server.password()), std::string::npos) << refused.msg;
}

TEST_F(PostgresStore, ASchemaPerProjectKeepsProjectsApart) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  PgClient admin(server.uri(db).text());
  ASSERT_EQ(admin.exec("CREATE SCHEMA project_a; CREATE SCHEMA project_b"), "");
  for (const char* schema : {"project_a", "project_b"}) {
    ResultMsg opened = idm().open(server.uri(db).with("options", std::string("-csearch_path=") + schema).text());
    ASSERT_TRUE(opened.ok()) << opened.msg;
    ASSERT_TRUE(saveStamp(schema[8] == 'a' ? 1 : 2).ok());
    ASSERT_TRUE(saveStamp(schema[8] == 'a' ? 11 : 12).ok());
    closeDatabase();
  }
  EXPECT_EQ(admin.scalar("SELECT count(*) FROM project_a.\"T_BasicData_1\""), "1");
  EXPECT_EQ(admin.scalar("SELECT \"CBilgeKeel_1\" FROM project_a.\"T_BasicData_1\""), "1104");
  EXPECT_EQ(admin.scalar("SELECT \"CBilgeKeel_1\" FROM project_b.\"T_BasicData_1\""), "1204");
  EXPECT_EQ(admin.scalar("SELECT to_regclass('public.\"T_BasicData_1\"') IS NULL"), "t");
  ASSERT_TRUE(idm().open(server.uri(db).with("options", "-csearch_path=project_a").text()).ok());
  EXPECT_EQ(storedStamp(), 11);
  closeDatabase();

  // A search path naming a schema that does not exist: the first save says so.
  ResultMsg opened = idm().open(server.uri(db).with("options", "-csearch_path=no_such_project").text());
  if (opened.ok()) {
    ResultMsg saved = saveStamp(3);
    EXPECT_NE(saved.code, 0);
    EXPECT_FALSE(saved.msg.empty());
  }
}

TEST_F(PostgresStore, TheBusyTimeoutIsTheLockTimeout) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  ASSERT_TRUE(idm().open(server.uri(db).text()).ok());
  ASSERT_TRUE(saveStamp(1).ok());
  PgClient other(server.uri(db).text());
  // The transaction is left open so that the lock stays held. ACCESS EXCLUSIVE conflicts with
  // every other table lock, so the save has to wait.
  ASSERT_EQ(other.exec("BEGIN; LOCK TABLE \"T_BasicData_1\" IN ACCESS EXCLUSIVE MODE"), "");
  // The lock is released further down on this same thread, so a save that waited without limit
  // would never let the test get there. After 300 ms it must give up with kBusy.
  idm().setBusyTimeout(300);
  ResultMsg saved = saveStamp(2);
  EXPECT_EQ(saved.code, ResultCode::kBusy) << saved.msg;
  EXPECT_FALSE(saved.msg.empty());
  ASSERT_EQ(other.exec("ROLLBACK"), "");
  // Gives the later saves a longer wait again, and shows that the timeout can be changed while the
  // store is open.
  idm().setBusyTimeout(10000);
  ResultMsg again = saveStamp(3);
  EXPECT_TRUE(again.ok()) << again.msg;
  EXPECT_EQ(storedStamp(), 3);
}

TEST_F(PostgresStore, TheServerStoppedAndStartedUnderARunningClient) {
  PostgresServer server;
  server.createDatabase("ship");
  const std::string uri = server.uri("ship").text();
  ASSERT_TRUE(idm().open(uri).ok());
  ASSERT_TRUE(saveStamp(1).ok());

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Rounds 0 and 2 use a fast stop, which shuts down in order. Round 1 uses an immediate one,
    // which leaves crash recovery to the next start.
    ASSERT_TRUE(server.stop(round == 1 ? "immediate" : "fast")) << server.lastError();
    // Every call fails cleanly: a code, a message naming the server, no
    // password, and the out-value untouched.
    BasicDataDAO sentinel;
    // Points at a real object, so a failing find that wrote null or a new row would both show in
    // the comparison below.
    BasicDataDAO* untouched = &sentinel;
    const std::vector<ResultMsg> failures = {saveStamp(100 + round), BasicDataDAO::FindAll(untouched),
                                             BasicDataDAO::FindByID(1, untouched)};
    for (const ResultMsg& r : failures) {
      EXPECT_EQ(r.code, ResultCode::kCannotOpen) << r.msg;
      EXPECT_NE(r.msg.find("127.0.0.1"), std::string::npos) << r.msg;
      EXPECT_EQ(r.msg.find(server.password()), std::string::npos) << r.msg;
    }
    EXPECT_EQ(untouched, &sentinel);
    // Losing the server does not close the store. It stays open so that a later call can connect
    // again without a new open.
    EXPECT_TRUE(idm().isOpen());

    ASSERT_TRUE(server.start()) << server.lastError();
    // The first call after the restart connects again and goes on.
    ResultMsg saved = saveStamp(2 + round);
    EXPECT_TRUE(saved.ok()) << saved.msg;
    // The failed saves used stamps 100 to 102, which must not turn up later. The rounds leave 2, 3
    // and 4 in turn.
    EXPECT_EQ(storedStamp(), 2 + round);
  }
  EXPECT_EQ(PgClient(uri).scalar("SELECT count(*) FROM \"T_BasicData_1\""), "1");

  // A restart between two calls is not seen at all.
  ASSERT_TRUE(server.restart()) << server.lastError();
  // No call ran while the server was down, so this read itself meets the dead connection and must
  // still succeed. In the loop a failed call had met it first. The 4 is the stamp of round 2.
  EXPECT_EQ(storedStamp(), 4);
  ResultMsg saved = saveStamp(9);
  EXPECT_TRUE(saved.ok()) << saved.msg;
}

TEST_F(PostgresStore, SavesGoOnOnAPromotedStandby) {
  PostgresServer primary;
  primary.createDatabase("ship");
  std::unique_ptr<PostgresServer> standby = primary.startStandby();
  PostgresUri both = primary.uri("ship");
  both.hosts.push_back({standby->host(), standby->port()});
  // With read-write, libpq passes over a host that only allows reading and tries the next, so the
  // same URI leads to the primary now and to the promoted standby later. The timeout of 5 seconds
  // applies to each host.
  both.with("target_session_attrs", "read-write").with("connect_timeout", "5");
  ResultMsg opened = idm().open(both.text());
  ASSERT_TRUE(opened.ok()) << opened.msg;
  ASSERT_TRUE(saveStamp(1).ok());
  ASSERT_TRUE(saveStamp(2).ok());

  // The standby is read-only while it follows: a store opened on it alone
  // reads the row and cannot write.
  {
    PgClient follower(standby->uri("ship").text());
    ASSERT_TRUE(follower.connected()) << follower.connectError();
    // The standby replays changes some time after the primary commits them, so this polls up to
    // 100 times, 50 ms apart, about 5 seconds. Until the table arrives the query gives an error
    // text, which also counts as not yet.
    for (int i = 0; i < 100 && follower.scalar("SELECT count(*) FROM \"T_BasicData_1\"") != "1"; ++i) {
      ::usleep(50000);
    }
    EXPECT_EQ(follower.scalar("SELECT \"CBilgeKeel_1\" FROM \"T_BasicData_1\""), "204");
  }

  // The primary goes down before the promotion, so there are never two writable servers behind the
  // URI.
  ASSERT_TRUE(primary.stop()) << primary.lastError();
  ASSERT_TRUE(standby->promote()) << standby->lastError();
  // The next call finds its connection gone, connects again through the
  // URI's hosts, reaches the new primary and goes on.
  ResultMsg saved = saveStamp(3);
  ASSERT_TRUE(saved.ok()) << saved.msg;
  ASSERT_TRUE(saveStamp(4).ok());
  EXPECT_EQ(storedStamp(), 4);
  PgClient promoted(standby->uri("ship").text());
  // One row with 404, which is stamp 4, shows that the saves replaced the replicated row and did
  // not add a second.
  EXPECT_EQ(promoted.scalar("SELECT count(*) FROM \"T_BasicData_1\""), "1");
  EXPECT_EQ(promoted.scalar("SELECT \"CBilgeKeel_1\" FROM \"T_BasicData_1\""), "404");
}

TEST_F(PostgresStore, FailuresToConnectGiveTheirCodeAndNoPassword) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  PostgresUri wrongPassword = server.uri(db);
  wrongPassword.password = "Wr0ng-Secret-4711";
  PostgresUri unknownDatabase = server.uri("no_such_database");
  PostgresUri closedPort = server.uri(db);
  {
    PostgresServer stopped;  // a port that was just in use and now is closed
    closedPort.hosts[0].port = stopped.port();
  }
  PostgresUri passwordParameter = server.uri(db);
  // The URI would otherwise carry the right password as well, and the case is meant to test the
  // parameter alone.
  passwordParameter.password.clear();
  passwordParameter.with("password", "Wr0ng-Secret-4711");
  struct Case {
    const char* what;
    PostgresUri uri;
    std::int32_t code;
    const char* says;
  };
  const Case cases[] = {
      {"a wrong password", wrongPassword, ResultCode::kNotAuthorised, "password authentication failed"},
      {"a wrong password as a parameter", passwordParameter, ResultCode::kNotAuthorised,
       "password authentication failed"},
      {"an unknown database", unknownDatabase, ResultCode::kCannotOpen, "no_such_database"},
      {"a closed port", closedPort, ResultCode::kCannotOpen, "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = c.uri.text();
    ResultMsg r = idm().open(text);
    EXPECT_EQ(r.code, c.code) << r.msg;
    EXPECT_NE(r.msg.find(c.says), std::string::npos) << r.msg;
    EXPECT_NE(r.msg.find("127.0.0.1"), std::string::npos) << r.msg;
    // Both passwords are searched for, because the unknown database and the closed port are tried
    // with the server's real one.
    for (const std::string& secret : {server.password(), std::string("Wr0ng-Secret-4711")}) {
      EXPECT_EQ(r.msg.find(secret), std::string::npos) << r.msg;
    }
    EXPECT_FALSE(idm().isOpen());
    // A failed open must not leave its target behind as the current path.
    EXPECT_EQ(idm().path(), "");
    // No store is open afterwards: the calls say so.
    EXPECT_EQ(saveStamp(1).code, ResultCode::kMisuse);
  }

  // path() of an open store masks its password, whichever way it was given.
  ASSERT_TRUE(idm().open(server.uri(db).text()).ok());
  EXPECT_EQ(idm().path().find(server.password()), std::string::npos) << idm().path();
  EXPECT_NE(idm().path().find("127.0.0.1:" + std::to_string(server.port())), std::string::npos) << idm().path();
  EXPECT_NE(idm().path().find("***"), std::string::npos) << idm().path();
  PostgresUri asParameter = server.uri(db);
  asParameter.password.clear();
  asParameter.with("password", server.password());
  // Opens over a store that is still open, so the new URI has to replace the old one. This time
  // the password stands in the query part, where masking the user part alone would miss it.
  ASSERT_TRUE(idm().open(asParameter.text()).ok());
  EXPECT_EQ(idm().path().find(server.password()), std::string::npos) << idm().path();
}

TEST_F(PostgresStore, ATableOfTheWrongShapeGivesItsCodeAndSaysWhy) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  PgClient other(server.uri(db).text());
  // The table has only three columns, and CLPP_1 is text with a check where the framework makes a
  // double precision column.
  ASSERT_EQ(other.exec("CREATE TABLE \"T_BasicData_1\" (\"id\" integer PRIMARY KEY, \"CLPP_1\" text NOT NULL "
                       "CHECK (\"CLPP_1\" <> ''), \"CZf_49\" double precision)"),
            "");
  ASSERT_EQ(other.exec("INSERT INTO \"T_BasicData_1\" VALUES (1, '7.5', 2)"), "");
  // The open succeeds although the table does not fit. The mismatch is reported by the save.
  ASSERT_TRUE(idm().open(server.uri(db).text()).ok());
  ResultMsg saved = saveStamp(1);
  EXPECT_EQ(saved.code, ResultCode::kError) << saved.msg;
  EXPECT_NE(saved.msg.find("T_BasicData_1"), std::string::npos) << saved.msg;
  EXPECT_NE(saved.msg.find("CAWL_49"), std::string::npos) << "the message does not name the missing column: "
                                                          << saved.msg;
  EXPECT_EQ(saved.msg.find(server.password()), std::string::npos) << saved.msg;
  // The other client's row must be exactly as it was: the refused save may neither replace nor
  // remove it.
  EXPECT_EQ(other.scalar("SELECT \"CLPP_1\" || ' ' || \"CZf_49\" FROM \"T_BasicData_1\""), "7.5 2");
}

TEST_F(PostgresStore, ARoleThatMayOnlyReadFindsButCannotSave) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  ASSERT_TRUE(idm().open(server.uri(db).text()).ok());
  ASSERT_TRUE(saveStamp(6).ok());
  closeDatabase();
  std::string output;
  ASSERT_TRUE(server.psql(db, "CREATE ROLE reviewer_" + db + " LOGIN PASSWORD 'Rev1ew-Secret'", &output)) << output;
  ASSERT_TRUE(server.psql(db, "GRANT SELECT ON \"T_BasicData_1\" TO reviewer_" + db, &output)) << output;

  PostgresUri reviewer = server.uri(db);
  reviewer.user = "reviewer_" + db;
  reviewer.password = "Rev1ew-Secret";
  ASSERT_TRUE(idm().open(reviewer.text()).ok());
  EXPECT_EQ(storedStamp(), 6);
  ResultMsg saved = saveStamp(7);
  EXPECT_EQ(saved.code, ResultCode::kNotAuthorised) << saved.msg;
  EXPECT_NE(saved.msg.find("permission denied"), std::string::npos) << saved.msg;
  EXPECT_EQ(saved.msg.find("Rev1ew-Secret"), std::string::npos) << saved.msg;
  EXPECT_EQ(storedStamp(), 6);
}

// Savers keep saving while the server goes down and comes back: every call
// either succeeds or fails cleanly (code 14, the server named, no
// password), saves succeed again once the server is back, and the table
// holds one whole row.
TEST_F(PostgresStore, TheServerStoppedAndStartedUnderSavingThreads) {
  PostgresServer server;
  server.createDatabase("ship");
  ASSERT_TRUE(idm().open(server.uri("ship").text()).ok());
  ASSERT_TRUE(saveStamp(1).ok());

  std::atomic<bool> stop{false};
  std::atomic<int> saved{0}, failed{0}, unclean{0};
  std::mutex mutex;
  std::string firstUnclean;
  std::vector<std::thread> savers;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop variable changes while the threads run; the rest is
    // shared by reference and outlives them, since they are joined below.
    savers.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) {
        // Each thread has its own range of stamps: thread 0 counts from 2, thread 1 from 100002,
        // thread 3 from 300002. All are positive, so none can be mistaken for storedStamp's
        // negative answers.
        ResultMsg r = saveStamp(2 + t * 100000 + i);
        if (r.ok()) {
          ++saved;
          continue;
        }
        ++failed;
        const bool clean = r.code == ResultCode::kCannotOpen &&
                           r.msg.find("127.0.0.1") != std::string::npos &&
                           r.msg.find(server.password()) == std::string::npos;
        if (!clean) {
          ++unclean;
          // The counters are atomic, but the string is not, so the lock keeps two threads from
          // writing it at once. Only the first bad message is kept.
          std::lock_guard<std::mutex> lock(mutex);
          if (firstUnclean.empty()) firstUnclean = std::to_string(r.code) + " " + r.msg;
        }
        // Reached only after a failure; it keeps the threads from spinning while the server is
        // down.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  auto savedBy = [&](int atLeast) {
    // Gives up after 400 waits of 10 ms, about 4 seconds, so a store that never recovers fails the
    // test and does not hang it. The number returned may therefore be below the one asked for, and
    // is checked later.
    for (int i = 0; i < 400 && saved < atLeast; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return saved.load();
  };
  const int beforeStop = savedBy(20);
  const bool stopped = server.stop("fast");
  // Once pg_ctl has returned, the server is gone: a save counted after this
  // returned before it (at most one per thread).
  const int down = saved.load();
  // Leaves the savers time to run into the stopped server, so that failures are counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int whileDown = saved.load();
  const bool started = server.start();
  const int afterStart = saved.load();
  // Counts on from the value read after the start, so saves made before or during the outage
  // cannot pass for recovery.
  const int atEnd = savedBy(afterStart + 20);
  stop = true;
  // The threads are joined before the first ASSERT. A failing ASSERT returns from the test, and
  // destroying a thread that is still joinable ends the whole program. After the join,
  // firstUnclean can be read without the lock.
  for (auto& thread : savers) thread.join();

  ASSERT_TRUE(stopped) << server.lastError();
  ASSERT_TRUE(started) << server.lastError();
  EXPECT_GE(beforeStop, 20);
  EXPECT_GT(failed.load(), 0) << "no call noticed the server was gone";
  EXPECT_EQ(unclean.load(), 0) << firstUnclean;
  EXPECT_GE(atEnd, afterStart + 20) << "saves did not go on after the server came back";
  // The allowance of 4 is one save for each of the four threads, finished before the stop but
  // counted after it.
  EXPECT_LE(whileDown - down, 4) << "saves succeeded while the server was down";
  EXPECT_EQ(PgClient(server.uri("ship").text()).scalar("SELECT count(*) FROM \"T_BasicData_1\""), "1");
  EXPECT_GT(storedStamp(), 0) << "the row left is torn or missing";
  std::printf("saves under a server restart: %d succeeded, %d failed cleanly\n", saved.load(), failed.load());
}
