// The kinds of database target that InstanceDataManager::open takes: one
// row per store (target_kinds.cpp) that says how a target of its kind is
// recognised and shown to users, and how its store is made (makeStore,
// store_factory.h). A new store is one row there.
//
// Internal to the persistence framework.
#ifndef CORVANT_FRAMEWORK_TARGET_KINDS_H
#define CORVANT_FRAMEWORK_TARGET_KINDS_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Store.h"

namespace CorvantSpace {
namespace internal {

struct TargetKind {
  // The store's name, as messages give it ("PostgreSQL").
  const char* name;
  // Whether `target` is of this kind. Null for the last row only: the
  // kind of every target that no other row claims (a file path).
  bool (*claims)(std::string_view target);
  // Why `target`, which no row claims, is most likely a target of this
  // kind gone wrong, so that it is not taken for a file path; "" when it
  // is not. Null: never.
  std::string (*mistakeIn)(std::string_view target);
  // `target`, claimed by this kind or a mistake of it, as users may see it
  // (its passwords masked). Null: as it stands.
  std::string (*masked)(std::string_view target);
  // The passwords written in such a target, for scrubSecrets. Null: none.
  std::vector<std::string> (*secrets)(std::string_view target);
  // Whether its databases are on a server (InstanceDataManager::isServerTarget).
  bool onServer;
  // How its store is made: built into the persistence library (a new,
  // closed store; null when it is not), or else made by the store module
  // of this base name, loaded beside the framework on first use
  // (platform/shared_module.h); `moduleMissing` then says, in the open's
  // message, what is missing when the module cannot be loaded.
  std::unique_ptr<Store> (*makeBuiltIn)();
  const char* module;
  const char* moduleMissing;
};

// The row that claims `target`, or the last row when none does.
const TargetKind& targetKindOf(std::string_view target);
// Whether a row of a store on a server claims `target`.
bool isServerTarget(std::string_view target);
// Why `target`, claimed by no row, is refused as a file path (a row finds
// it a mistake of its kind); "" when it is not refused.
std::string targetRefusal(std::string_view target);
// `target` as users may see it: masked by the row that claims it or finds
// it a mistake of its kind; anything else as it stands.
std::string maskedTarget(std::string_view target);
// The passwords written in `target`, as maskedTarget masks them.
std::vector<std::string> targetSecrets(std::string_view target);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_TARGET_KINDS_H
