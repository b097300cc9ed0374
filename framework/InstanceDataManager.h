// InstanceDataManager: the process's database.
#ifndef CORVANT_FRAMEWORK_INSTANCEDATAMANAGER_H
#define CORVANT_FRAMEWORK_INSTANCEDATAMANAGER_H

#include <functional>
#include <memory>
#include <string>

#include "framework/ResultMsg.h"
#include "framework/export.h"

namespace CorvantSpace {

namespace internal {
class StoreAccess;
}

// Owns the connection to the one database that the process's records live
// in: a SQLite file, or a table on a PostgreSQL server shared by a team.
//
// A SQLite file on a local disk is kept in WAL mode with synchronous=NORMAL
// and a busy timeout, so that several threads and processes of one computer
// can share it: a crash of the process never loses a committed save; a power
// cut may lose the saves since the last checkpoint (up to about a thousand
// in the power-cut test, docs/reliability.md) but never damages the file. On
// a network or FUSE file system it uses the rollback journal with
// synchronous=FULL instead (see sharedFileSystem). A server serves any
// number of computers.
//
// Every member is safe to call from any thread; operations on the connection
// run one at a time. With no database open, every operation of DAO and
// DAOFinder answers ResultCode::kMisuse (21) and a message that says so.
class CORVANT_PERSISTENCE_API InstanceDataManager {
 public:
  // The process-wide manager.
  static InstanceDataManager* instance();

  // Opens the database that `target` names, closing the one open before.
  //
  // A text that begins with "postgresql://" or "postgres://" (in any case)
  // is a libpq connection URI, and one that begins with a libpq keyword and
  // '=' a key/value connection string; either is handed to libpq as it
  // stands (the URI's scheme in lower case): host, port, user,
  // password, dbname, sslmode, options (for example
  // options=-csearch_path%3Dproject_7 for a schema per project), service,
  // target_session_attrs, several hosts, the PG* environment variables and
  // ~/.pgpass all work. The PostgreSQL client is loaded on the first such
  // open; without it the open fails with ResultCode::kCannotOpen (14) and a
  // message naming the missing library.
  //
  // Anything else is the path of a SQLite file, created empty when missing.
  // The path is a narrow text as the system's own narrow calls take it: on
  // Windows in the ANSI code page, as for fopen and CreateFileA, converted
  // to UTF-8 for SQLite (on a Simplified-Chinese system, code page 936,
  // "\xB4\xAC\xB2\xB0\\ship.db" is ship.db in the folder named U+8239
  // U+8236); a program whose ANSI code page is UTF-8 (the activeCodePage
  // setting of its manifest) gives UTF-8 paths, in any script. Elsewhere
  // the path is bytes, used as they stand. Messages and path() give the
  // path as it was given.
  //
  // Opening writes nothing to an existing file: a file that is not
  // empty and not a database, whatever its size, is reported
  // (ResultCode::kNotADatabase, "file is not a database: PATH") and left as
  // it is, whatever lies beside it; what is not a regular file (a folder,
  // a FIFO, a device) is refused (ResultCode::kCannotOpen) before anything
  // opens it; the switch to WAL mode follows the first committed save. A
  // project that the system does not let this user write (a read-only
  // file, folder or medium; a file in WAL mode without its -shm index in
  // such a folder) opens for reading: the finders read it, and saves answer
  // ResultCode::kReadOnly (8), "attempt to write a read-only project: ...
  // (REASON)". The open reads the file: another program's write lock held
  // past the busy timeout answers ResultCode::kBusy (5), a full disk kFull
  // (13), an I/O error 10, a crashed writer's journal that this user cannot
  // roll back kReadOnly (8) - never a read past it.
  // A file in WAL mode on a network file system is switched to the rollback
  // journal when no other program has it open, and refused
  // (ResultCode::kBusy) when one has. Inside a transaction, open and close
  // are refused with ResultCode::kLocked (6).
  //
  // Messages name the database as path() does, never with a password.
  ResultMsg open(const std::string& target);
  // As open(), but a database file that does not exist is not made: the
  // answer is ResultCode::kCannotOpen (14), "... no such file: PATH", and
  // nothing is created (for a program that only reads).
  ResultMsg openExisting(const std::string& target);
  // Closes the database; success also when none is open.
  ResultMsg close();
  bool isOpen() const;
  // What the successful open() was given, or "" when none is open; a
  // password in a URI (user:password@ or password=) shows as "***".
  std::string path() const;
  // `target` as path() would give it once open: a password masked.
  static std::string displayName(const std::string& target);
  // Whether `target` names a database on a server (a connection URI, its
  // scheme in any case, or a libpq key/value string such as "host=db
  // dbname=ship"), which open() connects to, rather than a file.
  static bool isServerTarget(const std::string& target);
  // Why open() refuses `target` without trying it, or "" when it does not:
  // a text that is most likely a connection string gone wrong (a URI with
  // spaces around it, '=' and spaces without a keyword or a folder), which
  // is never taken for a file name.
  static std::string targetRefusal(const std::string& target);
  // `text` with every password that `target` holds replaced by "***", for
  // a message of a program that connects with `target` itself.
  static std::string withoutSecrets(const std::string& target, const std::string& text);
  // The network or FUSE file system that the open database file lives on
  // ("NFS", "SMB", "FUSE", "network drive", ...), or "" on a local disk, for
  // a server, or when none is open. There the file keeps the rollback
  // journal; sharing it between computers is safe only on a server.
  std::string sharedFileSystem() const;

  // The milliseconds setBusyTimeout() sets until it is called.
  static constexpr int kDefaultBusyTimeoutMs = 10000;
  // Milliseconds a call waits for another writer's lock (on a server: the
  // lock_timeout) before it fails with ResultCode::kBusy (5); a negative
  // wait is none. Default kDefaultBusyTimeoutMs. Applies now and to later
  // opens. A server that refuses the new lock_timeout now (or inside a
  // transaction) is given it again after the next transaction, whose own
  // statements wait as set here meanwhile.
  void setBusyTimeout(int milliseconds);

  // Runs `body` inside one write transaction that takes the database's
  // write lock first (SQLite: BEGIN IMMEDIATE; PostgreSQL: a transaction
  // lock shared by every client of this framework): no other thread,
  // process or computer writes between its reads and writes. When
  // `body` answers a failure, or throws, everything it wrote is rolled back
  // and its answer (or exception) passes on. Calls nest: an inner call joins
  // the outer transaction.
  ResultMsg runInTransaction(const std::function<ResultMsg()>& body);

  InstanceDataManager(const InstanceDataManager&) = delete;
  InstanceDataManager& operator=(const InstanceDataManager&) = delete;
  ~InstanceDataManager();

 private:
  friend class internal::StoreAccess;
  struct State;  // the open store and its lock (internal)

  InstanceDataManager();
  ResultMsg openTarget(const std::string& target, bool createWhenMissing);
  // Run once at exit: closes the connection (the manager itself is never
  // destroyed, so that saves made later still get an answer).
  void closeAtExit();
  std::unique_ptr<State> m_state;
};

}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_INSTANCEDATAMANAGER_H
