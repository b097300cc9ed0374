// basicdata on a PostgreSQL database, as a user runs it: a child process
// with --db URI against a throwaway server (tests/test_support), plain and
// over TLS; psql reads what it wrote, and no output shows the password.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/test_support/PostgresServer.h"
#include "tests/test_support/PostgresUri.h"
#include "tests/test_support/TempDir.h"
#include "tools/basicdata/tests/run_tool.h"

namespace {

namespace fs = std::filesystem;
using CorvantSpace::testing::runTool;
using CorvantSpace::testing::ToolRun;
using CorvantSpace::testing::describe;
using CorvantSpace::testing::TempDir;

// Both passes of the loop use the same two databases. The delete near the end of a pass empties
// the source, so the second sslmode starts without a stored row there; the copy keeps its row, so
// the second import meets a database already written to.
TEST(BasicdataServer, EveryCommandWorksOnAPostgresqlDatabaseAndNoOutputShowsThePassword) {
  using CorvantSpace::testing::PostgresServer;
  PostgresServer& server = PostgresServer::shared();
  TempDir dir;
  const std::string from = server.createUniqueDatabase("tool");
  const std::string into = server.createUniqueDatabase("tool");
  // Plain, and over TLS.
  for (const std::string sslmode : {"prefer", "require"}) {
    SCOPED_TRACE(sslmode);
    const std::string uri = server.uri(from).with("sslmode", sslmode).text();
    const std::string copyUri = server.uri(into).with("sslmode", sslmode).text();
    std::vector<ToolRun> runs;
    // Puts --db in front of its own copy of the arguments and records each run for the password
    // search at the end of the pass. The plain auto return type hands back a copy, so a result
    // stays valid when a later push_back moves the vector's elements.
    auto tool = [&](const std::string& database, std::vector<std::string> args) {
      args.insert(args.begin(), {"--db", database});
      runs.push_back(runTool(args, dir.path()));
      return runs.back();
    };
    // Fifteen significant digits are the most a double is sure to give back unchanged, so the
    // first value must return digit for digit.
    EXPECT_EQ(tool(uri, {"set", "CLPP_1=0.333333333333333", "CMouldedBreadth_1=32.25", "CCalflag_8=8"}).status, 0);
    // The window count adds the table's row total to the row itself: the final 1 shows that set
    // stored a single row.
    EXPECT_EQ(server.psqlValue(from, "SELECT \"CLPP_1\", \"CMouldedBreadth_1\", \"CCalflag_8\", count(*) OVER () FROM \"T_BasicData_1\""),
              "0.333333333333333|32.25|8|1");
    EXPECT_EQ(tool(uri, {"get", "CLPP_1", "CCalflag_8"}).out, "CLPP_1=0.333333333333333\nCCalflag_8=8\n");
    const ToolRun json = tool(uri, {"show", "--format", "json"});
    // Stops the test here on failure, because parse would throw on output that is not JSON.
    ASSERT_EQ(json.status, 0) << describe(json);
    EXPECT_EQ(nlohmann::json::parse(json.out).at("CMouldedBreadth_1"), 32.25);
    // The URI comes from the environment instead of --db, so this run bypasses the lambda and is
    // recorded by hand below. With one name, get prints the bare value; with two it printed
    // name=value lines.
    const ToolRun fromEnvironment = runTool({"get", "CMouldedBreadth_1"}, dir.path(), {"BASICDATA_DB=" + uri});
    EXPECT_EQ(fromEnvironment.out, "32.25\n") << describe(fromEnvironment);
    runs.push_back(fromEnvironment);

    // A project copied from one database to another through a CSV file.
    EXPECT_EQ(tool(uri, {"export", "-o", "ship.csv"}).status, 0);
    EXPECT_EQ(tool(copyUri, {"import", "ship.csv"}).status, 0);
    EXPECT_EQ(tool(copyUri, {"show", "--format", "csv"}).out, tool(uri, {"show", "--format", "csv"}).out);

    EXPECT_EQ(tool(uri, {"delete"}).status, 0);
    const ToolRun empty = tool(uri, {"show"});
    EXPECT_EQ(empty.status, 0) << describe(empty);
    // This message quotes the database's URI, so the search below also covers a URI the tool
    // prints on success.
    EXPECT_NE(empty.out.find("no basic data stored in postgresql://"), std::string::npos) << describe(empty);
    EXPECT_EQ(tool(uri, {"get", "CLPP_1"}).status, 1);
    for (const ToolRun& run : runs) {
      EXPECT_EQ(run.out.find(server.password()), std::string::npos) << describe(run);
      EXPECT_EQ(run.err.find(server.password()), std::string::npos) << describe(run);
    }
  }
  // A wrong password: exit 1, a message, and neither password shown.
  CorvantSpace::testing::PostgresUri wrong = server.uri(from);
  // Shares only its first four characters with the real password, so each of the two needs its own
  // search.
  wrong.password = "Wrong-" + server.password().substr(0, 4) + "-x9";
  const ToolRun refused = runTool({"--db", wrong.text(), "show"}, dir.path());
  EXPECT_EQ(refused.status, 1) << describe(refused);
  EXPECT_EQ(refused.err.find(wrong.password), std::string::npos) << describe(refused);
  EXPECT_EQ(refused.err.find(server.password()), std::string::npos) << describe(refused);
  // The server's own text holding the password (a database named as it,
  // which does not exist): exit 1, and the password not shown.
  const ToolRun named = runTool({"--db", server.uri(server.password()).text(), "show"}, dir.path());
  EXPECT_EQ(named.status, 1) << describe(named);
  // Shows that the server's text did reach the error output; without it, the missing password
  // below would prove nothing.
  EXPECT_NE(named.err.find("does not exist"), std::string::npos) << describe(named);
  EXPECT_EQ(named.err.find(server.password()), std::string::npos) << describe(named);
  // Counts top-level entries only. Both passes export to the same name, so one file remains, and a
  // stray local database or log would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "only ship.csv";
}

TEST(BasicdataServer, AServerThatTakesOnlyTlsServesTheToolOverTls) {
  using CorvantSpace::testing::PostgresServer;
  PostgresServer::Options options;
  options.tlsOnly = true;
  // A server of its own, not the shared one, because the TLS setting is passed in when it is
  // constructed.
  PostgresServer server(options);
  const std::string database = server.createUniqueDatabase("tls");
  TempDir dir;
  const std::string uri = server.uri(database).text();  // sslmode=require on this server
  ASSERT_NE(uri.find("sslmode=require"), std::string::npos) << uri;
  // A braced list is evaluated from left to right, so set has finished before get and show read
  // the values.
  std::vector<ToolRun> runs = {runTool({"--db", uri, "set", "CLPP_1=185", "CMouldedBreadth_1=32.26"}, dir.path()),
                               runTool({"--db", uri, "get", "CLPP_1", "CMouldedBreadth_1"}, dir.path()),
                               runTool({"--db", uri, "show", "--format", "json"}, dir.path())};
  EXPECT_EQ(runs[0].status, 0) << describe(runs[0]);
  EXPECT_EQ(runs[1].out, "CLPP_1=185\nCMouldedBreadth_1=32.26\n") << describe(runs[1]);
  ASSERT_EQ(runs[2].status, 0) << describe(runs[2]);
  EXPECT_EQ(nlohmann::json::parse(runs[2].out).at("CLPP_1"), 185);
  // Without TLS the server refuses the login: exit 1, and still no password.
  runs.push_back(runTool({"--db", server.uri(database).with("sslmode", "disable").text(), "show"}, dir.path()));
  // The refused run joins the same vector, so the loop below searches its error message too.
  EXPECT_EQ(runs.back().status, 1) << describe(runs.back());
  for (const ToolRun& run : runs) {
    EXPECT_EQ(run.out.find(server.password()), std::string::npos) << describe(run);
    EXPECT_EQ(run.err.find(server.password()), std::string::npos) << describe(run);
  }
}

}  // namespace
