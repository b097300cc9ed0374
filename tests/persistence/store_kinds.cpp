/*
 * Lists the stores the tests run on: SQLite always, PostgreSQL only when it is compiled in and its
 * test server is available.
 */
#include "tests/persistence/StoreTarget.h"

#ifdef CORVANT_TEST_POSTGRES
#include "tests/persistence/postgres_databases.h"
#endif

namespace CorvantSpace {
namespace testing {

std::vector<StoreKind> storeKinds() {
  std::vector<StoreKind> kinds = {{"Sqlite", makeSqliteTarget}};
#ifdef CORVANT_TEST_POSTGRES
  if (postgresTestServerAvailable()) kinds.push_back({"Postgres", makePostgresTarget});
#endif
  return kinds;
}

}  // namespace testing
}  // namespace CorvantSpace
