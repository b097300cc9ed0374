#include "framework/sqlite/SqliteTransaction.h"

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

void SqliteTransaction::rollback() {
  if (!m_open) return;
  m_open = false;
  m_depth.leave();
  if (m_savepoint) {
    m_connection.execute(m_savepoint->rollback, "cannot roll back");
    m_connection.execute(m_savepoint->release, "cannot roll back");
  } else {
    m_connection.execute(sqlite_sql::kRollback, "cannot roll back");
  }
}

}  // namespace internal
}  // namespace CorvantSpace
