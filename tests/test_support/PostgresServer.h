// PostgresServer: a throwaway PostgreSQL 15 server for tests and benchmarks
// (POSIX).
//
// The constructor makes a cluster with Debian's initdb in a temporary folder
// of its own, and starts it with pg_ctl on a free port of 127.0.0.1 (and on
// nothing else). When the process runs as root, the server's programs run
// as the unprivileged user "postgres" (or "nobody" where there is none),
// which owns the folder. Logins over TCP need a SCRAM-SHA-256 password;
// there is no trust login and no login over the Unix socket. TLS is on, with
// a self-signed certificate for 127.0.0.1 and localhost made with the openssl
// program for this server alone; caFile() is that certificate, for
// sslmode=verify-full. With Options::tlsOnly the server accepts TLS
// connections only (hostssl lines alone in pg_hba.conf).
//
// Two roles: the superuser "corvant_admin", which the helpers below use, and
// role() (default "corvant"), a plain login role that owns the databases made
// by createDatabase(). Both have random passwords.
//
// The destructor stops the server and removes the folder. A watchdog process
// started beside the server does the same when this process ends in any
// other way (a crash, an abort, SIGKILL), so no postmaster outlives the test
// program. A server belongs to the process that made it: forked children
// that exit never stop it.
//
// Failures to make or start the server throw std::runtime_error with the
// failing command and the end of its output; the members that stop and start
// it answer false and leave the reason in lastError().
#ifndef CORVANT_TESTS_TEST_SUPPORT_POSTGRESSERVER_H
#define CORVANT_TESTS_TEST_SUPPORT_POSTGRESSERVER_H

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/test_support/PostgresUri.h"

namespace CorvantSpace {
namespace testing {

class PostgresServer {
 public:
  struct Options {
    bool tlsOnly = false;          // only TLS connections are accepted
    std::string role = "corvant";  // the login role of the tests
    // fsync and full_page_writes. Off by default: the tests stop the server
    // cleanly or kill clients, never the machine. Benchmarks that want the
    // cost of a durable commit turn it on.
    bool durable = false;
    // Extra lines for postgresql.conf ("name = value").
    std::vector<std::string> settings;
  };

  PostgresServer();
  explicit PostgresServer(Options options);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // One server shared by every test of the program, made on the first call
  // and stopped when the program ends. Throws when it cannot be started.
  static PostgresServer& shared();

  const std::string& host() const { return m_host; }  // "127.0.0.1"
  int port() const { return m_port; }
  const std::string& role() const { return m_options.role; }
  const std::string& password() const { return m_password; }
  const std::string& adminRole() const { return m_adminRole; }
  const std::string& adminPassword() const { return m_adminPassword; }
  // The server's certificate, to trust with sslrootcert.
  const std::string& caFile() const { return m_caFile; }
  const std::string& dataDir() const { return m_dataDir; }
  // The server's log file.
  std::string logFile() const;
  bool tlsOnly() const { return m_options.tlsOnly; }

  // A URI for role() and its password on this server; sslmode=require is
  // added on a TLS-only server.
  PostgresUri uri(const std::string& database) const;
  // The same for the superuser.
  PostgresUri adminUri(const std::string& database) const;

  // Creates database `name` (letters, digits and '_' only) owned by role();
  // a database of that name made before is dropped first. Throws on failure.
  void createDatabase(const std::string& name);
  // A new database with a name of its own ("<prefix>_<pid>_<n>"), as above.
  std::string createUniqueDatabase(const std::string& prefix = "t");

  // Runs `sql` with the psql program as the superuser in `database` (-X -A -t
  // -q, ON_ERROR_STOP; a lock waited for more than 60 s fails the statement).
  // True when psql succeeded; `output` (when given)
  // receives what psql wrote, errors included, with the final newline cut.
  bool psql(const std::string& database, const std::string& sql, std::string* output = nullptr) const;
  // psql's output of `sql` (several rows one to a line, columns joined by
  // '|'), or "<error: ...>" when it failed.
  std::string psqlValue(const std::string& database, const std::string& sql) const;

  // pg_ctl stop (mode "fast", "smart" or "immediate"), start and restart, on
  // the same port. Each waits until it is done.
  bool stop(const std::string& mode = "fast");
  bool start();
  bool restart();
  bool running() const { return m_running; }
  // The postmaster's process id, or 0 when it is not running.
  pid_t serverPid() const;
  const std::string& lastError() const { return m_lastError; }

  // A streaming standby of this server, in a folder of its own on a port of
  // its own: pg_basebackup -R, then started. It accepts read-only
  // connections until promote(). Throws when it cannot be made.
  std::unique_ptr<PostgresServer> startStandby();
  // Promotes a standby to a primary (pg_ctl promote, waiting for the end).
  bool promote();

 private:
  struct Standby {};
  PostgresServer(const PostgresServer& primary, Standby);

  void makeBaseFolder();
  void initCluster();
  void writeConfiguration();
  void makeCertificate();
  void createRole();
  void startWatchdog();
  void startOnFreePort();
  bool pgCtl(const std::vector<std::string>& arguments, std::string* output);
  std::string binary(const char* name) const;
  std::string tail() const;  // the end of the server log, for messages
  void cleanUp();

  Options m_options;
  std::string m_host = "127.0.0.1";
  int m_port = 0;
  std::string m_adminRole = "corvant_admin";
  std::string m_password;
  std::string m_adminPassword;
  std::string m_baseDir;
  std::string m_dataDir;
  std::string m_caFile;
  bool m_running = false;
  pid_t m_owner = 0;         // the process that made the server
  int m_watchdogPipe = -1;   // its write end; the watchdog acts when it closes
  pid_t m_watchdogPid = 0;
  unsigned m_databases = 0;  // counter of createUniqueDatabase
  std::string m_lastError;
};

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_POSTGRESSERVER_H
