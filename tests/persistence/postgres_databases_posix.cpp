// Fresh databases on the test program's own throwaway server.
#include "tests/persistence/postgres_databases.h"
#include "tests/test_support/PostgresServer.h"

namespace CorvantSpace {
namespace testing {

bool postgresTestServerAvailable() { return true; }

PostgresUri newPostgresTestDatabase(const std::string& prefix) {
  PostgresServer& server = PostgresServer::shared();
  return server.uri(server.createUniqueDatabase(prefix));
}

}  // namespace testing
}  // namespace CorvantSpace
