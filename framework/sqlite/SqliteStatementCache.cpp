/*
 * Keeps one prepared statement per SQL text and resets a borrowed one when its use ends.
 */
#include "framework/sqlite/SqliteStatementCache.h"

#include <sqlite3.h>

namespace CorvantSpace {
namespace internal {

void FinalizeSqliteStatement::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

sqlite3_stmt* SqliteStatementCache::prepare(sqlite3* db, const std::string& sql) {
  auto found = m_statements.find(sql);
  if (found != m_statements.end()) return found->second.get();
  sqlite3_stmt* made = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &made, nullptr);
  SqliteStatementHandle statement(made);
  // SQL with nothing to run gives SQLITE_OK and a null statement, so both are tested. Failures are
  // not cached, and the next call tries again.
  if (rc != SQLITE_OK || !statement) return nullptr;
  return m_statements.emplace(sql, std::move(statement)).first->second.get();
}

SqliteStatementUse::~SqliteStatementUse() {
  if (m_statement) {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
  }
}

}  // namespace internal
}  // namespace CorvantSpace
