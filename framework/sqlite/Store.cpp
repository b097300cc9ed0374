/*
 * Keeps one SQLite connection and moves TableRecord slots into table rows and back, with SQL built
 * from the table and column names it is given. Saves, deletes and reads take the recursive mutex,
 * check that a database is open, get a statement from a cache keyed by its text, bind, step, and
 * turn an SQLite error into a ResultMsg. saveRow works inside runInTransaction, which nests
 * through savepoints counted by m_transactionDepth. open() must succeed before rows can move, and
 * close() drops the cached statements before the connection.
 */
#include "framework/sqlite/Store.h"

#include <sqlite3.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <system_error>

#include "framework/DAO.h"
#include "framework/DAOFinder.h"
#include "framework/sqlite/RealText.h"

namespace CorvantSpace {

namespace {

constexpr const char* kNoDatabaseMessage =
    "no database is open: call InstanceDataManager::instance()->open(path) first";

// An SQL identifier in double quotes, inner quotes doubled: whatever the
// name holds, it stays one identifier.
void appendQuoted(std::string& sql, const std::string& name) {
  sql += '"';
  std::size_t from = 0;
  // Each pass copies up to and including the next quote, then adds a second one: a"b becomes
  // "a""b".
  for (std::size_t quote; (quote = name.find('"', from)) != std::string::npos; from = quote + 1) {
    sql.append(name, from, quote + 1 - from);
    sql += '"';
  }
  sql.append(name, from, std::string::npos);
  sql += '"';
}

// Blob, null and unknown codes get no declared type. SQLite gives such a column BLOB affinity and
// stores values in it as they are bound.
const char* declaredType(int typeCode) {
  switch (typeCode) {
    case kColumnInteger:
      return " INTEGER";
    case kColumnReal:
      return " REAL";
    case kColumnText:
      return " TEXT";
    default:
      return "";
  }
}

// Binds one value text by its slot's type code: a text that is wholly a
// number of the column's kind is bound as that number, so that the stored
// value is exact; anything else is bound as the text itself (an empty text
// of a number column as NULL).
int bindValue(sqlite3_stmt* statement, int index, int typeCode, const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (typeCode == kColumnInteger || typeCode == kColumnReal) {
    if (text.empty()) return sqlite3_bind_null(statement, index);
    if (typeCode == kColumnInteger) {
      long long value = 0;
      auto [end, ec] = std::from_chars(first, last, value);
      // from_chars stops at the first character it cannot use, so end == last demands that the
      // whole text is the number. 12 is bound as an integer; 12a, or a number beyond 64 bits,
      // falls through to the text bind below.
      if (ec == std::errc() && end == last) return sqlite3_bind_int64(statement, index, value);
    } else {
      double value = 0;
      auto [end, ec] = std::from_chars(first, last, value);
      if (ec == std::errc() && end == last) return sqlite3_bind_double(statement, index, value);
    }
  }
  if (typeCode == kColumnBlob) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the text need not live
    // until the step. data() is not null even for an empty string, so an empty text becomes a
    // zero-length blob, not NULL.
    return sqlite3_bind_blob(statement, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
  }
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT);
}

// The value of one result column as a TableRecord slot.
void readValue(sqlite3_stmt* statement, int column, int& typeCode, std::string& text) {
  // The longest 64-bit integer takes 20 characters with its sign, so to_chars cannot run out of
  // room here.
  char buffer[kRealTextCapacity > 64 ? kRealTextCapacity : 64];
  // The type code comes from the value stored in this row, not from the column's declaration, so
  // one column can give different codes in different rows.
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: {
      typeCode = kColumnInteger;
      auto result = std::to_chars(buffer, buffer + sizeof buffer,
                                  static_cast<long long>(sqlite3_column_int64(statement, column)));
      text.assign(buffer, result.ptr);
      break;
    }
    case SQLITE_FLOAT: {
      // Shortest text that reads back to the same double.
      typeCode = kColumnReal;
      text.assign(buffer, writeRealText(buffer, sqlite3_column_double(statement, column)));
      break;
    }
    case SQLITE_TEXT: {
      typeCode = kColumnText;
      const unsigned char* bytes = sqlite3_column_text(statement, column);
      // The pointer is fetched before the size because sqlite3_column_text may convert the value,
      // and the size must be that of the result. Passing the size also keeps text with zero bytes
      // in it whole.
      text.assign(reinterpret_cast<const char*>(bytes),
                  static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
      break;
    }
    case SQLITE_BLOB: {
      typeCode = kColumnBlob;
      const void* bytes = sqlite3_column_blob(statement, column);
      std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      // SQLite answers a zero-length blob with a null pointer, which must not reach assign().
      if (size == 0) {
        text.clear();
      } else {
        text.assign(static_cast<const char*>(bytes), size);
      }
      break;
    }
    default:
      typeCode = kColumnNull;
      text.clear();
      break;
  }
}

}  // namespace

