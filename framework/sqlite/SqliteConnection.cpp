#include "framework/sqlite/SqliteConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "common/ascii.h"
#include "framework/ResultCodes.h"
#include "framework/platform/file_system.h"
#include "framework/sqlite/sqlite_sql.h"

namespace CorvantSpace {
namespace internal {

void CloseSqliteDatabase::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

namespace {

constexpr const char* kReadOnlyRemedy =
    " cannot be written (the file, its folder or the medium is read-only, or this user may not write it)";

// A path as a URI file name, for the parameters only a URI can carry.
std::string uriOf(const std::string& path) {
  std::string uri = "file:";
  for (char c : path) {
    switch (c) {
      case '%':
        uri += "%25";
        break;
      case '?':
        uri += "%3f";
        break;
      case '#':
        uri += "%23";
        break;
      default:
        uri += c;
    }
  }
  return uri;
}

// Asks the VFS whether `path` exists (`how` SQLITE_ACCESS_EXISTS) or can be
// written (SQLITE_ACCESS_READWRITE).
bool fileAccess(const std::string& path, int how) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  int yes = 0;
  return vfs && vfs->xAccess(vfs, path.c_str(), how, &yes) == SQLITE_OK && yes != 0;
}

// SQLite takes a file shorter than its header for an empty database (its
// VFS even reports a one-byte file as empty), and would write a database
// over it: a file that is not empty must hold at least one page of the
// smallest size and begin with the database header. A file with a rollback
// journal or a log beside it is SQLite's to judge: after a crash or a power
// cut its first page may be half written, and SQLite puts it right from the
// journal or reads it from the log.
// `name` is the file's name in UTF-8, `path` the host's text for the
// message.
ResultMsg checkHeader(sqlite3* db, const std::string& name, const std::string& path) {
  std::uint64_t size = 0;
  if (!platform::fileSizeOf(name, size) || size == 0) return ResultMsg{};
  if (fileAccess(name + "-journal", SQLITE_ACCESS_EXISTS) || fileAccess(name + "-wal", SQLITE_ACCESS_EXISTS)) {
    return ResultMsg{};
  }
  const ResultMsg notADatabase{ResultCode::kNotADatabase, "file is not a database: " + path};
  if (size < 512) return notADatabase;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods) {
    return ResultMsg{};
  }
  static const char kHeader[16] = "SQLite format 3";  // with its NUL, 16 bytes
  char head[16] = {};
  if (file->pMethods->xRead(file, head, 16, 0) == SQLITE_OK && std::memcmp(head, kHeader, 16) == 0) {
    return ResultMsg{};
  }
  return notADatabase;
}

// The first column of the first row of `sql`, lower case; "" when none.
std::string pragmaText(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  std::string text;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      const unsigned char* value = sqlite3_column_text(statement, 0);
      if (value) text = reinterpret_cast<const char*>(value);
      internal::asciiLowerInPlace(text);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return text;
}

}  // namespace

ResultMsg SqliteConnection::openHandle(const std::string& name, int flags, const std::string& path,
                                       int busyTimeoutMs, SqliteHandle& db) const {
  sqlite3* opened = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &opened, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  db.reset(opened);
  auto fail = [&](int code) {
    return ResultMsg{code & 0xff, std::string(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(code)) + ": " + path};
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db.get(), busyTimeoutMs);
  sqlite3_extended_result_codes(db.get(), 0);
  // A double-quoted name is always an identifier, never a string literal.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);

  // Look at the file before SQLite does, then read the schema; neither
  // writes, so a file that is not a database is left exactly as it was.
  ResultMsg head = checkHeader(db.get(), m_file, path);
  if (!head.ok()) return head;
  const int step = sqlite3_exec(db.get(), sqlite_sql::kReadSchema, nullptr, nullptr, nullptr);
  if (step != SQLITE_OK) return fail(step);
  return ResultMsg{};
}

