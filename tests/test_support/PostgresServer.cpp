#include "tests/test_support/PostgresServer.h"
#include "tests/test_support/server_user.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace fs = std::filesystem;

namespace CorvantSpace {
namespace testing {
namespace {

const char kBinDir[] = "/usr/lib/postgresql/15/bin";

// Who runs the server's programs: this process's user, or, for root, an
// unprivileged one.
struct Identity {
  bool drop = false;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
};

const Identity& serverIdentity() {
  static const Identity identity = [] {
    Identity who;
    if (geteuid() != 0) return who;
    for (const char* name : {"postgres", "nobody"}) {
      if (const passwd* entry = getpwnam(name)) {
        who.drop = true;
        who.uid = entry->pw_uid;
        who.gid = entry->pw_gid;
        who.name = name;
        return who;
      }
    }
    throw std::runtime_error("running as root, and there is neither a user \"postgres\" nor \"nobody\" "
                             "to run PostgreSQL as");
  }();
  return identity;
}

// Closes every descriptor from 3 up, in a child between fork and exec, so
// that no pipe or file of the test process lives on in the server.
void closeDescriptorsFromThree() {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
#endif
  const long last = sysconf(_SC_OPEN_MAX);
  for (long fd = 3; fd < (last > 0 ? last : 1024); ++fd) close(static_cast<int>(fd));
}

// The environment of the server's programs: this process's, without any
// PG* variable (a developer's PGHOST or PGPASSWORD must not steer the
// fixture), in the "C" locale, with HOME set to `home` (so that no
// ~/.pgpass or ~/.psqlrc of the user is read), plus `extra`.
std::vector<std::string> childEnvironment(const std::string& home, const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.rfind("PG", 0) == 0 || text.rfind("LC_", 0) == 0 || text.rfind("LANG=", 0) == 0 ||
        text.rfind("HOME=", 0) == 0) {
      continue;
    }
    env.push_back(text);
  }
  env.push_back("LC_ALL=C");
  env.push_back("HOME=" + home);
  for (const std::string& e : extra) env.push_back(e);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(&t[0]);
  out.push_back(nullptr);
  return out;
}

// Runs a program (argv[0] a full path) with stdin from /dev/null and
// stdout and stderr into `output`; as the server's user when `drop`.
// Answers the exit status, or -1 when it could not run or was killed.
int runProgram(std::vector<std::string> argv, std::vector<std::string> env, bool drop, const std::string& cwd,
               std::string* output) {
  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(env);
  const Identity& who = serverIdentity();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    const int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0 || dup2(fds[1], 1) < 0 || dup2(fds[1], 2) < 0) _exit(126);
    closeDescriptorsFromThree();
    if (drop && who.drop && (setgroups(0, nullptr) != 0 || setgid(who.gid) != 0 || setuid(who.uid) != 0)) {
      _exit(126);
    }
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string joined(const std::vector<std::string>& argv) {
  std::string out;
  for (const std::string& a : argv) out += (out.empty() ? "" : " ") + a;
  return out;
}

std::string lastLines(const std::string& text, std::size_t lines) {
  std::size_t pos = text.size();
  while (lines-- > 0 && pos > 0) {
    pos = text.rfind('\n', pos - 1);
    if (pos == std::string::npos) return text;
  }
  return text.substr(pos);
}

std::string randomHex(std::size_t bytes) {
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  std::string raw(bytes, '\0');
  urandom.read(&raw[0], static_cast<std::streamsize>(bytes));
  if (!urandom) throw std::runtime_error("cannot read /dev/urandom");
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// A TCP port of 127.0.0.1 that nothing listens on at this moment.
int freePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const std::string error = std::strerror(errno);
    close(fd);
    throw std::runtime_error("cannot find a free port on 127.0.0.1: " + error);
  }
  close(fd);
  return ntohs(address.sin_port);
}