// A statement from the cache, reset and cleared when the use ends.
class InstanceDataManager::Store::CachedStatement {
 public:
  explicit CachedStatement(sqlite3_stmt* statement) : m_statement(statement) {}
  ~CachedStatement() {
    if (m_statement) {
      // Reset makes the statement ready to step again and ends its part in any read or write. It
      // keeps the bindings, so they are cleared separately: some point straight into a caller's
      // string (SQLITE_STATIC), which may be gone by the next use.
      sqlite3_reset(m_statement);
      sqlite3_clear_bindings(m_statement);
    }
  }
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;

  sqlite3_stmt* get() const { return m_statement; }
  explicit operator bool() const { return m_statement != nullptr; }

 private:
  // Borrowed from m_statements; finalizeAll is what finalizes it.
  sqlite3_stmt* m_statement;
};

InstanceDataManager::Store::~Store() { close(); }

ResultMsg InstanceDataManager::Store::open(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_db) {
    // Opening again replaces the current database. Inside a transaction close() refuses and the
    // current one stays open; if the new path fails later on, the store is left closed.
    ResultMsg closed = close();
    if (!closed.ok()) return closed;
  }
  // SQLite would take an empty name as a request for a private temporary database, so it is
  // refused here.
  if (path.empty()) return ResultMsg{SQLITE_CANTOPEN, "unable to open database file: the path is empty"};

  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own locking of the connection, so m_mutex is what keeps two threads
  // from using it at once.
  int rc = sqlite3_open_v2(path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  auto fail = [&](int code) {
    // The message is read before the handle is closed, as it belongs to the handle. The mask cuts
    // an extended code down to its primary one: 270 & 0xff is 14, SQLITE_CANTOPEN. A failed open
    // usually still yields a handle, so it is closed here as well.
    ResultMsg result{code & 0xff, std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)) + ": " + path};
    sqlite3_close_v2(db);
    return result;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db, m_busyTimeoutMs);
  sqlite3_extended_result_codes(db, 0);
  // A double-quoted name is always an identifier, never a string literal.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);

  // Read the schema before anything is written: a file that is not a
  // database fails here and is left exactly as it was.
  rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);

  // WAL lets readers and one writer of several processes share the file;
  // synchronous=NORMAL keeps every commit across a process crash. A file
  // that cannot be written stays in its journal mode and is still readable.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);

  // Set only after the steps above have passed, so a failed open leaves m_db null and requireOpen
  // keeps refusing work.
  m_db = db;
  m_path = path;
  return ResultMsg{};
}

ResultMsg InstanceDataManager::Store::close() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!m_db) return ResultMsg{};
  // runInTransaction holds the mutex for its whole length, so a depth above zero is seen here only
  // by the thread that runs the transaction, in a call made from its body.
  if (m_transactionDepth > 0) {
    return ResultMsg{SQLITE_MISUSE, "cannot close " + m_path + " inside a transaction"};
  }
  // Statements go first: with any left, sqlite3_close_v2 would keep the connection alive until the
  // last one is finalized.
  finalizeAll();
  sqlite3_close_v2(m_db);
  m_db = nullptr;
  m_path.clear();
  return ResultMsg{};
}