ResultMsg SqliteConnection::open(const std::string& path, int busyTimeoutMs) {
  close();
  m_busyTimeoutMs = std::max(busyTimeoutMs, 0);
  if (path.empty()) return ResultMsg{ResultCode::kCannotOpen, "unable to open database file: the path is empty"};

  // SQLite and the system take the name in UTF-8; messages name the file
  // as the host did.
  m_file = platform::utf8FileName(path);
  const std::string& file = m_file;
  SqliteHandle db;
  std::string readOnly;
  ResultMsg opened = openHandle(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path, busyTimeoutMs, db);
  if (!opened.ok() && opened.code != ResultCode::kNotADatabase && fileAccess(file, SQLITE_ACCESS_EXISTS)) {
    // A file this user may read but not change, or one in WAL mode in a
    // folder where the -shm index cannot be made: open it for reading. A
    // WAL file without its index can be read only as a file nobody
    // changes, which holds when no -wal file beside it has changes.
    ResultMsg reading = openHandle(file, SQLITE_OPEN_READONLY, path, busyTimeoutMs, db);
    if (!reading.ok() && reading.code != ResultCode::kNotADatabase) {
      if (fileAccess(file + "-wal", SQLITE_ACCESS_EXISTS)) {
        reading = ResultMsg{ResultCode::kReadOnly,
                            "cannot read " + path + ": it is in WAL mode with changes in its -wal file, and " +
                                "its folder cannot be written, so the -shm index cannot be made beside it: " +
                                "copy the project into a folder that can be written"};
      } else if (file.compare(0, 2, "//") != 0) {
        reading = openHandle(uriOf(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path,
                             busyTimeoutMs, db);
      }
    }
    if (reading.ok() || reading.code == ResultCode::kNotADatabase || reading.code == ResultCode::kReadOnly) {
      opened = reading;
      readOnly = path + kReadOnlyRemedy;
    }
  }
  if (!opened.ok()) {
    m_file.clear();
    return opened;
  }
  if (readOnly.empty() &&
      (sqlite3_db_readonly(db.get(), "main") == 1 ||
       !platform::folderIsWritable(file))) {
    readOnly = path + kReadOnlyRemedy;
  }
  m_readOnlyReason = readOnly;
  m_path = path;
  ResultMsg journal = chooseJournal(db.get(), path);
  if (!journal.ok()) {
    m_readOnlyReason.clear();
    m_sharedFileSystem.clear();
    m_pendingJournal = nullptr;
    m_path.clear();
    m_file.clear();
    return journal;
  }
  m_db = std::move(db);
  return ResultMsg{};
}

ResultMsg SqliteConnection::chooseJournal(sqlite3* db, const std::string& path) {
  m_pendingJournal = nullptr;
  const platform::FileSystemKind where = platform::fileSystemOf(m_file);
  m_sharedFileSystem = where.shared ? where.name : std::string();
  int rc = SQLITE_OK;
  const std::string mode = pragmaText(db, sqlite_sql::kJournalMode, rc);
  if (rc != SQLITE_OK) {
    return ResultMsg{rc & 0xff, "cannot read the journal mode: " + std::string(sqlite3_errmsg(db)) + ": " + path};
  }
  if (!where.shared) {
    // WAL lets readers and one writer of several processes share the file;
    // synchronous=NORMAL keeps every commit across a process crash. The
    // switch writes the file, so it waits for the first write.
    if (mode != "wal" && m_readOnlyReason.empty()) m_pendingJournal = sqlite_sql::kJournalWal;
    rc = sqlite3_exec(db, sqlite_sql::kSynchronousNormal, nullptr, nullptr, nullptr);
  } else {
    // WAL's index is shared memory, which the computers sharing a network
    // file system do not share: the rollback journal there, synced at
    // every commit.
    if (mode == "wal" && m_readOnlyReason.empty()) {
      const std::string now = pragmaText(db, sqlite_sql::kJournalDelete, rc);
      if (rc != SQLITE_OK || now != "delete") {
        return ResultMsg{ResultCode::kBusy,
                         "cannot open " + path + ": it is on a network file system (" + where.name +
                             ") and in WAL mode, which works only when every program using it runs on one "
                             "computer; another program has it open, so it cannot be switched to the rollback "
                             "journal: close the other programs and open it again, or share the project "
                             "through a database server"};
      }
    }
    rc = sqlite3_exec(db, sqlite_sql::kSynchronousFull, nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    return ResultMsg{rc & 0xff, "cannot set the durability: " + std::string(sqlite3_errmsg(db)) + ": " + path};
  }
  return ResultMsg{};
}

ResultMsg SqliteConnection::prepareToWrite() {
  if (!m_readOnlyReason.empty()) {
    return ResultMsg{ResultCode::kReadOnly, "attempt to write a read-only project: " + m_readOnlyReason};
  }
  int moved = 0;
  if (sqlite3_file_control(m_db.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
    return ResultMsg{ResultCode::kReadOnly,
                     "cannot write " + m_path + ": the database file was deleted, renamed or moved since it "
                     "was opened; nothing was saved: open it again where it now is"};
  }
  if (m_pendingJournal) {
    ResultMsg switched = switchJournal();
    if (!switched.ok()) return switched;
    m_pendingJournal = nullptr;
  }
  return ResultMsg{};
}

ResultMsg SqliteConnection::switchJournal() {
  // The switch rewrites the file's first page through the rollback journal;
  // with synchronous=FULL, so that a power cut in the middle leaves the file
  // as it was (a new file: empty), never half a page. It reads the page and
  // then asks for the write lock, and SQLite does not wait for a lock it is
  // asked for with a read already under way: while another program writes
  // (or switches the same new file), the switch answers "database is
  // locked" at once. So it is tried again, as the busy handler would wait,
  // until the busy timeout has passed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_busyTimeoutMs);
  std::chrono::milliseconds pause(1);
  for (;;) {
    int rc = sqlite3_exec(m_db.get(), sqlite_sql::kSynchronousFull, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) pragmaText(m_db.get(), m_pendingJournal, rc);
    // The answer names the switch's own error, before the restore runs.
    ResultMsg switched = rc == SQLITE_OK ? ResultMsg{} : failure("cannot switch the file to WAL mode");
    const int restored = sqlite3_exec(m_db.get(), sqlite_sql::kSynchronousNormal, nullptr, nullptr, nullptr);
    const auto now = std::chrono::steady_clock::now();
    if (switched.code == ResultCode::kBusy && now < deadline) {
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
      continue;
    }
    if (!switched.ok()) return switched;
    if (restored != SQLITE_OK) return failure("cannot switch the file to WAL mode");
    return ResultMsg{};
  }
}

void SqliteConnection::close() {
  m_statements.clear();
  m_db.reset();
  m_path.clear();
  m_file.clear();
  m_sharedFileSystem.clear();
  m_readOnlyReason.clear();
  m_pendingJournal = nullptr;
}

void SqliteConnection::setBusyTimeout(int milliseconds) {
  m_busyTimeoutMs = std::max(milliseconds, 0);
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
