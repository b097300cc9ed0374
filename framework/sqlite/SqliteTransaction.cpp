#include "framework/sqlite/SqliteTransaction.h"

#include <sqlite3.h>

#include "framework/sqlite/SqliteConnection.h"
#include "framework/sqlite/sqlite_sql.h"

namespace CorvantSpace {
namespace internal {

ResultMsg SqliteTransaction::begin() {
  ResultMsg begun;
  if (m_depth.active()) {
    m_savepoint = &m_depth.nextSavepoint();
    begun = m_connection.execute(m_savepoint->begin, "cannot start a nested transaction");
  } else {
    begun = m_connection.prepareToWrite();
    if (begun.ok()) begun = m_connection.execute(sqlite_sql::kBegin, "cannot start a transaction");
  }
  if (!begun.ok()) return begun;
  m_depth.enter();
  m_open = true;
  return begun;
}

ResultMsg SqliteTransaction::commit() {
  ResultMsg committed = m_savepoint ? m_connection.execute(m_savepoint->release, "cannot commit")
                                    : m_connection.execute(sqlite_sql::kCommit, "cannot commit");
  if (!committed.ok()) {
    rollback();
    return committed;
  }
  m_depth.leave();
  m_open = false;
  if (!m_savepoint) m_connection.noteCommitted();
  return committed;
}

void SqliteTransaction::rollback() noexcept {
  if (!m_open) return;
  m_open = false;
  m_depth.leave();
  // Straight to SQLite, past the statement cache and the messages, which
  // allocate: a rollback also runs while a std::bad_alloc unwinds the
  // transaction (the destructor), and must not throw a second one there.
  // Its failure is not reported, as before: SQLite ends a transaction that
  // it cannot roll back itself.
  sqlite3* db = m_connection.handle();
  if (m_savepoint) {
    sqlite3_exec(db, m_savepoint->rollback.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, m_savepoint->release.c_str(), nullptr, nullptr, nullptr);
  } else {
    sqlite3_exec(db, sqlite_sql::kRollback, nullptr, nullptr, nullptr);
  }
}

}  // namespace internal
}  // namespace CorvantSpace
