// corvant_with_postgres COMMAND [ARG...]: runs COMMAND beside a throwaway
// PostgreSQL server (PostgresServer) with a database "ship", for tests that
// are scripts rather than C++ (the installed package's host). COMMAND finds
// the server in its environment:
//   CORVANT_TEST_PG_URI   a postgresql:// URI of the plain login role,
//                         without its password
//   PGHOST PGPORT PGUSER PGDATABASE   the superuser, for psql
//   PGPASSFILE            a password file with both roles' passwords, so
//                         that no password is on a command line or in a URI
// Answers COMMAND's exit status (125 when the server cannot be started, 127
// when COMMAND cannot be run); the server is stopped in every case.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support/PostgresServer.h"

using CorvantSpace::testing::PostgresServer;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: corvant_with_postgres COMMAND [ARG...]\n");
    return 2;
  }
  try {
    PostgresServer server;
    server.createDatabase("ship");
    const std::string passFile = server.dataDir() + "/../pgpass";
    {
      std::ofstream out(passFile, std::ios::trunc);
      for (const auto& login : {std::make_pair(server.role(), server.password()),
                                std::make_pair(server.adminRole(), server.adminPassword())}) {
        out << server.host() << ':' << server.port() << ":*:" << login.first << ':' << login.second << '\n';
      }
      if (!out) throw std::runtime_error("cannot write " + passFile);
    }
    chmod(passFile.c_str(), 0600);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      return 125;
    }
    if (pid == 0) {
      setenv("CORVANT_TEST_PG_URI", server.uri("ship").withoutPassword().text().c_str(), 1);
      setenv("PGHOST", server.host().c_str(), 1);
      setenv("PGPORT", std::to_string(server.port()).c_str(), 1);
      setenv("PGUSER", server.adminRole().c_str(), 1);
      setenv("PGPASSFILE", passFile.c_str(), 1);
      unsetenv("PGPASSWORD");
      setenv("PGDATABASE", "ship", 1);
      execvp(argv[1], argv + 1);
      std::fprintf(stderr, "corvant_with_postgres: cannot run %s: %s\n", argv[1], std::strerror(errno));
      _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return 125;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvant_with_postgres: %s\n", e.what());
    return 125;
  }
}
