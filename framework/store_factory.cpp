#include "framework/store_factory.h"

#include <mutex>

#include "framework/platform/shared_module.h"
#include "framework/sqlite/SqliteStore.h"
#include "framework/target_text.h"

namespace CorvantSpace {
namespace internal {

namespace {

constexpr const char* kPostgresModule = "corvant_store_postgres";

using ModuleAbiFunction = int (*)();
using MakeStoreFunction = Store* (*)();

// The PostgreSQL store's module, loaded on the first URI and kept. A load
// that failed is tried again on the next URI, so that a host goes on once
// the missing library is installed.
MakeStoreFunction postgresFactory(std::string& error) {
  static std::mutex mutex;
  static MakeStoreFunction factory = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (factory) return factory;
  void* module = platform::loadModuleBesideFramework(kPostgresModule, error);
  if (!module) return nullptr;
  auto abi = reinterpret_cast<ModuleAbiFunction>(platform::moduleSymbol(module, kStoreModuleAbiSymbol));
  auto make = reinterpret_cast<MakeStoreFunction>(platform::moduleSymbol(module, kMakeStoreSymbol));
  if (!abi || !make) {
    error = platform::moduleFileName(kPostgresModule) + " is not a store module of this framework";
    return nullptr;
  }
  if (abi() != kStoreModuleAbi) {
    error = platform::moduleFileName(kPostgresModule) + " belongs to another version of the framework";
    return nullptr;
  }
  factory = make;
  return factory;
}

}  // namespace

std::unique_ptr<Store> makeStore(const std::string& target, ResultMsg& failure) {
  if (!isServerTarget(target)) {
    const std::string unclear = unclearTargetReason(target);
    if (!unclear.empty()) {
      failure = ResultMsg{ResultCode::kCannotOpen, "cannot open " + maskedTarget(target) +
                                                       ": not taken as a file name: " + unclear};
      return nullptr;
    }
    return std::make_unique<SqliteStore>();
  }
  std::string error;
  MakeStoreFunction make = postgresFactory(error);
  std::unique_ptr<Store> store(make ? make() : nullptr);
  if (!store) {
    if (make) error = "the PostgreSQL store cannot be made";
    failure = ResultMsg{ResultCode::kCannotOpen,
                        "cannot open " + maskedTarget(target) + ": the PostgreSQL client is not available: " + error};
  }
  return store;
}

}  // namespace internal
}  // namespace CorvantSpace