bool InstanceDataManager::Store::isOpen() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_db != nullptr;
}

// Answers a copy made under the lock, so a later open() or close() in another thread does not
// change what the caller holds.
std::string InstanceDataManager::Store::path() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_path;
}

void InstanceDataManager::Store::setBusyTimeout(int milliseconds) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Zero makes SQLite answer busy at once instead of waiting. The value is kept for the next
  // open() as well.
  m_busyTimeoutMs = milliseconds < 0 ? 0 : milliseconds;
  if (m_db) sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

ResultMsg InstanceDataManager::Store::requireOpen() const {
  if (m_db) return ResultMsg{};
  return ResultMsg{SQLITE_MISUSE, kNoDatabaseMessage};
}

ResultMsg InstanceDataManager::Store::failure(const std::string& action) const {
  // Reads the connection's last error, so call it straight after the failing call, before another
  // SQLite call replaces that error. An OK code is turned into SQLITE_ERROR, so that a failure
  // cannot pass for a success.
  int code = sqlite3_errcode(m_db) & 0xff;
  if (code == SQLITE_OK) code = SQLITE_ERROR;
  return ResultMsg{code, action + ": " + sqlite3_errmsg(m_db) + ": " + m_path};
}

ResultMsg InstanceDataManager::Store::execute(const char* sql, const char* action) {
  sqlite3_stmt* statement = prepare(sql);
  if (!statement) return failure(action);
  CachedStatement use(statement);
  int rc;
  // Rows the statement may yield are dropped; the loop ends on SQLITE_DONE or an error.
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  // The answer is built before `use` goes out of scope and resets the statement.
  if (rc != SQLITE_DONE) return failure(action);
  return ResultMsg{};
}

sqlite3_stmt* InstanceDataManager::Store::prepare(const std::string& sql) {
  // The whole SQL text is the key, so repeated work skips parsing. The caller borrows the
  // statement and wraps it in CachedStatement, so that the next user finds it reset.
  auto found = m_statements.find(sql);
  if (found != m_statements.end()) return found->second;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &statement, nullptr) != SQLITE_OK) {
    // The pointer is null after a failed prepare, and finalizing null does nothing, so the error
    // is still there for failure(). Nothing is cached, and the next call tries again.
    sqlite3_finalize(statement);
    return nullptr;
  }
  m_statements.emplace(sql, statement);
  return statement;
}

void InstanceDataManager::Store::finalizeAll() {
  for (auto& entry : m_statements) sqlite3_finalize(entry.second);
  m_statements.clear();
  // These pointers lead into the cache just emptied; left set, saveRow would step a finalized
  // statement. The texts stay and are prepared again when next needed.
  m_saveSql.createStatement = nullptr;
  m_saveSql.insertStatement[0] = nullptr;
  m_saveSql.insertStatement[1] = nullptr;
}

