// corvant_with_postgres COMMAND [ARG...]: runs COMMAND beside a throwaway
// PostgreSQL server (PostgresServer) with a database "ship", for tests that
// are scripts rather than C++ (the installed package's host). COMMAND finds
// the server in its environment:
//   CORVANT_TEST_PG_URI   a postgresql:// URI of the plain login role
//   PGHOST PGPORT PGUSER PGPASSWORD PGDATABASE   the superuser, for psql
// Answers COMMAND's exit status (125 when the server cannot be started, 127
// when COMMAND cannot be run); the server is stopped in every case.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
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
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      return 125;
    }
    if (pid == 0) {
      setenv("CORVANT_TEST_PG_URI", server.uri("ship").text().c_str(), 1);
      setenv("PGHOST", server.host().c_str(), 1);
      setenv("PGPORT", std::to_string(server.port()).c_str(), 1);
      setenv("PGUSER", server.adminRole().c_str(), 1);
      setenv("PGPASSWORD", server.adminPassword().c_str(), 1);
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
