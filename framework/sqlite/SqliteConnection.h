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
  // Opens (and creates, empty, when missing) the file at `path`, double-
  // quoted names always identifiers. `path` is the host's narrow text:
  // SQLite and the system are given platform::utf8FileName(path) (on
  // Windows the ANSI code page's text in UTF-8), and messages name the file
  // as `path` does. Opening writes nothing to an existing
  // file: a file that is not empty and not a database (of any size) fails
  // with ResultCode::kNotADatabase and is left exactly as it was; a file
  // that cannot be written (the file, its folder, the medium, or this user's
  // rights) is opened for reading, and writes then fail (see
  // prepareToWrite). On a local disk the file is kept in WAL mode with
  // synchronous=NORMAL, switched to it at the first write. On a network or
  // FUSE file system, where WAL would need every user on one computer, it
  // uses the rollback journal (DELETE) with synchronous=FULL: a file found
  // in WAL mode there is switched at once when no other program has it
  // open, and refused (ResultCode::kBusy) when one has. Closes what was
  // open before; on failure nothing is open.
  ResultMsg open(const std::string& path, int busyTimeoutMs);
  // To be called before a write transaction or a write outside one: the
  // answer is a failure when the file cannot be written (ResultCode::
  // kReadOnly, "... is read-only ...") or was deleted, renamed or moved
  // since it was opened (ResultCode::kReadOnly, "... was deleted or moved
  // ..."); on the first write it switches a local file to WAL mode.
  ResultMsg prepareToWrite();
  // The network or FUSE file system the open file lives on ("NFS", "SMB",
  // "FUSE", "network drive", ...), or "" on a local disk.
  const std::string& sharedFileSystem() const { return m_sharedFileSystem; }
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
  ResultMsg openHandle(const std::string& path, int flags, const std::string& name, int busyTimeoutMs,
                       SqliteHandle& db) const;
  ResultMsg chooseJournal(sqlite3* db, const std::string& path);
  // Sets m_pendingJournal, waiting up to the busy timeout for other writers.
  ResultMsg switchJournal();

  SqliteHandle m_db;
  // The open file's name in UTF-8 (platform::utf8FileName of m_path), for
  // SQLite and the system; m_path is the host's text, for messages.
  std::string m_file;
  // After the handle, so that the statements are finalized first.
  SqliteStatementCache m_statements;
  std::string m_path;
  std::string m_sharedFileSystem;
  // Why the file cannot be written; "" when it can.
  std::string m_readOnlyReason;
  // The journal mode to set before the first write ("" when none).
  const char* m_pendingJournal = nullptr;
  int m_busyTimeoutMs = 0;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_SQLITE_SQLITECONNECTION_H