ResultMsg InstanceDataManager::Store::runInTransaction(const std::function<ResultMsg()>& body) {
  // Held until the level ends, so other threads wait for the whole body. The mutex is recursive so
  // that the body itself can call back into the store.
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;

  const bool outermost = m_transactionDepth == 0;
  // A nested call works in a savepoint of its own depth.
  std::string savepoint, release, rollbackTo;
  if (!outermost) {
    // With one level open the nested one is "corvant_1", and a call inside that "corvant_2", so
    // RELEASE and ROLLBACK TO name exactly their own level.
    const std::string name = "\"corvant_" + std::to_string(m_transactionDepth) + "\"";
    savepoint = "SAVEPOINT " + name;
    release = "RELEASE " + name;
    rollbackTo = "ROLLBACK TO " + name;
  }

  // IMMEDIATE takes the write lock at the start, where the busy timeout can wait for it. A
  // transaction that reads first and writes later may be told busy at once, halfway through its
  // work.
  ResultMsg begun = outermost ? execute("BEGIN IMMEDIATE", "cannot start a transaction")
                              : execute(savepoint.c_str(), "cannot start a nested transaction");
  if (!begun.ok()) return begun;
  // Counted only once the level has begun, so a failed begin leaves the depth as it was.
  ++m_transactionDepth;

  auto undo = [&]() {
    if (outermost) {
      execute("ROLLBACK", "cannot roll back");
    } else {
      // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE then removes it. The
      // results are ignored, so the caller gets the error that led here.
      execute(rollbackTo.c_str(), "cannot roll back");
      execute(release.c_str(), "cannot roll back");
    }
  };

  ResultMsg result;
  try {
    result = body();
  } catch (...) {
    // The depth must drop on this path too, or later calls would take themselves for nested ones.
    // The exception goes on to the caller once the work is undone.
    --m_transactionDepth;
    undo();
    throw;
  }
  --m_transactionDepth;
  if (!result.ok()) {
    undo();
    return result;
  }
  ResultMsg committed = outermost ? execute("COMMIT", "cannot commit")
                                  : execute(release.c_str(), "cannot commit");
  if (!committed.ok()) {
    // A COMMIT that fails, for instance as busy, can leave the transaction open, and the next
    // BEGIN would then fail.
    undo();
    return committed;
  }
  return result;
}

ResultMsg InstanceDataManager::Store::tableExists(const std::string& table, bool& exists) {
  sqlite3_stmt* statement = prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1");
  if (!statement) return failure("cannot read the schema");
  CachedStatement use(statement);
  // SQLITE_STATIC means no copy is made. That holds because `table` outlives `use`, which clears
  // the binding.
  sqlite3_bind_text(statement, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
  int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    exists = true;
  } else if (rc == SQLITE_DONE) {
    exists = false;
  } else {
    // `exists` is left as the caller set it, so check the result before reading it.
    return failure("cannot read the schema");
  }
  return ResultMsg{};
}

namespace {

std::string createTableSql(const TableRecord& row) {
  std::string sql;
  sql.reserve(64 + static_cast<std::size_t>(row.columnCount) * 40);
  sql = "CREATE TABLE IF NOT EXISTS ";
  appendQuoted(sql, row.tableName);
  // INTEGER PRIMARY KEY makes "id" the table's rowid, which is why saveRow can read a new id from
  // sqlite3_last_insert_rowid. A table that already exists is left as it is; no columns are added
  // to it.
  sql += " (\"id\" INTEGER PRIMARY KEY";
  for (int i = 0; i < row.columnCount; ++i) {
    sql += ", ";
    appendQuoted(sql, row.columnNames[i]);
    sql += declaredType(row.columnTypes[i]);
  }
  sql += ')';
  return sql;
}

std::string insertSql(const TableRecord& row, bool isNew) {
  std::string sql;
  sql.reserve(64 + static_cast<std::size_t>(row.columnCount) * 80);
  sql = "INSERT INTO ";
  appendQuoted(sql, row.tableName);
  if (row.columnCount == 0) {
    // With no columns there is nothing to list or update: a new row takes the defaults, and a
    // stored id is only inserted if absent.
    sql += isNew ? " DEFAULT VALUES" : " (\"id\") VALUES (?1) ON CONFLICT(\"id\") DO NOTHING";
    return sql;
  }
  sql += " (";
  if (!isNew) sql += "\"id\", ";
  for (int i = 0; i < row.columnCount; ++i) {
    if (i) sql += ", ";
    appendQuoted(sql, row.columnNames[i]);
  }
  sql += ") VALUES (";
  // Bare placeholders are numbered from 1, left to right. Two columns give "?, ?" for a new row
  // and "?, ?, ?" for a stored one, whose id comes first; saveRow binds in this order.
  const int placeholders = row.columnCount + (isNew ? 0 : 1);
  for (int i = 0; i < placeholders; ++i) sql += i ? ", ?" : "?";
  sql += ')';
  if (!isNew) {
    // `excluded` is the row that the insert tried to add, so a column rank gives
    // "rank"=excluded."rank". Updating in place keeps the values of table columns that this row
    // does not name.
    sql += " ON CONFLICT(\"id\") DO UPDATE SET ";
    for (int i = 0; i < row.columnCount; ++i) {
      if (i) sql += ", ";
      appendQuoted(sql, row.columnNames[i]);
      sql += "=excluded.";
      appendQuoted(sql, row.columnNames[i]);
    }
  }
  return sql;
}

}  // namespace

