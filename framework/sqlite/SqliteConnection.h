// SqliteConnection: one open SQLite database file and its statements.
//
// Internal to the persistence framework.
#ifndef CORVANT_FRAMEWORK_SQLITE_SQLITECONNECTION_H
#define CORVANT_FRAMEWORK_SQLITE_SQLITECONNECTION_H

#include <memory>
#include <string>

#include "framework/ResultMsg.h"
#include "framework/sqlite/SqliteStatementCache.h"

struct sqlite3;
struct sqlite3_stmt;

namespace CorvantSpace {
namespace internal {

struct CloseSqliteDatabase {
  void operator()(sqlite3* db) const;
};
using SqliteHandle = std::unique_ptr<sqlite3, CloseSqliteDatabase>;

class SqliteConnection {
 public:
  // Opens (and creates when missing) the file at `path` in WAL mode with
  // synchronous=NORMAL, double-quoted names always identifiers. A file that
  // is not a database fails (ResultCode::kNotADatabase) and is left exactly
  // as it was. Closes what was open before; on failure nothing is open.
  ResultMsg open(const std::string& path, int busyTimeoutMs);
  // Finalizes every statement, then closes the file.
  void close();
  bool isOpen() const { return m_db != nullptr; }
  sqlite3* handle() const { return m_db.get(); }
  const std::string& path() const { return m_path; }
  void setBusyTimeout(int milliseconds);

  // The statement of `sql`, from the cache; null when it cannot be made.
  sqlite3_stmt* prepare(const std::string& sql) { return m_statements.prepare(m_db.get(), sql); }
  // Runs `sql` to its end (rows, if any, are skipped).
  ResultMsg execute(const std::string& sql, const char* action);
  // The connection's last error as an answer: its code (ResultCode::kError
  // when it has none), "ACTION: SQLITE MESSAGE: PATH".
  ResultMsg failure(const std::string& action) const;

 private:
  SqliteHandle m_db;
  // After the handle, so that the statements are finalized first.
  SqliteStatementCache m_statements;
  std::string m_path;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_SQLITE_SQLITECONNECTION_H
