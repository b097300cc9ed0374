// The basicdata program on a PostgreSQL server started by the test: --db
// URI and BASICDATA_DB=URI, over TLS to a server that accepts nothing else,
// and with the server down; psql reads what it wrote, and no password is
// ever printed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "tests/test_support/PgClient.h"
#include "tests/test_support/PostgresServer.h"
#include "tests/test_support/TempDir.h"
#include "tools/basicdata/tests/run_tool.h"

namespace {

using CorvantSpace::testing::runTool;
using CorvantSpace::testing::ToolRun;
using CorvantSpace::testing::describe;
using CorvantSpace::testing::PostgresServer;
using CorvantSpace::testing::PostgresUri;

// Runs the tool and checks that nothing it printed shows `secret`.
ToolRun run(const std::vector<std::string>& args, const std::string& secret,
            const std::vector<std::string>& environment = {}) {
  // Each run gets an empty working folder of its own, so a relative name such as ship.db finds
  // nothing left by an earlier run.
  CorvantSpace::testing::TempDir cwd;
  ToolRun result = runTool(args, cwd.path(), environment);
  // These checks are non-fatal because gtest's fatal ones cannot be used in a function that
  // returns a value. The secret must not be empty, since find would report an empty string at
  // position 0.
  EXPECT_EQ(result.out.find(secret), std::string::npos) << "the password was printed: " << describe(result);
  EXPECT_EQ(result.err.find(secret), std::string::npos) << "the password was printed: " << describe(result);
  return result;
}

// set, get and show --format json on `uri`, then psql's view of the row.
void setGetShow(PostgresServer& server, const std::string& database, const std::string& uri) {
  // A fatal assertion below ends this helper but not the test that called it, which carries on
  // with its next line. The database is expected to start without a record, as the row count at
  // the end must be 1.
  const std::string& secret = server.password();
  ToolRun set = run({"--db", uri, "set", "CLPP_1=180.5", "CMouldedBreadth_1=32.25", "CCalflag_8=8"}, secret);
  ASSERT_EQ(set.status, 0) << describe(set);
  ToolRun get = run({"--db", uri, "get", "CLPP_1"}, secret);
  ASSERT_EQ(get.status, 0) << describe(get);
  EXPECT_EQ(get.out, "180.5\n");
  ToolRun show = run({"show", "--format", "json", "--db", uri}, secret);
  ASSERT_EQ(show.status, 0) << describe(show);
  // With exceptions switched off, malformed JSON comes back as a discarded value. The next line
  // then fails with the printed text instead of the test ending in a parse error.
  const nlohmann::json record = nlohmann::json::parse(show.out, nullptr, false);
  ASSERT_TRUE(record.is_object()) << show.out;
  // Three members were set, yet show has to list the whole record. The fallback of -1 for CZf_49
  // tells a member that is present and zero from one that is absent.
  EXPECT_EQ(record.size(), 45u);
  EXPECT_EQ(record.value("CLPP_1", 0.0), 180.5);
  EXPECT_EQ(record.value("CMouldedBreadth_1", 0.0), 32.25);
  EXPECT_EQ(record.value("CCalflag_8", 0), 8);
  EXPECT_EQ(record.value("CZf_49", -1.0), 0.0);
  // count(*) OVER () puts the number of rows beside the values without grouping them, so one query
  // proves both the values and that there is a single row. The names are quoted because PostgreSQL
  // folds unquoted ones to lower case.
  EXPECT_EQ(server.psqlValue(database, "SELECT \"CLPP_1\", \"CMouldedBreadth_1\", \"CCalflag_8\", count(*) OVER () "
                                       "FROM \"T_BasicData_1\""),
            "180.5|32.25|8|1");
}

}  // namespace

TEST(BasicdataOnAServer, SetGetAndShowThroughAUri) {
  // The server is shared between tests, so the test works in a database of its own and finds no
  // rows of the others.
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase("tool");
  setGetShow(server, db, server.uri(db).text());

  // The URI from BASICDATA_DB works as --db does.
  ToolRun set = run({"set", "CLPP_1=99.25"}, server.password(), {"BASICDATA_DB=" + server.uri(db).text()});
  ASSERT_EQ(set.status, 0) << describe(set);
  // CCalflag_8 is still 8 from the first save: a set through the environment variable also leaves
  // the members it does not name alone.
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\", \"CCalflag_8\" FROM \"T_BasicData_1\""), "99.25|8");
}