bool InstanceDataManager::Store::SaveSql::matches(const TableRecord& row) const {
  // The count is compared first, so that the loop stays within the kept names and types.
  if (row.tableName != table || static_cast<std::size_t>(row.columnCount) != names.size()) return false;
  for (int i = 0; i < row.columnCount; ++i) {
    if (row.columnTypes[i] != types[i] || row.columnNames[i] != names[i]) return false;
  }
  return true;
}

InstanceDataManager::Store::SaveSql& InstanceDataManager::Store::saveSqlFor(const TableRecord& row, bool isNew) {
  if (!m_saveSql.matches(row)) {
    // Only one shape is kept. When shapes alternate the texts are built again, but prepare() still
    // finds their statements by text.
    m_saveSql.table = row.tableName;
    m_saveSql.names.assign(row.columnNames, row.columnNames + row.columnCount);
    m_saveSql.types.assign(row.columnTypes, row.columnTypes + row.columnCount);
    m_saveSql.create = createTableSql(row);
    m_saveSql.insert[0].clear();
    m_saveSql.insert[1].clear();
    // These belong to the previous shape; kept, they would save this row into the old table.
    m_saveSql.createStatement = nullptr;
    m_saveSql.insertStatement[0] = nullptr;
    m_saveSql.insertStatement[1] = nullptr;
  }
  std::string& insert = m_saveSql.insert[isNew ? 1 : 0];
  // A built text is not empty, so empty marks one not yet built. The insert and the upsert are
  // each made when first asked for.
  if (insert.empty()) insert = insertSql(row, isNew);
  return m_saveSql;
}

ResultMsg InstanceDataManager::Store::saveRow(const TableRecord& row, int& id) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;
  if (row.tableName.empty()) return ResultMsg{SQLITE_ERROR, "cannot save a record: its mapper names no table"};
  // Checked before anything indexes the record's arrays, which have kMaxColumns slots.
  if (row.columnCount < 0 || row.columnCount > TableRecord::kMaxColumns) {
    return ResultMsg{SQLITE_ERROR, "cannot save into " + row.tableName + ": column count " +
                                       std::to_string(row.columnCount) + " is out of range"};
  }
  auto action = [&row] { return "cannot save into " + row.tableName; };

  // The new id stays here until the transaction has committed. After a failure `id` is unchanged,
  // so a new record still counts as new and can be saved again.
  int newId = id;
  ResultMsg result = runInTransaction([&]() -> ResultMsg {
    // The statements' texts are made once for each shape of row (table,
    // column names and types) and kept while the same shape is saved.
    const bool isNew = id == DAO::kNewRecordId;
    SaveSql& sql = saveSqlFor(row, isNew);
    if (!sql.createStatement) sql.createStatement = prepare(sql.create);
    sqlite3_stmt* create = sql.createStatement;
    if (!create) return failure("cannot create table " + row.tableName);
    {
      CachedStatement use(create);
      int rc;
      while ((rc = sqlite3_step(create)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) return failure("cannot create table " + row.tableName);
    }

    sqlite3_stmt*& cached = sql.insertStatement[isNew ? 1 : 0];
    // Prepared only after the CREATE has run, because SQLite looks up the table and its columns
    // when it prepares. `cached` refers into m_saveSql, so the next row of this shape finds the
    // statement there.
    if (!cached) cached = prepare(sql.insert[isNew ? 1 : 0]);
    sqlite3_stmt* statement = cached;
    if (!statement) return failure(action());
    CachedStatement use(statement);
    // SQLite counts parameters from 1: a stored row has its id at 1 and its columns from 2, a new
    // row has its columns from 1.
    int index = 1;
    if (!isNew) sqlite3_bind_int64(statement, index++, id);
    for (int i = 0; i < row.columnCount; ++i) {
      if (bindValue(statement, index++, row.columnTypes[i], row.columnValues[i]) != SQLITE_OK) {
        return failure(action());
      }
    }
    if (sqlite3_step(statement) != SQLITE_DONE) return failure(action());
    if (isNew) {
      // The value belongs to the connection, and the held mutex keeps other threads from inserting
      // in between.
      sqlite3_int64 rowid = sqlite3_last_insert_rowid(m_db);
      // Rowids have 64 bits: 3000000000, for example, is above INT_MAX (2147483647). The failure
      // is returned from inside the body, so the row just inserted is rolled back.
      if (rowid < INT_MIN || rowid > INT_MAX) {
        return ResultMsg{SQLITE_RANGE, action() + ": the new id " + std::to_string(rowid) +
                                           " does not fit a 32-bit id: " + m_path};
      }
      newId = static_cast<int>(rowid);
    }
    return ResultMsg{};
  });
  if (result.ok()) id = newId;
  return result;
}

