// The PostgreSQL store behind Debian's PgBouncer, started by the test in
// session and in transaction pooling mode in front of a throwaway server:
// one process after another each saves on a new client connection (which
// the pooler gives a server connection that earlier clients used), and two
// logins of different search paths increment one row from two processes
// at once (500 each, exactly 1000 at the end).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "tests/test_support/PgBouncer.h"
#include "tests/test_support/PgClient.h"
#include "tests/test_support/PostgresServer.h"
#include "tests/test_support/stored_increment.h"
#include "tests/test_support/test_helpers.h"

using namespace CorvantSpace;
using CorvantSpace::testing::PgBouncer;
using CorvantSpace::testing::PgClient;
using CorvantSpace::testing::PostgresServer;
using CorvantSpace::testing::PostgresUri;
using CorvantSpace::testing::closeDatabase;
using CorvantSpace::testing::idm;
using CorvantSpace::testing::incrementStoredLpp;

namespace {

// Runs `work` in a child process; its exit status (-1: killed).
template <typename Work>
pid_t inChild(Work work) {
  const pid_t child = fork();
  if (child == 0) _exit(work());
  return child;
}

int waitFor(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class BehindAPooler : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { closeDatabase(); }  // a connection must not cross fork()
  void TearDown() override { closeDatabase(); }
};

INSTANTIATE_TEST_SUITE_P(Modes, BehindAPooler, ::testing::Values("session", "transaction"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

TEST_P(BehindAPooler, SavesOfManyClientsAndTwoLoginsLoseNothing) {
  PostgresServer& server = PostgresServer::shared();
  const std::string db = server.createUniqueDatabase("pooled");
  PgClient admin(server.adminUri(db).text());
  const std::string alice = "alice_" + db;
  const std::string bob = "bob_" + db;
  for (const std::string& role : {alice, bob}) {
    ASSERT_EQ(admin.exec("CREATE ROLE " + role + " LOGIN PASSWORD 'Pool-Secret-1'; GRANT CONNECT ON DATABASE " + db +
                         " TO " + role + "; GRANT USAGE, CREATE ON SCHEMA public TO " + role),
              "");
  }
  ASSERT_EQ(admin.exec("CREATE SCHEMA " + alice + " AUTHORIZATION " + alice), "");
  PgBouncer pooler(server, GetParam(), {{server.role(), server.password()}, {alice, "Pool-Secret-1"}, {bob, "Pool-Secret-1"}});
  const PostgresUri owner = pooler.through(server.uri(db));

  // One client after another, each a new connection of its own.
  for (int i = 1; i <= 8; ++i) {
    const int status = waitFor(inChild([&] {
      if (!idm().open(owner.text()).ok()) return 10;
      BasicDataDAO d;
      d.CLPP_1 = i;
      const ResultMsg saved = d.save(0);
      if (!saved.ok()) std::fprintf(stderr, "save %d: %s\n", i, saved.msg.c_str());
      BasicDataDAO* found = nullptr;
      const ResultMsg read = BasicDataDAO::FindAll(found);
      std::unique_ptr<BasicDataDAO> owned(found);
      closeDatabase();
      return saved.ok() && read.ok() && owned && owned->CLPP_1 == i ? 0 : 11;
    }));
    ASSERT_EQ(status, 0) << "client " << i;
  }
  EXPECT_EQ(admin.scalar("SELECT \"CLPP_1\" || '|' || count(*) OVER () FROM public.\"T_BasicData_1\""), "8|1");
  ASSERT_EQ(admin.exec("UPDATE public.\"T_BasicData_1\" SET \"CLPP_1\" = 0; GRANT SELECT, INSERT, UPDATE ON "
                       "public.\"T_BasicData_1\" TO " + alice + ", " + bob),
            "");

  constexpr int kIncrements = 500;
  std::vector<pid_t> children;
  for (const std::string& role : {alice, bob}) {
    PostgresUri login = owner;
    login.user = role;
    login.password = "Pool-Secret-1";
    children.push_back(inChild([login] {
      if (!idm().open(login.text()).ok()) return 100;
      int failures = 0;
      for (int i = 0; i < kIncrements; ++i) {
        const ResultMsg done = incrementStoredLpp();
        if (!done.ok() && failures++ == 0) std::fprintf(stderr, "increment: %s\n", done.msg.c_str());
      }
      closeDatabase();
      return failures > 99 ? 99 : failures;
    }));
  }
  for (pid_t child : children) EXPECT_EQ(waitFor(child), 0) << "failed increments (100: no connection)";
  EXPECT_EQ(admin.scalar("SELECT \"CLPP_1\" || '|' || count(*) OVER () FROM public.\"T_BasicData_1\""),
            std::to_string(2 * kIncrements) + "|1");
}
