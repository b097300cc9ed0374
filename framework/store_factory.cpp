#include "framework/store_factory.h"

#include <map>
#include <mutex>

#include "framework/failure.h"
#include "framework/platform/shared_module.h"
#include "framework/target_kinds.h"

namespace CorvantSpace {
namespace internal {

namespace {

using ModuleAbiFunction = int (*)();
using MakeStoreFunction = Store* (*)();

// The store module `module`, loaded on first use and kept, after its ABI
// is found to be this framework's. A load that failed is tried again on
// the next call, so that a host goes on once the missing library is
// installed.
MakeStoreFunction moduleFactory(const char* module, std::string& error) {
  static std::mutex mutex;
  static std::map<std::string, MakeStoreFunction> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = loaded.find(module);
  if (found != loaded.end()) return found->second;
  void* handle = platform::loadModuleBesideFramework(module, error);
  if (!handle) return nullptr;
  auto abi = reinterpret_cast<ModuleAbiFunction>(platform::moduleSymbol(handle, kStoreModuleAbiSymbol));
  auto make = reinterpret_cast<MakeStoreFunction>(platform::moduleSymbol(handle, kMakeStoreSymbol));
  if (!abi || !make) {
    error = platform::moduleFileName(module) + " is not a store module of this framework";
    return nullptr;
  }
  if (abi() != kStoreModuleAbi) {
    error = platform::moduleFileName(module) + " belongs to another version of the framework";
    return nullptr;
  }
  loaded.emplace(module, make);
  return make;
}

}  // namespace

std::unique_ptr<Store> makeStore(const std::string& target, ResultMsg& failure) {
  const TargetKind& kind = targetKindOf(target);
  if (kind.makeBuiltIn) {
    const std::string refusal = targetRefusal(target);
    if (!refusal.empty()) {
      failure = internal::failure(ResultCode::kCannotOpen, "cannot open " + maskedTarget(target),
                                  failureText("not taken as a file name", refusal));
      return nullptr;
    }
    return kind.makeBuiltIn();
  }
  std::string error;
  MakeStoreFunction make = moduleFactory(kind.module, error);
  std::unique_ptr<Store> store(make ? make() : nullptr);
  if (!store) {
    if (make) error = std::string("the ") + kind.name + " store cannot be made";
    failure = internal::failure(ResultCode::kCannotOpen, "cannot open " + maskedTarget(target),
                                failureText(kind.moduleMissing, error));
  }
  return store;
}

}  // namespace internal
}  // namespace CorvantSpace
