#include "tests/test_support/PgBouncer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/test_support/server_user.h"

namespace CorvantSpace {
namespace testing {
namespace {

constexpr const char* kProgram = "/usr/sbin/pgbouncer";

bool portAnswers(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A value of the pooler's user list: in double quotes, a quote doubled.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

PgBouncer::PgBouncer(const PostgresServer& server, const std::string& mode,
                     const std::vector<std::pair<std::string, std::string>>& logins) {
  if (access(kProgram, X_OK) != 0) throw std::runtime_error(std::string(kProgram) + " is not installed");
  char folder[] = "/tmp/corvant-pgbouncer-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("cannot make a folder for the pooler");
  m_dir = folder;
  m_port = freeLoopbackPort();
  std::string users;
  for (const auto& [role, password] : logins) users += quoted(role) + " " + quoted(password) + "\n";
  writeText(m_dir + "/userlist.txt", users);
  std::ostringstream ini;
  ini << "[databases]\n* = host=" << server.host() << " port=" << server.port() << "\n\n"
      << "[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = " << m_port << "\nunix_socket_dir =\n"
      << "auth_type = scram-sha-256\nauth_file = " << m_dir << "/userlist.txt\n"
      << "pool_mode = " << mode << "\ndefault_pool_size = 4\nmax_client_conn = 200\n"
      << "server_tls_sslmode = prefer\nlogfile = " << m_dir << "/pgbouncer.log\n"
      << "pidfile = " << m_dir << "/pgbouncer.pid\n";
  writeText(m_dir + "/pgbouncer.ini", ini.str());
  for (const char* file : {"", "/userlist.txt", "/pgbouncer.ini"}) handToServerUser(m_dir + file);

  const std::string ini_path = m_dir + "/pgbouncer.ini";
  const pid_t parent = getpid();
  m_pid = fork();
  if (m_pid < 0) throw std::runtime_error("cannot start the pooler: fork failed");
  if (m_pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(126);
    if (!becomeServerUser()) _exit(126);
    execl(kProgram, kProgram, "-q", ini_path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!portAnswers(m_port)) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = 0;
      const std::string why = log();
      stop();
      throw std::runtime_error("the pooler ended at its start: " + why);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      const std::string why = log();
      stop();
      throw std::runtime_error("the pooler did not answer within 20 s: " + why);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

PgBouncer::~PgBouncer() { stop(); }

void PgBouncer::stop() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = 0;
  }
  if (!m_dir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
    m_dir.clear();
  }
}

std::string PgBouncer::log() const {
  std::ifstream in(m_dir + "/pgbouncer.log");
  std::ostringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

PostgresUri PgBouncer::through(PostgresUri uri) const {
  uri.hosts.clear();
  uri.hosts.push_back({"127.0.0.1", m_port});
  return uri;
}

}  // namespace testing
}  // namespace CorvantSpace