std::unique_ptr<TableRecord> InstanceDataManager::Store::blankRecord() {
  std::unique_ptr<TableRecord> record;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Once moved out, the record belongs to this call alone, so it can be cleared without the
    // lock.
    record = std::move(m_spareRow);
  }
  if (!record) return std::make_unique<TableRecord>();
  record->tableName.clear();
  // Every slot is wiped whatever columnCount says, so that nothing of the last use shows through.
  for (int i = 0; i < TableRecord::kMaxColumns; ++i) {
    record->columnNames[i].clear();
    record->columnTypes[i] = kColumnNull;
    record->columnValues[i].clear();
  }
  record->columnCount = 0;
  return record;
}

void InstanceDataManager::Store::keepRecord(std::unique_ptr<TableRecord> record) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // One spare is kept; when there is one already, the record handed in is freed.
  if (!m_spareRow) m_spareRow = std::move(record);
}

ResultMsg InstanceDataManager::Store::deleteRow(const std::string& table, int id) {
  return deleteRows(table, &id);
}

ResultMsg InstanceDataManager::Store::deleteAll(const std::string& table) { return deleteRows(table, nullptr); }

ResultMsg InstanceDataManager::Store::deleteRows(const std::string& table, const int* id) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;
  const std::string action = "cannot delete from " + table;
  bool exists = false;
  ResultMsg checked = tableExists(table, exists);
  // A missing table has nothing to delete, and `checked` is ok then, so the call succeeds. Without
  // this test the DELETE could not be prepared.
  if (!checked.ok() || !exists) return checked;
  std::string sql = "DELETE FROM ";
  appendQuoted(sql, table);
  if (id) sql += " WHERE \"id\"=?1";
  sqlite3_stmt* statement = prepare(sql);
  if (!statement) return failure(action);
  CachedStatement use(statement);
  if (id) sqlite3_bind_int64(statement, 1, *id);
  // A DELETE that matches no row also ends in SQLITE_DONE, so an unknown id is not an error.
  if (sqlite3_step(statement) != SQLITE_DONE) return failure(action);
  return ResultMsg{};
}

