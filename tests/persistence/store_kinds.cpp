#include "tests/persistence/StoreTarget.h"

namespace CorvantSpace {
namespace testing {

std::vector<StoreKind> storeKinds() {
  std::vector<StoreKind> kinds = {{"Sqlite", makeSqliteTarget}};
#ifdef CORVANT_TEST_POSTGRES
  kinds.push_back({"Postgres", makePostgresTarget});
#endif
  return kinds;
}

}  // namespace testing
}  // namespace CorvantSpace
