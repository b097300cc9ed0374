// PgBouncer: Debian's connection pooler in front of a test server (POSIX).
//
// The constructor writes its settings in a temporary folder of its own and
// starts /usr/sbin/pgbouncer on a free port of 127.0.0.1 (as the servers'
// user when the tests run as root), passing every database to the server,
// with SCRAM logins of the given roles; it waits until the port answers.
// The destructor stops it and removes the folder; should the test process
// die first, the pooler is stopped with it (PR_SET_PDEATHSIG). Failures to
// start throw std::runtime_error with the end of its log.
#ifndef CORVANT_TESTS_TEST_SUPPORT_PGBOUNCER_H
#define CORVANT_TESTS_TEST_SUPPORT_PGBOUNCER_H

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/test_support/PostgresServer.h"

namespace CorvantSpace {
namespace testing {

class PgBouncer {
 public:
  // `mode`: "session" or "transaction"; `logins`: role and password of
  // each role that may log in through it.
  PgBouncer(const PostgresServer& server, const std::string& mode,
            const std::vector<std::pair<std::string, std::string>>& logins);
  ~PgBouncer();
  PgBouncer(const PgBouncer&) = delete;
  PgBouncer& operator=(const PgBouncer&) = delete;

  int port() const { return m_port; }
  // `uri` with the pooler's address in place of the server's.
  PostgresUri through(PostgresUri uri) const;

 private:
  std::string log() const;
  void stop();

  std::string m_dir;
  int m_port = 0;
  pid_t m_pid = 0;
};

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_PGBOUNCER_H
