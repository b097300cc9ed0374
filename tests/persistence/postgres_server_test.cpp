// The throwaway PostgreSQL server of the tests: what it accepts and refuses,
// stopping and starting, a streaming standby, and that no server outlives
// the process that made it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/test_support/PgClient.h"
#include "tests/test_support/PostgresServer.h"

using CorvantSpace::testing::PgClient;
using CorvantSpace::testing::PostgresServer;
using CorvantSpace::testing::PostgresUri;

namespace {

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// A process that runs (a zombie left to a parent that does not reap is
// not running).
bool alive(pid_t pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!stat) return false;
  char line[512] = {0};
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  const char* state = read ? std::strrchr(line, ')') : nullptr;
  return state && state[1] == ' ' && state[2] != 'Z';
}

// Waits up to `seconds` for `done`.
template <typename Condition>
bool waitFor(Condition done, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace

TEST(PostgresUriText, EncodesWhatNeedsIt) {
  struct Case {
    PostgresUri uri;
    std::string text;
  };
  PostgresUri plain;
  plain.hosts = {{"127.0.0.1", 5433}};
  plain.user = "corvant";
  plain.password = "p@ss:w/rd";
  plain.database = "ship";
  PostgresUri twoHosts = plain;
  twoHosts.hosts.push_back({"localhost", 5434});
  twoHosts.with("target_session_attrs", "read-write").with("options", "-csearch_path=project_7");
  PostgresUri bare;
  bare.hosts = {{"127.0.0.1", 0}};
  const Case cases[] = {
      {plain, "postgresql://corvant:p%40ss%3Aw%2Frd@127.0.0.1:5433/ship"},
      {plain.withoutPassword(), "postgresql://corvant@127.0.0.1:5433/ship"},
      {twoHosts,
       "postgresql://corvant:p%40ss%3Aw%2Frd@127.0.0.1:5433,localhost:5434/ship"
       "?target_session_attrs=read-write&options=-csearch_path%3Dproject_7"},
      {bare, "postgresql://127.0.0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.uri.text(), c.text);
}

TEST(PostgresServerFixture, PasswordsOverTcpOnLoopbackOnly) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  PgClient client(server.uri(db).text());
  ASSERT_TRUE(client.connected()) << client.connectError();
  EXPECT_EQ(client.scalar("SHOW listen_addresses"), "127.0.0.1");
  EXPECT_EQ(client.scalar("SELECT split_part(version(), ' ', 2) LIKE '15.%'"), "t");
  EXPECT_EQ(client.scalar("SELECT current_user"), server.role());
  EXPECT_EQ(client.scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()"),
            server.role());
  EXPECT_EQ(client.scalar("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"), "f");
  EXPECT_EQ(client.exec("CREATE TABLE t (x int); INSERT INTO t VALUES (1)"), "");
  EXPECT_EQ(server.psqlValue(db, "SELECT count(*) FROM t"), "1");

  // No trust or peer login anywhere, and nothing over the Unix socket.
  EXPECT_EQ(server.psqlValue("postgres", "SELECT count(*) FROM pg_hba_file_rules "
                                         "WHERE auth_method <> 'scram-sha-256' OR type = 'local' "
                                         "OR address <> '127.0.0.1'"),
            "0");
  EXPECT_EQ(server.psqlValue("postgres", "SELECT rolpassword LIKE 'SCRAM-SHA-256$%' FROM pg_authid "
                                         "WHERE rolname = '" + server.role() + "'"),
            "t");

  PostgresUri wrong = server.uri(db);
  wrong.password = "not-the-password";
  PgClient refused(wrong.text());
  EXPECT_FALSE(refused.connected());
  EXPECT_NE(refused.connectError().find("password authentication failed"), std::string::npos)
      << refused.connectError();
  PgClient noPassword(server.uri(db).withoutPassword().text());
  EXPECT_FALSE(noPassword.connected());
}

TEST(PostgresServerFixture, TlsWithItsOwnCertificate) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase();
  const std::string sslQuery = "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()";
  PgClient verified(server.uri(db).with("sslmode", "verify-full").with("sslrootcert", server.caFile()).text());
  ASSERT_TRUE(verified.connected()) << verified.connectError();
  EXPECT_EQ(verified.scalar(sslQuery), "t");
  PostgresUri localhost = server.uri(db).with("sslmode", "verify-full").with("sslrootcert", server.caFile());
  localhost.hosts[0].name = "localhost";
  PgClient verifiedByName(localhost.text());
  EXPECT_TRUE(verifiedByName.connected()) << verifiedByName.connectError();
  // A server accepts plain connections too unless it is TLS-only.
  PgClient plain(server.uri(db).with("sslmode", "disable").text());
  ASSERT_TRUE(plain.connected()) << plain.connectError();
  EXPECT_EQ(plain.scalar(sslQuery), "f");
}

TEST(PostgresServerFixture, TlsOnlyRefusesPlainConnections) {
  PostgresServer::Options options;
  options.tlsOnly = true;
  PostgresServer server(options);
  server.createDatabase("ship");
  PgClient plain(server.uri("ship").with("sslmode", "disable").text());
  EXPECT_FALSE(plain.connected());
  EXPECT_NE(plain.connectError().find("no encryption"), std::string::npos) << plain.connectError();
  PgClient tls(server.uri("ship").text());  // sslmode=require
  ASSERT_TRUE(tls.connected()) << tls.connectError();
  EXPECT_EQ(tls.scalar("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"), "t");
}

TEST(PostgresServerFixture, StopStartAndRestartKeepThePortAndTheData) {
  PostgresServer server;
  server.createDatabase("ship");
  const int port = server.port();
  ASSERT_EQ(PgClient(server.uri("ship").text()).exec("CREATE TABLE t (x int); INSERT INTO t VALUES (7)"), "");

  ASSERT_TRUE(server.stop()) << server.lastError();
  EXPECT_FALSE(server.running());
  PgClient down(server.uri("ship").text());
  EXPECT_FALSE(down.connected());
  EXPECT_NE(down.connectError().find("Connection refused"), std::string::npos) << down.connectError();

  ASSERT_TRUE(server.start()) << server.lastError();
  EXPECT_EQ(server.port(), port);
  EXPECT_EQ(PgClient(server.uri("ship").text()).scalar("SELECT x FROM t"), "7");
  const pid_t before = server.serverPid();
  ASSERT_TRUE(server.restart()) << server.lastError();
  EXPECT_NE(server.serverPid(), before);
  EXPECT_EQ(PgClient(server.uri("ship").text()).scalar("SELECT x FROM t"), "7");
  ASSERT_TRUE(server.stop("immediate")) << server.lastError();
  ASSERT_TRUE(server.start()) << server.lastError();
  EXPECT_EQ(PgClient(server.uri("ship").text()).scalar("SELECT x FROM t"), "7");
}

TEST(PostgresServerFixture, StandbyFollowsAndIsPromoted) {
  PostgresServer primary;
  primary.createDatabase("ship");
  std::unique_ptr<PostgresServer> standby = primary.startStandby();
  ASSERT_NE(standby->port(), primary.port());
  ASSERT_EQ(PgClient(primary.uri("ship").text()).exec("CREATE TABLE t (x int); INSERT INTO t VALUES (3)"), "");

  PgClient reader(standby->uri("ship").text());
  ASSERT_TRUE(reader.connected()) << reader.connectError();
  EXPECT_EQ(reader.scalar("SELECT pg_is_in_recovery()"), "t");
  EXPECT_TRUE(waitFor([&] { return reader.scalar("SELECT x FROM t") == "3"; }, 30));
  EXPECT_NE(reader.exec("INSERT INTO t VALUES (4)").find("read-only"), std::string::npos);

  // Both hosts in one URI: read-write finds the primary while it runs, the
  // promoted standby once it is gone.
  PostgresUri both = primary.uri("ship");
  both.hosts.push_back({standby->host(), standby->port()});
  both.with("target_session_attrs", "read-write").with("connect_timeout", "5");
  EXPECT_EQ(PgClient(both.text()).scalar("SHOW port"), std::to_string(primary.port()));

  ASSERT_TRUE(primary.stop()) << primary.lastError();
  ASSERT_TRUE(standby->promote()) << standby->lastError();
  PgClient writer(both.text());
  ASSERT_TRUE(writer.connected()) << writer.connectError();
  EXPECT_EQ(writer.scalar("SHOW port"), std::to_string(standby->port()));
  EXPECT_EQ(writer.exec("INSERT INTO t VALUES (4)"), "");
  EXPECT_EQ(writer.scalar("SELECT sum(x) FROM t"), "7");
}

TEST(PostgresServerFixture, NoServerOutlivesItsProcess) {
  // The destructor stops the server and removes its folder.
  pid_t postmaster = 0;
  std::string folder;
  {
    PostgresServer server;
    postmaster = server.serverPid();
    folder = server.dataDir();
    ASSERT_TRUE(alive(postmaster));
  }
  EXPECT_FALSE(alive(postmaster));
  EXPECT_FALSE(exists(folder));

  // A process killed with SIGKILL: the watchdog stops its server.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    std::string line;
    std::unique_ptr<PostgresServer> server;  // lives until the kill
    try {
      server = std::make_unique<PostgresServer>();
      line = std::to_string(server->serverPid()) + " " + server->dataDir() + "\n";
    } catch (const std::exception& e) {
      line = std::string("0 ") + e.what() + "\n";
    }
    if (write(fds[1], line.data(), line.size()) < 0) _exit(2);
    pause();
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while (text.find('\n') == std::string::npos && (n = read(fds[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  const pid_t childPostmaster = static_cast<pid_t>(std::atol(text.c_str()));
  const std::string childFolder = text.substr(text.find(' ') + 1, text.find('\n') - text.find(' ') - 1);
  EXPECT_TRUE(alive(childPostmaster)) << text;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_GT(childPostmaster, 0) << text;
  EXPECT_TRUE(waitFor([&] { return !alive(childPostmaster); }, 30)) << "the postmaster outlived its test process";
  EXPECT_TRUE(waitFor([&] { return !exists(childFolder); }, 30)) << childFolder;
}
