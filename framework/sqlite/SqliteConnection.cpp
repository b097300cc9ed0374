#include "framework/sqlite/SqliteConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "common/ascii.h"
#include "framework/ResultCodes.h"
#include "framework/failure.h"
#include "framework/platform/file_system.h"
#include "framework/sqlite/sqlite_file_forms.h"
#include "framework/sqlite/sqlite_sql.h"

namespace CorvantSpace {
namespace internal {

void CloseSqliteDatabase::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

namespace {

// The action of a failed open, in SQLite's own words, which hosts know.
constexpr const char* kCannotOpenFile = "unable to open database file";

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

// What is at `name` (UTF-8; `path` the host's text for messages) before
// SQLite is let near it: nothing (it is made), or a regular file that is
// empty or begins with the database header. SQLite takes a file shorter
// than its header for an empty database and would write one over it, and
// it would apply a -journal or a -wal beside any file: so a file that is
// not empty must hold at least one page of the smallest size and begin
// with the header, read here without SQLite. Only when its first page is
// being rewritten (a power cut in a checkpoint or in the first write of a
// new file tears it) and a log or journal beside it proves that it holds
// the page (see sqlite_file_forms.h) is the header left to SQLite.
// FIFOs, devices and sockets are refused before anything opens them.
ResultMsg checkFileBeforeOpening(const std::string& name, const std::string& path, bool& isWal) {
  isWal = false;
  const platform::FileKindAnswer what = platform::fileKindOf(name);
  switch (what.kind) {
    case platform::FileKind::kRegular:
      break;
    case platform::FileKind::kMissing:
      return ResultMsg{};
    case platform::FileKind::kNoFolder:
    case platform::FileKind::kUnknown:
      return internal::failure(ResultCode::kCannotOpen, kCannotOpenFile, what.reason, path);
    case platform::FileKind::kDirectory:
    case platform::FileKind::kOther:
      return internal::failure(ResultCode::kCannotOpen, kCannotOpenFile,
                               path + " " + what.reason + ", not a database file");
  }
  std::uint64_t size = 0;
  if (!platform::fileSizeOf(name, size) || size == 0) return ResultMsg{};
  std::string head;
  if (!platform::readFileBytes(name, 0, sqlite_files::kHeaderBytes, head)) {
    return internal::failure(ResultCode::kCannotOpen, kCannotOpenFile, "permission denied", path);
  }
  if (size >= sqlite_files::kSmallestPage && sqlite_files::beginsWithDatabaseHeader(head)) {
    isWal = sqlite_files::headerSaysWal(head);
    return ResultMsg{};
  }
  if (size >= sqlite_files::kSmallestPage &&
      ((fileAccess(name + "-wal", SQLITE_ACCESS_EXISTS) && sqlite_files::logRestoresFirstPage(name + "-wal", size)) ||
       (fileAccess(name + "-journal", SQLITE_ACCESS_EXISTS) &&
        sqlite_files::journalRestoresFirstPage(name + "-journal", size)))) {
    return ResultMsg{};
  }
  return internal::failure(ResultCode::kNotADatabase, "file is not a database", path);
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
    return internal::failure(code & 0xff, db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(code), path);
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db.get(), busyTimeoutMs);
  sqlite3_extended_result_codes(db.get(), 0);
  // A double-quoted name is always an identifier, never a string literal.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // Reading the schema reads the file first (the busy handler waits for
  // another program's write lock) and puts right a crashed writer's
  // journal, or fails.
  const int step = sqlite3_exec(db.get(), sqlite_sql::kReadSchema, nullptr, nullptr, nullptr);
  if (step != SQLITE_OK) return fail(step);
  return ResultMsg{};
}

ResultMsg SqliteConnection::open(const std::string& path, int busyTimeoutMs, bool createWhenMissing) {
  close();
  m_busyTimeoutMs = std::max(busyTimeoutMs, 0);
  if (path.empty()) return internal::failure(ResultCode::kCannotOpen, kCannotOpenFile, "the path is empty");

  // SQLite and the system take the name in UTF-8; messages name the file
  // as the host did.
  m_file = platform::utf8FileName(path);
  const std::string& file = m_file;
  auto failed = [this](ResultMsg answer) {
    m_file.clear();
    return answer;
  };
  bool isWal = false;
  ResultMsg checked = checkFileBeforeOpening(file, path, isWal);
  if (!checked.ok()) return failed(checked);
  if (!createWhenMissing && platform::fileKindOf(file).kind == platform::FileKind::kMissing) {
    return failed(internal::failure(ResultCode::kCannotOpen, kCannotOpenFile, "no such file", path));
  }

  SqliteHandle db;
  bool immutable = false;
  ResultMsg opened = openHandle(file, SQLITE_OPEN_READWRITE | (createWhenMissing ? SQLITE_OPEN_CREATE : 0), path,
                                busyTimeoutMs, db);
  if (!opened.ok()) {
    const std::string folderRefusal = platform::writeRefusal(platform::folderOf(file));
    if (isWal && !folderRefusal.empty() &&
        (opened.code == ResultCode::kCannotOpen || opened.code == ResultCode::kReadOnly) &&
        !fileAccess(file + "-shm", SQLITE_ACCESS_EXISTS)) {
      // A file in WAL mode in a folder where its -shm index cannot be made
      // (an archived project): without -wal, nothing but the file holds its
      // data, and it is read as a file nobody changes, until the folder
      // can be written or a -wal appears (see keepCurrent).
      if (fileAccess(file + "-wal", SQLITE_ACCESS_EXISTS)) {
        return failed(internal::failure(ResultCode::kReadOnly, "cannot read " + path,
                                        "it is in WAL mode with changes in its -wal file, and its folder cannot be "
                                        "written (" + folderRefusal +
                                            "), so the -shm index cannot be made beside it: copy the project into a "
                                            "folder that can be written"));
      }
      if (file.compare(0, 2, "//") != 0) {
        opened = openHandle(uriOf(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path,
                            busyTimeoutMs, db);
        immutable = opened.ok();
      }
    } else if (opened.code == ResultCode::kReadOnly || (opened.code == ResultCode::kCannotOpen &&
                                                        fileAccess(file + "-journal", SQLITE_ACCESS_EXISTS))) {
      if (fileAccess(file + "-journal", SQLITE_ACCESS_EXISTS)) {
        const std::string refusal = platform::writeRefusal(file).empty() ? folderRefusal : platform::writeRefusal(file);
        opened = internal::failure(ResultCode::kReadOnly, "cannot read " + path,
                                   "another program's write to it was cut off, and its -journal must be rolled back "
                                   "before the file can be read, which needs the right to write the file and its "
                                   "folder (" + (refusal.empty() ? "not here" : refusal) +
                                       "): someone who may write the folder must open it once");
      }
    } else if (opened.code == ResultCode::kBusy) {
      opened.msg = failureText("cannot read " + path, "another program is writing it and did not finish within the " +
                                                        std::to_string(m_busyTimeoutMs) + " ms it was waited for (" +
                                                        opened.msg + ")");
    } else if (opened.code == ResultCode::kCannotOpen) {
      const platform::FileKindAnswer what = platform::fileKindOf(file);
      const bool missing = what.kind == platform::FileKind::kMissing || what.kind == platform::FileKind::kNoFolder;
      if (missing && !folderRefusal.empty()) {
        opened.msg = failureText(
            kCannotOpenFile, "its folder cannot be written (" + folderRefusal + "), so the file cannot be made", path);
      } else if (what.kind != platform::FileKind::kMissing && what.kind != platform::FileKind::kRegular) {
        opened.msg = failureText(kCannotOpenFile, what.reason, path);
      }
    }
  }
  if (!opened.ok()) return failed(opened);
  std::string readOnly;
  if (immutable || sqlite3_db_readonly(db.get(), "main") == 1) {
    // SQLite opens a file it may not write for reading; the reason is asked
    // of the system, for what it is.
    const std::string refusal = platform::writeRefusal(file);
    readOnly = path + " cannot be written (" +
               (refusal.empty() ? platform::writeRefusal(platform::folderOf(file)) : refusal) + ")";
  } else {
    const std::string refusal = platform::writeRefusal(platform::folderOf(file));
    if (!refusal.empty()) readOnly = path + " cannot be written (its folder: " + refusal + ")";
  }
  m_readOnlyReason = readOnly;
  m_immutable = immutable;
  m_path = path;
  ResultMsg journal = chooseJournal(db.get(), path);
  if (!journal.ok()) {
    m_readOnlyReason.clear();
    m_sharedFileSystem.clear();
    m_pendingJournal = nullptr;
    m_immutable = false;
    m_path.clear();
    return failed(journal);
  }
  // A -wal left with changes in it is left as it is when this connection
  // only reads: closing would otherwise copy it into the file and delete
  // it (see noteCommitted).
  std::uint64_t logSize = 0;
  m_keepsLog = platform::fileSizeOf(file + "-wal", logSize) && logSize > 0;
  if (m_keepsLog) sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  m_db = std::move(db);
  return ResultMsg{};
}

bool SqliteConnection::readsAStaleCopy() const {
  if (!m_immutable) return false;
  return platform::writeRefusal(platform::folderOf(m_file)).empty() || fileAccess(m_file + "-wal", SQLITE_ACCESS_EXISTS);
}

ResultMsg SqliteConnection::chooseJournal(sqlite3* db, const std::string& path) {
  m_pendingJournal = nullptr;
  const platform::FileSystemKind where = platform::fileSystemOf(m_file);
  m_sharedFileSystem = where.shared ? where.name : std::string();
  int rc = SQLITE_OK;
  const std::string mode = pragmaText(db, sqlite_sql::kJournalMode, rc);
  if (rc != SQLITE_OK) {
    return internal::failure(rc & 0xff, "cannot read the journal mode", sqlite3_errmsg(db), path);
  }
  if (!where.shared) {
    // WAL lets readers and one writer of several processes share the file;
    // synchronous=NORMAL keeps every commit across a process crash.
    // The switch writes the file, so it waits until a first write has been
    // committed (a write refused, or rolled back, leaves the file as it
    // was); until then the rollback journal is synced at every commit.
    if (mode != "wal" && m_readOnlyReason.empty()) m_pendingJournal = sqlite_sql::kJournalWal;
    rc = sqlite3_exec(db, m_pendingJournal ? sqlite_sql::kSynchronousFull : sqlite_sql::kSynchronousNormal, nullptr,
                      nullptr, nullptr);
  } else {
    // WAL's index is shared memory, which the computers sharing a network
    // file system do not share: the rollback journal there, synced at
    // every commit.
    if (mode == "wal" && m_readOnlyReason.empty()) {
      const std::string now = pragmaText(db, sqlite_sql::kJournalDelete, rc);
      if (rc != SQLITE_OK || now != "delete") {
        return internal::failure(ResultCode::kBusy, "cannot open " + path,
                                 "it is on a network file system (" + where.name +
                                     ") and in WAL mode, which works only when every program using it runs on one "
                                     "computer; another program has it open, so it cannot be switched to the "
                                     "rollback journal: close the other programs and open it again, or share the "
                                     "project through a database server");
      }
    }
    rc = sqlite3_exec(db, sqlite_sql::kSynchronousFull, nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    return internal::failure(rc & 0xff, "cannot set the durability", sqlite3_errmsg(db), path);
  }
  return ResultMsg{};
}

ResultMsg SqliteConnection::prepareToWrite() {
  if (!m_readOnlyReason.empty()) {
    return internal::failure(ResultCode::kReadOnly, "attempt to write a read-only project", m_readOnlyReason);
  }
  int moved = 0;
  if (sqlite3_file_control(m_db.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
    return internal::failure(ResultCode::kReadOnly, "cannot write " + m_path,
                             "the database file was deleted, renamed or moved since it was opened; nothing was "
                             "saved: open it again where it now is");
  }
  return ResultMsg{};
}

void SqliteConnection::noteCommitted() {
  if (m_keepsLog) {
    // This connection has written: closing it tidies the log as any
    // writer's close does.
    sqlite3_db_config(m_db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    m_keepsLog = false;
  }
  if (m_pendingJournal && switchJournal().ok()) m_pendingJournal = nullptr;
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
    // Until the switch is made, the rollback journal stays synced at every
    // commit.
    const int restored =
        switched.ok() ? sqlite3_exec(m_db.get(), sqlite_sql::kSynchronousNormal, nullptr, nullptr, nullptr) : SQLITE_OK;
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
  m_immutable = false;
  m_keepsLog = false;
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
  return internal::failure(code, action, sqlite3_errmsg(m_db.get()), m_path);
}

}  // namespace internal
}  // namespace CorvantSpace