ResultMsg InstanceDataManager::Store::selectRows(const std::string& table, const int* id,
                                                 const IOrderClause* order, const RowSink& sink) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;
  const std::string action = "cannot read " + table;

  // Whether the table exists is asked in the same statement, so that one
  // read serves both: a view or a temporary table of that name has no rows
  // here, as a missing table has none.
  std::string sql;
  sql.reserve(160 + 2 * table.size());
  sql = "SELECT * FROM ";
  appendQuoted(sql, table);
  sql += id ? " WHERE \"id\"=?1 AND " : " WHERE ";
  // The explicit number keeps the table name at parameter 2 even when there is no id and ?1 is
  // absent.
  sql += "EXISTS (SELECT 1 FROM sqlite_master WHERE type='table' AND name=?2)";
  sql += " ORDER BY ";
  if (order) {
    appendQuoted(sql, order->columnName());
    sql += order->ascending() ? " ASC, " : " DESC, ";
  }
  // The id settles ties and makes the order repeatable: ordering by name downwards gives ORDER BY
  // "name" DESC, "id".
  sql += "\"id\"";

  // A statement that cannot be made, or that fails, on a table that does
  // not exist means no rows; on one that does, a failure.
  auto failedUnlessMissing = [&](const ResultMsg& failed) {
    bool exists = false;
    ResultMsg checked = tableExists(table, exists);
    if (!checked.ok()) return checked;
    return exists ? failed : ResultMsg{};
  };

  sqlite3_stmt* statement = prepare(sql);
  // failure() reads the error before tableExists runs its own statement and replaces it.
  if (!statement) return failedUnlessMissing(failure(action));
  // Declared outside the block so that the statement has been reset, and the record put back,
  // before the schema is asked.
  ResultMsg failed;
  {
    CachedStatement use(statement);
    if (id) sqlite3_bind_int64(statement, 1, *id);
    sqlite3_bind_text(statement, 2, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);

    // One TableRecord serves every row: all rows have the same columns, so
    // each row overwrites the same slots and the others stay empty. It is
    // kept for the next call (a call made from `sink` gets one of its own),
    // and is made to look new before its first row is handed out.
    std::unique_ptr<TableRecord> row = std::move(m_spareRow);
    if (!row) row = std::make_unique<TableRecord>();
    struct KeepSpare {
      std::unique_ptr<TableRecord>& spare;
      std::unique_ptr<TableRecord>& row;
      ~KeepSpare() {
        // Runs on every way out, exceptions included, and before `row` itself is destroyed. If a
        // read made from `sink` has already put a spare back, this record is freed instead.
        if (!spare) spare = std::move(row);
      }
    } keep{m_spareRow, row};
    row->tableName = table;
    int columns = -1;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      if (columns < 0) {
        // Named after the first step: a statement re-prepared for a changed
        // schema has the new columns only from then on.
        columns = sqlite3_column_count(statement);
        // Columns beyond the record's slots are left out.
        if (columns > TableRecord::kMaxColumns) columns = TableRecord::kMaxColumns;
        for (int i = 0; i < columns; ++i) {
          const char* name = sqlite3_column_name(statement, i);
          // SQLite answers null when memory runs out, and a std::string cannot be made from null.
          row->columnNames[i] = name ? name : "";
        }
        for (int i = columns; i < TableRecord::kMaxColumns; ++i) {
          // Clears what an earlier use left in the slots past this table's columns; the slots
          // before them are overwritten by every row.
          row->columnNames[i].clear();
          row->columnTypes[i] = kColumnNull;
          row->columnValues[i].clear();
        }
        row->columnCount = columns;
      }
      for (int i = 0; i < columns; ++i) readValue(statement, i, row->columnTypes[i], row->columnValues[i]);
      // The same record is filled again for the next row, so a sink must take what it wants to
      // keep before it returns.
      ResultMsg taken = sink(*row);
      // The sink's own failure is answered as it is, without asking whether the table exists.
      if (!taken.ok()) return taken;
    }
    if (rc == SQLITE_DONE) return ResultMsg{};
    failed = failure(action);
  }
  // Rows may have been handed out before a failure; the table then exists.
  return failedUnlessMissing(failed);
}

}  // namespace CorvantSpace