TEST(BasicdataOnAServer, OverTlsToAServerThatAcceptsNothingElse) {
  PostgresServer::Options options;
  // This option holds for the whole server, hence one started for this test instead of the shared
  // one.
  options.tlsOnly = true;
  PostgresServer server(options);
  server.createDatabase("ship");
  PostgresUri uri = server.uri("ship");  // sslmode=require
  setGetShow(server, "ship", uri.text());

  PostgresUri plain = server.uri("ship");
  // The parameters are emptied first so that sslmode=require does not stand in the URI beside
  // sslmode=disable.
  plain.parameters.clear();
  plain.with("sslmode", "disable");
  ToolRun refused = run({"--db", plain.text(), "show"}, server.password());
  EXPECT_EQ(refused.status, 1) << describe(refused);
  // The reason has to reach the user, so that a connection refused for lacking TLS can be told
  // from a server that is down.
  EXPECT_NE(refused.err.find("no encryption"), std::string::npos) << describe(refused);
}

TEST(BasicdataOnAServer, ServerDownOrWrongPasswordExitsOneWithoutThePassword) {
  // The test stops and restarts this server, which would break other tests if it were the shared
  // one.
  PostgresServer server;
  server.createDatabase("ship");
  const std::string uri = server.uri("ship").text();
  // The value saved here serves twice: no command may print it while the server is down, and it
  // must still be there after the restart.
  ToolRun set = run({"--db", uri, "set", "CLPP_1=180.5"}, server.password());
  ASSERT_EQ(set.status, 0) << describe(set);
  ASSERT_TRUE(server.stop()) << server.lastError();

  // Reads and writes are both tried, since either kind must end with exit 1 and name the address
  // that did not answer.
  const std::vector<std::vector<std::string>> commands = {
      {"show"}, {"show", "--format", "json"}, {"get", "CLPP_1"}, {"set", "CLPP_1=1"}, {"export"}, {"delete"}};
  for (const auto& command : commands) {
    std::vector<std::string> args = {"--db", uri};
    args.insert(args.end(), command.begin(), command.end());
    ToolRun down = run(args, server.password());
    EXPECT_EQ(down.status, 1) << command[0] << ": " << describe(down);
    EXPECT_NE(down.err.find("127.0.0.1"), std::string::npos) << command[0] << ": " << describe(down);
    EXPECT_EQ(down.out.find("180.5"), std::string::npos) << describe(down);
  }
  // The same through BASICDATA_DB.
  ToolRun fromEnvironment = run({"show"}, server.password(), {"BASICDATA_DB=" + uri});
  EXPECT_EQ(fromEnvironment.status, 1) << describe(fromEnvironment);

  // The URI made before the stop is used again at the end, so the server has to come back on the
  // same port.
  ASSERT_TRUE(server.start()) << server.lastError();
  PostgresUri wrong = server.uri("ship");
  wrong.password = "Wr0ng-Secret-4711";
  // The secret looked for is the wrong password, because that is the one the tool was given this
  // time. A rejected password must stay out of the message just as a valid one does.
  ToolRun refused = run({"--db", wrong.text(), "show"}, "Wr0ng-Secret-4711");
  EXPECT_EQ(refused.status, 1) << describe(refused);
  EXPECT_NE(refused.err.find("password authentication failed"), std::string::npos) << describe(refused);
  ToolRun back = run({"--db", uri, "get", "CLPP_1"}, server.password());
  EXPECT_EQ(back.status, 0) << describe(back);
  EXPECT_EQ(back.out, "180.5\n");
}

