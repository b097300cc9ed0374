// The entry points of the PostgreSQL store module, which the persistence
// library looks up when it loads the module (see framework/Store.h).
#include <new>

#include "framework/Store.h"
#include "framework/postgres/PostgresStore.h"

#if defined(_WIN32) || defined(__CYGWIN__)
#define CORVANT_STORE_MODULE_API extern "C" __declspec(dllexport)
#else
#define CORVANT_STORE_MODULE_API extern "C" __attribute__((visibility("default")))
#endif

CORVANT_STORE_MODULE_API int corvant_store_module_abi() { return CorvantSpace::internal::kStoreModuleAbi; }

CORVANT_STORE_MODULE_API CorvantSpace::internal::Store* corvant_make_store() {
  return new (std::nothrow) CorvantSpace::internal::PostgresStore();
}
