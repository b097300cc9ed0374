#include "framework/sqlite/SqliteConnection.h"

#include <sqlite3.h>

#include "framework/ResultCodes.h"
#include "framework/sqlite/sqlite_sql.h"

namespace CorvantSpace {
namespace internal {

void CloseSqliteDatabase::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

ResultMsg SqliteConnection::open(const std::string& path, int busyTimeoutMs) {
  close();
  if (path.empty()) return ResultMsg{ResultCode::kCannotOpen, "unable to open database file: the path is empty"};

  sqlite3* opened = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &opened,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteHandle db(opened);
  auto fail = [&](int code) {
    return ResultMsg{code & 0xff, std::string(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(code)) + ": " + path};
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db.get(), busyTimeoutMs);
  sqlite3_extended_result_codes(db.get(), 0);
  // A double-quoted name is always an identifier, never a string literal.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);

  // Read the schema before anything is written: a file that is not a
  // database fails here and is left exactly as it was.
  int step = sqlite3_exec(db.get(), sqlite_sql::kReadSchema, nullptr, nullptr, nullptr);
  if (step != SQLITE_OK) return fail(step);

  // WAL lets readers and one writer of several processes share the file;
  // synchronous=NORMAL keeps every commit across a process crash. A file
  // that cannot be written stays in its journal mode and is still readable.
  sqlite3_exec(db.get(), sqlite_sql::kJournalWal, nullptr, nullptr, nullptr);
  step = sqlite3_exec(db.get(), sqlite_sql::kSynchronousNormal, nullptr, nullptr, nullptr);
  if (step != SQLITE_OK) return fail(step);

  m_db = std::move(db);
  m_path = path;
  return ResultMsg{};
}

void SqliteConnection::close() {
  m_statements.clear();
  m_db.reset();
  m_path.clear();
}

void SqliteConnection::setBusyTimeout(int milliseconds) {
  if (m_db) sqlite3_busy_timeout(m_db.get(), milliseconds);
}

ResultMsg SqliteConnection::execute(const std::string& sql, const char* action) {
  sqlite3_stmt* statement = prepare(sql);
  if (!statement) return failure(action);
  SqliteStatementUse use(statement);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return failure(action);
  return ResultMsg{};
}

ResultMsg SqliteConnection::failure(const std::string& action) const {
  int code = sqlite3_errcode(m_db.get()) & 0xff;
  if (code == SQLITE_OK) code = ResultCode::kError;
  return ResultMsg{code, action + ": " + sqlite3_errmsg(m_db.get()) + ": " + m_path};
}

}  // namespace internal
}  // namespace CorvantSpace