// libpq's key/value strings and URIs with capitals in their scheme reach the
// server; targets that cannot be read name no piece of their password and
// leave no file behind.
TEST(BasicdataOnAServer, KeyValueStringsCapitalSchemesAndMalformedTargets) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase("targets");
  // The values stand unquoted, which libpq's syntax allows as long as they contain no spaces; a
  // space would end the value.
  const std::string keyValue = "host=" + server.host() + " port=" + std::to_string(server.port()) +
                               " dbname=" + db + " user=" + server.role() + " password=" + server.password();
  setGetShow(server, db, keyValue);
  std::string capital = server.uri(db).text();
  capital.replace(0, std::string("postgresql").size(), "PostgreSQL");
  ToolRun set = run({"--db", capital, "set", "CLPP_1=77.5"}, server.password());
  ASSERT_EQ(set.status, 0) << describe(set);
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\" FROM \"T_BasicData_1\""), "77.5");

  const std::string hostPort = server.host() + ":" + std::to_string(server.port());
  struct Case {
    std::string target;
    std::string secret;  // no piece of which may be printed
  };
  // Each target splits or hides its password in its own way. A slash ends the host part of a URI,
  // so sec/retXYZ falls into two pieces, and both are looked for. In p@ssQ7, a reader that stops
  // at the first @ takes ssQ7 for the start of the host. Others change the keyword's case, add an
  // encoded space to it, leave a quote open, or put a blank or a stray word in front.
  const std::vector<Case> cases = {
      {"postgresql://" + server.role() + ":sec/retXYZ@" + hostPort + "/" + db, "retXYZ"},
      {"postgresql://" + server.role() + ":sec/retXYZ@" + hostPort + "/" + db, "sec/"},
      {"postgresql://" + server.role() + ":p@ssQ7@" + hostPort + "/" + db, "ssQ7"},
      {"postgresql://" + server.role() + "@" + hostPort + "/" + db + "?PASSWORD=Upper7Secret", "Upper7Secret"},
      {"postgresql://" + server.role() + "@" + hostPort + "/" + db + "?password%20=Spaced7Secret", "Spaced7Secret"},
      {"host=" + server.host() + " password='unended Quote7Secret", "Quote7Secret"},
      {"host=" + server.host() + " PASSWORD=Caps7Secret", "Caps7Secret"},
      {" postgresql://" + server.role() + ":Lead7Secret@" + hostPort + "/" + db, "Lead7Secret"},
      {"ship host=db password=Loose7Secret", "Loose7Secret"},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& command : {std::vector<std::string>{"set", "CLPP_1=1"},
                                                    std::vector<std::string>{"show"}}) {
      SCOPED_TRACE(c.target + " " + command[0]);
      CorvantSpace::testing::TempDir cwd;
      std::vector<std::string> args = {"--db", c.target};
      args.insert(args.end(), command.begin(), command.end());
      // The tool is called directly here, not through run(), because the folder it worked in has
      // to be looked at afterwards.
      ToolRun refused = runTool(args, cwd.path());
      EXPECT_NE(refused.status, 0) << describe(refused);
      EXPECT_EQ(refused.out.find(c.secret), std::string::npos) << describe(refused);
      EXPECT_EQ(refused.err.find(c.secret), std::string::npos) << describe(refused);
      // A target that is not recognised as a server could be taken for a file name, and a set
      // would then create a database with the password in its name.
      EXPECT_TRUE(std::filesystem::is_empty(cwd.path())) << "a file was made: " << describe(refused);
    }
  }
  // The value is the one saved through the capital scheme, so none of the refused sets of CLPP_1=1
  // reached the row.
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\" FROM \"T_BasicData_1\""), "77.5");
}

// Another client holding the row locked (SELECT ... FOR UPDATE): a set waits
// for it as long as --timeout says, tries again until then, and succeeds
// when the lock goes within that time; past it, exit 1 with "Nothing was
// changed" and the row as it was.
TEST(BasicdataOnAServer, ARowLockIsWaitedForAsLongAsTimeoutSays) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase("rowlock");
  const std::string uri = server.uri(db).text();
  ASSERT_EQ(run({"--db", uri, "set", "CLPP_1=1"}, server.password()).status, 0);
  CorvantSpace::testing::PgClient holder(server.uri(db).text());
  // BEGIN leaves the transaction open after the call returns, so the row stays locked until the
  // ROLLBACK further down.
  ASSERT_EQ(holder.exec("BEGIN; SELECT * FROM \"T_BasicData_1\" FOR UPDATE"), "");
  const auto started = std::chrono::steady_clock::now();
  ToolRun refused = run({"--db", uri, "--timeout", "2.5", "set", "CLPP_1=2"}, server.password());
  // The time includes starting and ending the program. It is compared with a lower bound alone, so
  // a slow machine does not fail the test.
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(refused.status, 1) << describe(refused);
  EXPECT_NE(refused.err.find("Nothing was changed"), std::string::npos) << describe(refused);
  EXPECT_GE(waited, 2.5) << describe(refused);
  // A plain SELECT is not held up by a row lock in PostgreSQL, so the row can be read while the
  // holder still has it.
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\" FROM \"T_BasicData_1\""), "1");

  // Let go after 2 s: a set with 10 s to wait gets the row.
  std::thread release([&holder] {
    // Two seconds is well inside the ten that the next set may wait, so that set meets a held lock
    // first and gets the row with time to spare.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    holder.exec("ROLLBACK");
  });
  ASSERT_EQ(holder.exec("SELECT 1"), "");  // still in the transaction that holds the lock
  ToolRun waitedFor = run({"--db", uri, "--timeout", "10", "set", "CLPP_1=3"}, server.password());
  // The thread uses holder by reference and must have ended before either goes out of scope;
  // destroying a thread that is not joined would end the program.
  release.join();
  EXPECT_EQ(waitedFor.status, 0) << describe(waitedFor);
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\" FROM \"T_BasicData_1\""), "3");
}