void writeText(const std::string& path, const std::string& text, bool append = false) {
  std::ofstream out(path, append ? std::ios::app : std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Hands `path` to the server's user (when the process runs as root).
void giveToServerUser(const std::string& path) {
  const Identity& who = serverIdentity();
  if (who.drop && chown(path.c_str(), who.uid, who.gid) != 0) {
    throw std::runtime_error("cannot hand " + path + " to user " + who.name + ": " + std::strerror(errno));
  }
}

bool isPlainName(const std::string& name) {
  if (name.empty() || name.size() > 63) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace

PostgresServer::PostgresServer() : PostgresServer(Options{}) {}

PostgresServer::PostgresServer(Options options) : m_options(std::move(options)), m_owner(getpid()) {
  if (!isPlainName(m_options.role)) throw std::runtime_error("not a plain role name: " + m_options.role);
  m_password = randomHex(16);
  m_adminPassword = randomHex(16);
  try {
    makeBaseFolder();
    initCluster();
    makeCertificate();
    writeConfiguration();
    startWatchdog();
    startOnFreePort();
    createRole();
  } catch (...) {
    cleanUp();
    throw;
  }
}

PostgresServer::PostgresServer(const PostgresServer& primary, Standby)
    : m_options(primary.m_options),
      m_password(primary.m_password),
      m_adminPassword(primary.m_adminPassword),
      m_owner(getpid()) {
  try {
    makeBaseFolder();
    fs::remove(m_dataDir);  // pg_basebackup makes it
    PostgresUri source = primary.adminUri("postgres");
    source.password.clear();  // given in PGPASSWORD, kept off the command line
    std::vector<std::string> argv = {binary("pg_basebackup"), "-d", source.text(), "-D", m_dataDir, "-R",
                                     "-X", "stream", "-c", "fast", "-w"};
    std::string output;
    if (runProgram(argv, childEnvironment(m_baseDir, {"PGPASSWORD=" + m_adminPassword}), true, m_baseDir,
                   &output) != 0) {
      throw std::runtime_error("pg_basebackup failed: " + joined(argv) + "\n" + lastLines(output, 20));
    }
    writeText(m_dataDir + "/postgresql.conf", "unix_socket_directories = '" + m_baseDir + "/socket'\n", true);
    m_caFile = m_baseDir + "/ca.crt";
    writeText(m_caFile, readText(primary.m_caFile));
    startWatchdog();
    startOnFreePort();
  } catch (...) {
    cleanUp();
    throw;
  }
}

PostgresServer::~PostgresServer() {
  if (getpid() != m_owner) return;  // a forked child: the server is its parent's
  cleanUp();
}

PostgresServer& PostgresServer::shared() {
  static PostgresServer server;
  return server;
}

void PostgresServer::cleanUp() {
  if (m_running && !stop("fast")) stop("immediate");
  if (!m_baseDir.empty()) {
    std::error_code ec;
    fs::remove_all(m_baseDir, ec);
  }
  if (m_watchdogPipe >= 0) {
    close(m_watchdogPipe);
    m_watchdogPipe = -1;
  }
  if (m_watchdogPid > 0) {
    while (waitpid(m_watchdogPid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_watchdogPid = 0;
  }
}

std::string PostgresServer::binary(const char* name) const { return std::string(kBinDir) + "/" + name; }

std::string PostgresServer::logFile() const { return m_baseDir + "/server.log"; }

std::string PostgresServer::tail() const { return lastLines(readText(logFile()), 15); }

void PostgresServer::makeBaseFolder() {
  // /tmp rather than TMPDIR: the server's user must be able to reach it.
  std::string pattern = "/tmp/corvant-pg-XXXXXX";
  if (!mkdtemp(&pattern[0])) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  m_baseDir = pattern;
  m_dataDir = m_baseDir + "/data";
  for (const std::string& dir : {m_baseDir, m_dataDir, m_baseDir + "/socket"}) {
    if (dir != m_baseDir && mkdir(dir.c_str(), 0700) != 0) {
      throw std::runtime_error("mkdir " + dir + ": " + std::strerror(errno));
    }
    giveToServerUser(dir);
  }
}

void PostgresServer::initCluster() {
  const std::string passwordFile = m_baseDir + "/admin-password";
  writeText(passwordFile, m_adminPassword + "\n");
  giveToServerUser(passwordFile);
  chmod(passwordFile.c_str(), 0600);
  std::vector<std::string> argv = {binary("initdb"), "-D", m_dataDir, "-U", m_adminRole,
                                   "--pwfile=" + passwordFile, "-A", "scram-sha-256", "-E", "UTF8",
                                   "--locale=C", "-N"};
  std::string output;
  const int status = runProgram(argv, childEnvironment(m_baseDir, {}), true, m_baseDir, &output);
  unlink(passwordFile.c_str());
  if (status != 0) throw std::runtime_error("initdb failed: " + joined(argv) + "\n" + lastLines(output, 20));
}

void PostgresServer::makeCertificate() {
  std::vector<std::string> argv = {"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                   "ec_paramgen_curve:prime256v1", "-nodes", "-days", "7", "-subj",
                                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                                   "-keyout", m_dataDir + "/server.key", "-out", m_dataDir + "/server.crt"};
  std::string output;
  if (runProgram(argv, childEnvironment(m_baseDir, {}), true, m_baseDir, &output) != 0) {
    throw std::runtime_error("openssl could not make the certificate: " + joined(argv) + "\n" +
                             lastLines(output, 20));
  }
  chmod((m_dataDir + "/server.key").c_str(), 0600);
  m_caFile = m_baseDir + "/ca.crt";
  writeText(m_caFile, readText(m_dataDir + "/server.crt"));
}

void PostgresServer::writeConfiguration() {
  std::string conf = "\n# corvant test server\n"
                     "listen_addresses = '127.0.0.1'\n"
                     "unix_socket_directories = '" + m_baseDir + "/socket'\n"
                     "ssl = on\n"
                     "ssl_cert_file = 'server.crt'\n"
                     "ssl_key_file = 'server.key'\n"
                     "password_encryption = 'scram-sha-256'\n"
                     "max_connections = 200\n"
                     "shared_buffers = 32MB\n"
                     "max_wal_senders = 5\n"
                     "wal_level = replica\n"
                     "hot_standby = on\n";
  if (!m_options.durable) conf += "fsync = off\nfull_page_writes = off\n";
  for (const std::string& line : m_options.settings) conf += line + "\n";
  writeText(m_dataDir + "/postgresql.conf", conf, true);

  // No trust, no peer and no Unix socket: a password over TCP, and with
  // tlsOnly over TLS alone.
  const std::string type = m_options.tlsOnly ? "hostssl" : "host";
  writeText(m_dataDir + "/pg_hba.conf",
            "# TYPE  DATABASE  USER  ADDRESS  METHOD\n" + type + " all all 127.0.0.1/32 scram-sha-256\n" + type +
                " replication all 127.0.0.1/32 scram-sha-256\n");
}

void PostgresServer::startWatchdog() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  // The shell waits for the end of the pipe, which comes when this process
  // has closed its end or died; it then stops a postmaster that is still
  // running (SIGQUIT: immediate shutdown) and removes the folder.
  std::vector<std::string> argv = {
      "/bin/sh", "-c",
      "cat >/dev/null\n"
      "running() { [ -r /proc/$1/stat ] && ! sed 's/.*) //' /proc/$1/stat | grep -q '^Z'; }\n"
      "pid=$(head -n 1 \"$1/postmaster.pid\" 2>/dev/null)\n"
      "if [ -n \"$pid\" ]; then\n"
      "  kill -QUIT \"$pid\" 2>/dev/null\n"
      "  i=0; while running \"$pid\" && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
      "  kill -KILL \"$pid\" 2>/dev/null\n"
      "fi\n"
      "rm -rf \"$2\"\n",
      "corvant-pg-watchdog", m_dataDir, m_baseDir};
  std::vector<char*> args = pointers(argv);
  std::vector<std::string> env = childEnvironment(m_baseDir, {});
  std::vector<char*> envp = pointers(env);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // A session of its own: a Ctrl-C to the test's process group reaches
    // the test, not the watchdog.
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(fds[0], 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(126);
    closeDescriptorsFromThree();
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(fds[0]);
  m_watchdogPipe = fds[1];
  m_watchdogPid = pid;
}

bool PostgresServer::pgCtl(const std::vector<std::string>& arguments, std::string* output) {
  std::vector<std::string> argv = {binary("pg_ctl"), "-D", m_dataDir};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string text;
  const int status = runProgram(argv, childEnvironment(m_baseDir, {}), true, m_baseDir, &text);
  if (output) *output = text;
  if (status != 0) {
    m_lastError = joined(argv) + " failed (" + std::to_string(status) + "): " + lastLines(text, 5) +
                  "\nserver log:" + tail();
  }
  return status == 0;
}

void PostgresServer::startOnFreePort() {
  for (int attempt = 0; attempt < 8; ++attempt) {
    m_port = freePort();
    if (start()) return;
    // Another program may have taken the port between the probe and the
    // start; anything else is a real failure.
    if (tail().find("could not bind") == std::string::npos &&
        tail().find("Address already in use") == std::string::npos) {
      break;
    }
  }
  throw std::runtime_error("the PostgreSQL server did not start: " + m_lastError);
}

bool PostgresServer::start() {
  if (m_running) return true;
  m_running = pgCtl({"-l", logFile(), "-w", "-t", "60", "-o", "-p " + std::to_string(m_port), "start"}, nullptr);
  return m_running;
}

bool PostgresServer::stop(const std::string& mode) {
  if (mode != "fast" && mode != "smart" && mode != "immediate") {
    m_lastError = "unknown stop mode " + mode;
    return false;
  }
  if (!pgCtl({"-w", "-t", "60", "-m", mode, "stop"}, nullptr)) return false;
  m_running = false;
  return true;
}

bool PostgresServer::restart() {
  if (!m_running) return start();
  m_running = pgCtl({"-l", logFile(), "-w", "-t", "60", "-m", "fast", "-o", "-p " + std::to_string(m_port),
                     "restart"},
                    nullptr);
  return m_running;
}

pid_t PostgresServer::serverPid() const {
  if (!m_running) return 0;
  std::istringstream in(readText(m_dataDir + "/postmaster.pid"));
  long pid = 0;
  in >> pid;
  return static_cast<pid_t>(pid);
}

PostgresUri PostgresServer::uri(const std::string& database) const {
  PostgresUri uri;
  uri.hosts.push_back({m_host, m_port});
  uri.user = m_options.role;
  uri.password = m_password;
  uri.database = database;
  if (m_options.tlsOnly) uri.with("sslmode", "require");
  return uri;
}

PostgresUri PostgresServer::adminUri(const std::string& database) const {
  PostgresUri uri = this->uri(database);
  uri.user = m_adminRole;
  uri.password = m_adminPassword;
  return uri;
}

bool PostgresServer::psql(const std::string& database, const std::string& sql, std::string* output) const {
  PostgresUri target = adminUri(database);
  target.password.clear();  // in PGPASSWORD, off the command line
  std::vector<std::string> argv = {binary("psql"), "-X", "-A", "-t", "-q", "-v", "ON_ERROR_STOP=1",
                                   "-d", target.text(), "-c", sql};
  std::string text;
  // A lock held by the code under test fails the statement after a while
  // instead of hanging the test.
  const int status = runProgram(argv, childEnvironment(m_baseDir, {"PGPASSWORD=" + m_adminPassword,
                                                                   "PGCLIENTENCODING=UTF8",
                                                                   "PGOPTIONS=-c lock_timeout=60000"}),
                                false, "", &text);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (output) *output = text;
  return status == 0;
}

std::string PostgresServer::psqlValue(const std::string& database, const std::string& sql) const {
  std::string output;
  if (!psql(database, sql, &output)) return "<error: " + output + ">";
  return output;
}

void PostgresServer::createDatabase(const std::string& name) {
  if (!isPlainName(name)) throw std::runtime_error("not a plain database name: " + name);
  std::string output;
  if (!psql("postgres", "DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)", &output) ||
      !psql("postgres", "CREATE DATABASE \"" + name + "\" OWNER \"" + m_options.role + "\"", &output)) {
    throw std::runtime_error("cannot create database " + name + ": " + output);
  }
}

std::string PostgresServer::createUniqueDatabase(const std::string& prefix) {
  const std::string name = prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++m_databases);
  createDatabase(name);
  return name;
}

void PostgresServer::createRole() {
  std::string output;
  if (!psql("postgres", "CREATE ROLE \"" + m_options.role + "\" LOGIN PASSWORD '" + m_password + "'", &output)) {
    throw std::runtime_error("cannot create role " + m_options.role + ": " + output);
  }
}

std::unique_ptr<PostgresServer> PostgresServer::startStandby() {
  return std::unique_ptr<PostgresServer>(new PostgresServer(*this, Standby{}));
}

bool PostgresServer::promote() { return pgCtl({"-w", "-t", "60", "promote"}, nullptr); }

int freeLoopbackPort() { return freePort(); }

void handToServerUser(const std::string& path) { giveToServerUser(path); }

bool becomeServerUser() {
  const Identity& who = serverIdentity();
  return !who.drop || (setgroups(0, nullptr) == 0 && setgid(who.gid) == 0 && setuid(who.uid) == 0);
}

}  // namespace testing
}  // namespace CorvantSpace
