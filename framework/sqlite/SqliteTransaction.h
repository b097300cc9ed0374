// SqliteTransaction: one level of runInTransaction on a SQLite connection.
//
// Internal to the persistence framework.
#ifndef CORVANT_FRAMEWORK_SQLITE_SQLITETRANSACTION_H
#define CORVANT_FRAMEWORK_SQLITE_SQLITETRANSACTION_H

#include "framework/ResultMsg.h"
#include "framework/TransactionDepth.h"

namespace CorvantSpace {
namespace internal {

class SqliteConnection;

// begin() opens the transaction (BEGIN IMMEDIATE) or, inside one, a
// savepoint; commit() ends it. A level begun and not committed is rolled
// back when the guard ends: on a failed body, on an exception, on a failed
// commit. The depth counts the level from begin() to its end.
class SqliteTransaction {
 public:
  SqliteTransaction(SqliteConnection& connection, TransactionDepth& depth)
      : m_connection(connection), m_depth(depth) {}
  ~SqliteTransaction() { rollback(); }
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  ResultMsg begin();
  // On failure the level is rolled back before the answer is given.
  ResultMsg commit();

 private:
  // Allocates nothing of this library's, so that it cannot throw.
  void rollback() noexcept;

  SqliteConnection& m_connection;
  TransactionDepth& m_depth;
  const TransactionDepth::Savepoint* m_savepoint = nullptr;  // null: the outermost level
  bool m_open = false;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_SQLITE_SQLITETRANSACTION_H