// --project NAME picks a schema of the database; a project that does not
// exist is refused like a missing file, and --project on a file is bad input.
TEST(BasicdataOnAServer, ProjectPicksASchemaAndAMissingOneIsRefused) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase("projects");
  const std::string uri = server.uri(db).text();
  // The schema is made by psql and given to the tool's role, which needs the right to create its
  // table there.
  ASSERT_TRUE(server.psql(db, "CREATE SCHEMA ship_4711 AUTHORIZATION " + server.role()));
  ToolRun set = run({"--db", uri, "--project", "ship_4711", "set", "CLPP_1=120.5"}, server.password());
  ASSERT_EQ(set.status, 0) << describe(set);
  // Naming the schema in the query proves that the table went into ship_4711 and not into the
  // default schema.
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\" FROM ship_4711.\"T_BasicData_1\""), "120.5");
  ToolRun get = run({"--db", uri, "get", "CLPP_1", "--project", "ship_4711"}, server.password());
  EXPECT_EQ(get.status, 0) << describe(get);
  EXPECT_EQ(get.out, "120.5\n");
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"show"}, std::vector<std::string>{"set", "CLPP_1=1"}}) {
    // No schema of this name exists. The set matters as much as the show, since a mistyped project
    // must not come into being by being saved to; the count below confirms that.
    std::vector<std::string> args = {"--db", uri, "--project", "ship_4712"};
    args.insert(args.end(), command.begin(), command.end());
    ToolRun missing = run(args, server.password());
    EXPECT_EQ(missing.status, 1) << describe(missing);
    EXPECT_NE(missing.err.find("ship_4712"), std::string::npos) << describe(missing);
  }
  EXPECT_EQ(server.psqlValue(db, "SELECT count(*) FROM pg_namespace WHERE nspname = 'ship_4712'"), "0");
  // These three are bad input, so they exit 2, where a missing project exits 1: a project on a
  // file, a name with a capital and a space, and a URI that sets search_path itself. %3D is an
  // encoded equals sign, and the last is refused although both name the same schema.
  EXPECT_EQ(run({"--db", "ship.db", "--project", "ship_4711", "show"}, server.password()).status, 2);
  EXPECT_EQ(run({"--db", uri, "--project", "Ship 4711", "show"}, server.password()).status, 2);
  EXPECT_EQ(run({"--db", uri + "?options=-csearch_path%3Dship_4711", "--project", "ship_4711", "show"},
                server.password())
                .status,
            2);
}

