#include "framework/target_kinds.h"

#include <utility>

#include "framework/postgres/postgres_target.h"
#include "framework/sqlite/SqliteStore.h"

namespace CorvantSpace {
namespace internal {

namespace {

std::unique_ptr<Store> makeSqliteStore() { return std::make_unique<SqliteStore>(); }

// Asked in order; the first row that claims a target is its kind.
const TargetKind kTargetKinds[] = {
    {"PostgreSQL", isPostgresTarget, unclearTargetReason, maskedPostgresTarget, postgresTargetSecrets, true,
     nullptr, "corvant_store_postgres", "the PostgreSQL client is not available"},
    {"SQLite", nullptr, nullptr, nullptr, nullptr, false, makeSqliteStore, nullptr, nullptr},
};

constexpr std::size_t kKindCount = sizeof(kTargetKinds) / sizeof(kTargetKinds[0]);

// The row before the last that claims `target`, or null.
const TargetKind* claimingKind(std::string_view target) {
  for (std::size_t i = 0; i + 1 < kKindCount; ++i) {
    if (kTargetKinds[i].claims(target)) return &kTargetKinds[i];
  }
  return nullptr;
}

// The row that claims `target`, or else the first that finds it a mistake
// of its kind (`reason`, when given, then says why); null for a plain file
// path.
const TargetKind* kindShowing(std::string_view target, std::string* reason) {
  if (const TargetKind* kind = claimingKind(target)) return kind;
  for (std::size_t i = 0; i + 1 < kKindCount; ++i) {
    if (!kTargetKinds[i].mistakeIn) continue;
    std::string mistake = kTargetKinds[i].mistakeIn(target);
    if (mistake.empty()) continue;
    if (reason) *reason = std::move(mistake);
    return &kTargetKinds[i];
  }
  return nullptr;
}

}  // namespace

const TargetKind& targetKindOf(std::string_view target) {
  const TargetKind* kind = claimingKind(target);
  return kind ? *kind : kTargetKinds[kKindCount - 1];
}

bool isServerTarget(std::string_view target) { return targetKindOf(target).onServer; }

std::string targetRefusal(std::string_view target) {
  std::string reason;
  kindShowing(target, &reason);
  return reason;
}

std::string maskedTarget(std::string_view target) {
  const TargetKind* kind = kindShowing(target, nullptr);
  return kind && kind->masked ? kind->masked(target) : std::string(target);
}

std::vector<std::string> targetSecrets(std::string_view target) {
  const TargetKind* kind = kindShowing(target, nullptr);
  return kind && kind->secrets ? kind->secrets(target) : std::vector<std::string>();
}

}  // namespace internal
}  // namespace CorvantSpace
