// SqliteStatementCache: the prepared statements of one SQLite connection,
// by their SQL text.
//
// Internal to the persistence framework.
#ifndef CORVANT_FRAMEWORK_SQLITE_SQLITESTATEMENTCACHE_H
#define CORVANT_FRAMEWORK_SQLITE_SQLITESTATEMENTCACHE_H

#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace CorvantSpace {
namespace internal {

struct FinalizeSqliteStatement {
  void operator()(sqlite3_stmt* statement) const;
};
using SqliteStatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeSqliteStatement>;

// Owns every statement it hands out; they stay valid until clear() or the
// cache's end, which must come before the connection is closed.
class SqliteStatementCache {
 public:
  // The statement of `sql` on `db`, prepared on first use (as a persistent
  // statement); null when it cannot be prepared, the reason then in `db`.
  sqlite3_stmt* prepare(sqlite3* db, const std::string& sql);
  void clear() { m_statements.clear(); }

 private:
  std::unordered_map<std::string, SqliteStatementHandle> m_statements;
};

// One use of a cached statement: reset and its bindings cleared when the
// use ends, however it ends, so that the next use starts afresh and no
// read stays open.
class SqliteStatementUse {
 public:
  explicit SqliteStatementUse(sqlite3_stmt* statement) : m_statement(statement) {}
  ~SqliteStatementUse();
  SqliteStatementUse(const SqliteStatementUse&) = delete;
  SqliteStatementUse& operator=(const SqliteStatementUse&) = delete;

 private:
  sqlite3_stmt* m_statement;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_SQLITE_SQLITESTATEMENTCACHE_H