// The team recipe end to end: an administrator runs team init (twice: the
// second run changes nothing) and team grant; bob's first save makes the
// table, owned by the group; alice changes it, carol reads it, a reader
// may read but not save, and a login let out again cannot.
TEST(BasicdataOnAServer, AThreeLoginTeamSharesOneProject) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase("team");
  const std::string admin = server.adminUri(db).text();
  // Roles belong to the whole PostgreSQL server and not to one database, so their names borrow the
  // unique part of the database name, from its first underscore on. With a database called
  // team_x7, the group would be ship_x7_team and a login alice_x7.
  const std::string suffix = db.substr(db.find('_'));
  const std::string group = "ship" + suffix + "_team";
  auto login = [&](const std::string& who) { return who + suffix; };
  for (const char* who : {"alice", "bob", "carol", "rita"}) {
    // The role name is not quoted here, so the suffix has to be lower case for the role to match
    // what login() returns.
    ASSERT_TRUE(server.psql(db, "CREATE ROLE " + login(who) + " LOGIN PASSWORD 'Team-Secret-1'"));
  }
  auto uriOf = [&](const std::string& who) {
    PostgresUri uri = server.uri(db);
    uri.user = login(who);
    uri.password = "Team-Secret-1";
    return uri.text();
  };
  const std::vector<std::string> project = {"--project", "ship_4711"};
  auto tool = [&](const std::string& uri, std::vector<std::string> words) {
    std::vector<std::string> args = {"--db", uri};
    args.insert(args.end(), project.begin(), project.end());
    args.insert(args.end(), words.begin(), words.end());
    // run() watches for the administrator's password and the two checks below for the logins'
    // password, so neither may appear whoever connects.
    ToolRun result = run(args, server.adminPassword());
    EXPECT_EQ(result.out.find("Team-Secret-1"), std::string::npos) << describe(result);
    EXPECT_EQ(result.err.find("Team-Secret-1"), std::string::npos) << describe(result);
    return result;
  };
  ToolRun first = tool(admin, {"team", "init", "--group", group});
  ASSERT_EQ(first.status, 0) << describe(first);
  // The tool prints the SQL it runs. The schema must belong to the group, not to the administrator
  // who ran the command.
  EXPECT_NE(first.out.find("CREATE SCHEMA IF NOT EXISTS \"ship_4711\" AUTHORIZATION \"" + group + "\""),
            std::string::npos)
      << describe(first);
  ToolRun again = tool(admin, {"team", "init", "--group", group});
  ASSERT_EQ(again.status, 0) << describe(again);
  // The second run finds the group in place and must not try to create it again.
  EXPECT_EQ(again.out.find("CREATE ROLE"), std::string::npos) << describe(again);
  for (const char* who : {"alice", "bob", "carol"}) {
    ToolRun granted = tool(admin, {"team", "grant", login(who)});
    ASSERT_EQ(granted.status, 0) << describe(granted);
  }
  ASSERT_EQ(tool(admin, {"team", "grant", login("rita"), "--read-only"}).status, 0);

  ToolRun bob = tool(uriOf("bob"), {"set", "CLPP_1=180.5"});
  ASSERT_EQ(bob.status, 0) << describe(bob);
  // PostgreSQL gives a new table to the role that creates it, which would be bob. Ownership by the
  // group is what the test demands, so that the project does not hang on the login that happened
  // to save first.
  EXPECT_EQ(server.psqlValue(db, "SELECT tableowner FROM pg_tables WHERE schemaname = 'ship_4711'"), group);
  ToolRun alice = tool(uriOf("alice"), {"set", "CMouldedBreadth_1=32.25"});
  ASSERT_EQ(alice.status, 0) << describe(alice);
  ToolRun carol = tool(uriOf("carol"), {"get", "CLPP_1", "CMouldedBreadth_1"});
  ASSERT_EQ(carol.status, 0) << describe(carol);
  // With two names asked for, each value comes with its name, whereas a single name gives the bare
  // value.
  EXPECT_EQ(carol.out, "CLPP_1=180.5\nCMouldedBreadth_1=32.25\n");
  ToolRun reader = tool(uriOf("rita"), {"get", "CLPP_1"});
  EXPECT_EQ(reader.status, 0) << describe(reader);
  ToolRun readerSaves = tool(uriOf("rita"), {"set", "CLPP_1=1"});
  EXPECT_EQ(readerSaves.status, 1) << describe(readerSaves);

  ASSERT_EQ(tool(admin, {"team", "revoke", login("carol")}).status, 0);
  ToolRun outside = tool(uriOf("carol"), {"set", "CLPP_1=2"});
  EXPECT_EQ(outside.status, 1) << describe(outside);
  // The row still holds what bob and alice saved, so neither the reader's 1 nor carol's 2 got in,
  // and no second row was added.
  EXPECT_EQ(server.psqlValue(db, "SELECT \"CLPP_1\", \"CMouldedBreadth_1\", count(*) OVER () FROM ship_4711.\"T_BasicData_1\""),
            "180.5|32.25|1");
}

