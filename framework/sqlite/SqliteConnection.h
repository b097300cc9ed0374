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
  // as `path` does. Opening writes nothing to an existing file, and what is
  // not a regular file (a folder, a FIFO, a device, a socket) is refused
  // (ResultCode::kCannotOpen, with what it is) before anything opens it.
  // A file that is not empty and not a database (of any size) fails with
  // ResultCode::kNotADatabase and is left exactly as it was, whatever lies
  // beside it: a -wal or -journal is applied only to a file that begins
  // with the database header, or whose first page it holds (a power cut
  // tore that page; see sqlite_file_forms.h).
  //
  // The file is opened for reading and writing; SQLite opens it for reading
  // only when the system refuses to let it be written (this user, a
  // read-only medium), and the reason is then asked of the system; a folder
  // that cannot be written also makes the project read-only (a journal or
  // log cannot be made). Writes then fail (see prepareToWrite). The open
  // reads the schema, so it answers what the file's state is: another
  // program's write lock held past the busy timeout is ResultCode::kBusy; a
  // full disk kFull; an I/O error 10; a crashed writer's journal that this
  // user cannot roll back is kReadOnly, saying that someone who may write
  // the folder must open it once - never a read past the journal. Only a
  // file in WAL mode whose folder cannot be written and that has no -shm
  // and no -wal beside it (an archived project) is read as immutable, until
  // readsAStaleCopy says otherwise.
  //
  // On a local disk the file is kept in WAL mode with synchronous=NORMAL,
  // switched to it after its first committed write (noteCommitted), the
  // rollback journal synced (FULL) until then. On a network or FUSE file
  // system, where WAL would need every user on one computer, it uses the
  // rollback journal (DELETE) with synchronous=FULL: a file found in WAL
  // mode there is switched at once when no other program has it open, and
  // refused (ResultCode::kBusy) when one has. A -wal with changes found at
  // the open is left as it is by a connection that only reads. Closes what
  // was open before; on failure nothing is open. Without
  // `createWhenMissing` a file that does not exist is not made: the answer
  // is ResultCode::kCannotOpen, "... no such file ...".
  ResultMsg open(const std::string& path, int busyTimeoutMs, bool createWhenMissing = true);
  // To be called before a write transaction or a write outside one: the
  // answer is a failure when the file cannot be written (ResultCode::
  // kReadOnly, "attempt to write a read-only project: ...") or was deleted,
  // renamed or moved since it was opened (ResultCode::kReadOnly, "... was
  // deleted or moved ..."). Writes nothing.
  ResultMsg prepareToWrite();
  // To be called after a write was committed: switches a local file to WAL
  // mode the first time (a switch that cannot be made now is tried after
  // the next commit), and lets closing tidy the log.
  void noteCommitted();
  // Whether the connection reads the file as immutable although that no
  // longer holds (its folder can now be written, or a -wal appeared): the
  // store then opens the file again.
  bool readsAStaleCopy() const;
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
  // The journal mode to set after the first committed write (null when none).
  const char* m_pendingJournal = nullptr;
  // Opened as immutable (see open).
  bool m_immutable = false;
  // Closing must not copy the -wal into the file (nothing written yet).
  bool m_keepsLog = false;
  int m_busyTimeoutMs = 0;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_SQLITE_SQLITECONNECTION_H
