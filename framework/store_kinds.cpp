#include "framework/store_kinds.h"

#include <utility>

#include "framework/postgres/postgres_target.h"
#include "framework/sqlite/SqliteStore.h"

namespace CorvantSpace {
namespace internal {

namespace {

std::unique_ptr<Store> makeSqliteStore() { return std::make_unique<SqliteStore>(); }

// Asked in order; the first row that claims a target is its kind.
const StoreKind kStoreKinds[] = {
    {"PostgreSQL", isPostgresTarget, unclearTargetReason, maskedPostgresTarget, postgresTargetSecrets, true,
     nullptr, "corvant_store_postgres", "the PostgreSQL client is not available"},
    {"SQLite", nullptr, nullptr, nullptr, nullptr, false, makeSqliteStore, nullptr, nullptr},
};

constexpr std::size_t kKindCount = sizeof(kStoreKinds) / sizeof(kStoreKinds[0]);

// The row before the last that claims `target`, or null.
const StoreKind* claimingKind(std::string_view target) {
  for (std::size_t i = 0; i + 1 < kKindCount; ++i) {
    if (kStoreKinds[i].claims(target)) return &kStoreKinds[i];
  }
  return nullptr;
}

// The row that claims `target`, or else the first that finds it a mistake
// of its kind (`reason`, when given, then says why); null for a plain file
// path.
const StoreKind* kindShowing(std::string_view target, std::string* reason) {
  if (const StoreKind* kind = claimingKind(target)) return kind;
  for (std::size_t i = 0; i + 1 < kKindCount; ++i) {
    if (!kStoreKinds[i].mistakeIn) continue;
    std::string mistake = kStoreKinds[i].mistakeIn(target);
    if (mistake.empty()) continue;
    if (reason) *reason = std::move(mistake);
    return &kStoreKinds[i];
  }
  return nullptr;
}

}  // namespace

const StoreKind& storeKindOf(std::string_view target) {
  const StoreKind* kind = claimingKind(target);
  return kind ? *kind : kStoreKinds[kKindCount - 1];
}

bool isServerTarget(std::string_view target) { return storeKindOf(target).onServer; }

std::string targetRefusal(std::string_view target) {
  std::string reason;
  kindShowing(target, &reason);
  return reason;
}

std::string maskedTarget(std::string_view target) {
  const StoreKind* kind = kindShowing(target, nullptr);
  return kind && kind->masked ? kind->masked(target) : std::string(target);
}

std::vector<std::string> targetSecrets(std::string_view target) {
  const StoreKind* kind = kindShowing(target, nullptr);
  return kind && kind->secrets ? kind->secrets(target) : std::vector<std::string>();
}

}  // namespace internal
}  // namespace CorvantSpace