// projects on a database of 200 schemas: every one listed with its owner,
// those with a record with Lpp, B and T; create and drop.
TEST(BasicdataOnAServer, ProjectsListsTwoHundredSchemasAndCreatesAndDrops) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase("many");
  const std::string uri = server.uri(db).text();
  std::string sql;
  // The names run from p1000 to p1199, so they share the prefix p1 that the count below relies on.
  for (int i = 0; i < 200; ++i) sql += "CREATE SCHEMA p" + std::to_string(1000 + i) + " AUTHORIZATION " + server.role() + ";";
  ASSERT_TRUE(server.psql(db, sql));
  // The first, one in the middle and the last get a record, with Lpp 100, 157 and 299; the other
  // 197 stay without a table.
  for (int i : {0, 57, 199}) {
    ToolRun set = run({"--db", uri, "--project", "p" + std::to_string(1000 + i), "set",
                       "CLPP_1=" + std::to_string(100 + i), "CMouldedBreadth_1=20.5", "CDesignDraught_1=7.25"},
                      server.password());
    ASSERT_EQ(set.status, 0) << describe(set);
  }
  ToolRun list = run({"--db", uri, "projects"}, server.password());
  ASSERT_EQ(list.status, 0) << describe(list);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = list.out.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(list.out.substr(at, end - at));
  }
  int listed = 0;
  // rfind with position 0 is a test for the beginning of the line, so a schema such as public is
  // not counted.
  for (const std::string& line : lines) listed += line.rfind("p1", 0) == 0 ? 1 : 0;
  EXPECT_EQ(listed, 200) << list.out.substr(0, 400);
  // For i = 57 the project is p1057 and its Lpp 100 + 57 = 157. A project without a record, such
  // as p1001, is still listed, with dashes in place of values and its owner last.
  EXPECT_NE(list.out.find("p1057\t157\t20.5\t7.25\t"), std::string::npos) << list.out.substr(0, 400);
  EXPECT_NE(list.out.find("p1001\t-\t-\t-\t-\t" + server.role() + "\n"), std::string::npos);

  ASSERT_EQ(run({"--db", uri, "projects", "create", "ship_new"}, server.password()).status, 0);
  EXPECT_EQ(run({"--db", uri, "projects", "create", "ship_new"}, server.password()).status, 1);
  // This refusal must leave the schema standing, or the confirmed drop on the next line would have
  // nothing to remove and fail.
  EXPECT_EQ(run({"--db", uri, "projects", "drop", "ship_new"}, server.password()).status, 2);  // no --yes
  ASSERT_EQ(run({"--db", uri, "projects", "drop", "ship_new", "--yes"}, server.password()).status, 0);
  EXPECT_EQ(run({"--db", uri, "projects", "drop", "ship_new", "--yes"}, server.password()).status, 1);
  EXPECT_EQ(server.psqlValue(db, "SELECT count(*) FROM pg_namespace WHERE nspname = 'ship_new'"), "0");
  EXPECT_EQ(run({"--db", "ship.db", "projects"}, server.password()).status, 2);
}

TEST(BasicdataOnAServer, DiffComparesAProjectOnTheServerWithAFile) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase("diff");
  const std::string uri = server.uri(db).text();
  ASSERT_EQ(run({"--db", uri, "set", "CLPP_1=180.5", "CMouldedBreadth_1=32.25"}, server.password()).status, 0);
  CorvantSpace::testing::TempDir dir;
  // The path has to be one that holds from anywhere, because run() starts the diff in a fresh
  // folder and not in dir.
  const std::string file = dir.file("current.db");
  ASSERT_EQ(runTool({"--db", file, "set", "CLPP_1=180.5", "CMouldedBreadth_1=32.26"}, dir.path()).status, 0);
  const ToolRun diff = run({"diff", uri, file}, server.password());
  EXPECT_EQ(diff.status, 1) << describe(diff);
  EXPECT_NE(diff.out.find("--- postgresql://"), std::string::npos) << diff.out;
  // The server's value is the first side, so the change is 32.26 - 32.25 = +0.01. The leading line
  // feed ties the match to the start of a line.
  EXPECT_NE(diff.out.find("\n  CMouldedBreadth_1                B         32.25 m -> 32.26 m (+0.01 m)\n"),
            std::string::npos)
      << diff.out;
  // Lpp is 180.5 on both sides, and a member that is equal must not be listed.
  EXPECT_EQ(diff.out.find("CLPP_1"), std::string::npos) << diff.out;
  EXPECT_EQ(run({"diff", uri, uri}, server.password()).status, 0);
}
