#include "framework/sqlite/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>

#include "common/ascii.h"
#include "framework/ResultCodes.h"
#include "framework/failure.h"
#include "framework/sqlite/SqliteTransaction.h"
#include "framework/sqlite/sqlite_sql.h"
#include "framework/sqlite/sqlite_values.h"

namespace CorvantSpace {
namespace internal {

// Closes without asking m_depth, unlike close(), since a destructor cannot refuse.
SqliteStore::~SqliteStore() {
  m_save.forgetStatements();
  m_reads.forgetStatements();
  m_connection.close();
}

ResultMsg SqliteStore::open(const std::string& path) {
  if (m_connection.isOpen()) {
    ResultMsg closed = close();
    if (!closed.ok()) return closed;
  }
  // The kept statements belong to the connection, which opening closes.
  m_save.forgetStatements();
  m_reads.forgetStatements();
  forgetKnownTable();
  return m_connection.open(path, m_busyTimeoutMs, m_createWhenMissing);
}

ResultMsg SqliteStore::close() {
  if (!m_connection.isOpen()) return ResultMsg{};
  if (m_depth.active()) {
    return closeRefusedInTransaction(m_connection.path());
  }
  m_save.forgetStatements();
  m_reads.forgetStatements();
  forgetKnownTable();
  m_connection.close();
  return ResultMsg{};
}

std::string SqliteStore::path() const { return m_connection.path(); }

std::string SqliteStore::sharedFileSystem() const { return m_connection.sharedFileSystem(); }

ResultMsg SqliteStore::setBusyTimeout(int milliseconds) {
  m_busyTimeoutMs = clampedBusyTimeout(milliseconds);
  m_connection.setBusyTimeout(m_busyTimeoutMs);
  return ResultMsg{};
}

ResultMsg SqliteStore::requireOpen() {
  if (!m_connection.isOpen()) return noDatabaseOpen();
  if (!m_depth.active() && m_connection.readsAStaleCopy()) {
    // Read as immutable while that held; now another program may change
    // the file, so it is read as any file is.
    const std::string path = m_connection.path();
    m_save.forgetStatements();
    m_reads.forgetStatements();
    forgetKnownTable();
    return m_connection.open(path, m_busyTimeoutMs, m_createWhenMissing);
  }
  return ResultMsg{};
}

ResultMsg SqliteStore::failedUnlessMissing(const std::string& table, const ResultMsg& failed) {
  bool exists = false;
  ResultMsg checked = tableExists(table, exists);
  if (!checked.ok()) return checked;
  return exists ? failed : ResultMsg{};
}

// Begins, runs `body` and commits only when it succeeds; any other way out leaves the transaction
// object to undo the work. A failure to begin is returned without running `body`.
ResultMsg SqliteStore::runInTransaction(const std::function<ResultMsg()>& body) {
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;
  // What is known of the schema holds while the transaction does; a
  // savepoint released keeps it for the transaction around it.
  struct KnownTableGuard {
    SqliteStore& store;
    bool keep = false;
    ~KnownTableGuard() {
      // `known` is declared before the transaction, so it is destroyed after it: the table is
      // forgotten once the rollback is done.
      if (!keep) store.forgetKnownTable();
    }
  } known{*this};
  // Asked before the transaction object is given m_depth, so that it tells of the caller's state
  // and not of this transaction.
  const bool outermost = !m_depth.active();
  SqliteTransaction transaction(m_connection, m_depth);
  ResultMsg begun = transaction.begin();
  if (!begun.ok()) return begun;
  ResultMsg result = body();  // on an exception the guard rolls back
  if (!result.ok()) return result;
  ResultMsg committed = transaction.commit();
  // After the outermost commit another connection may drop the table, so the knowledge is kept
  // only when an enclosing transaction goes on.
  known.keep = committed.ok() && !outermost;
  return committed.ok() ? result : committed;
}

// Sets `exists` only when the schema could be read; on a failure it keeps the caller's value.
ResultMsg SqliteStore::tableExists(const std::string& table, bool& exists) {
  sqlite3_stmt* statement = m_connection.prepare(sqlite_sql::kTableExists);
  if (!statement) return m_connection.failure("cannot read the schema");
  SqliteStatementUse use(statement);
  // SQLITE_STATIC makes no copy of the name. That holds because `use` clears the binding before
  // this method returns, while `table` is still alive.
  sqlite3_bind_text(statement, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    exists = true;
  } else if (rc == SQLITE_DONE) {
    exists = false;
  } else {
    return m_connection.failure("cannot read the schema");
  }
  return ResultMsg{};
}

// Drops only the pointers. The SQL texts stay, so the same shape can be prepared again after a
// reopen without being built anew.
void SqliteStore::SaveStatements::forgetStatements() {
  createStatement = nullptr;
  insertStatement[0] = nullptr;
  insertStatement[1] = nullptr;
}

SqliteStore::SaveStatements& SqliteStore::saveStatementsFor(const TableRecord& row, bool isNew) {
  return keptSaveTexts(
      m_save, row, isNew, true, [&row](SaveStatements& fresh) { fresh.create = sqlite_sql::createTable(row); },
      [&row, isNew] { return sqlite_sql::insertRow(row, isNew); });
}

ResultMsg SqliteStore::insertRow(SaveStatements& save, const TableRecord& row, bool isNew, int& id,
                                 long long& changedRows) {
  auto action = [&row] { return "cannot save into " + row.tableName; };
  sqlite3_stmt*& cached = save.insertStatement[isNew ? 1 : 0];
  if (!cached) cached = m_connection.prepare(save.insert[isNew ? 1 : 0]);
  sqlite3_stmt* statement = cached;
  if (!statement) return m_connection.failure(action());
  SqliteStatementUse use(statement);
  int index = 1;
  if (!isNew) sqlite3_bind_int64(statement, index++, id);
  for (int i = 0; i < row.columnCount; ++i) {
    if (bindValueText(statement, index++, row.columnTypes[i], row.columnValues[i]) != SQLITE_OK) {
      return m_connection.failure(action());
    }
  }
  // The total counts the rows that triggers change as well; the changes of
  // the statement alone would not show a row a trigger added.
  const sqlite3_int64 before = sqlite3_total_changes64(m_connection.handle());
  if (sqlite3_step(statement) != SQLITE_DONE) return m_connection.failure(action());
  changedRows = static_cast<long long>(sqlite3_total_changes64(m_connection.handle()) - before);
  if (isNew && changedRows > 0) {
    const sqlite3_int64 rowid = sqlite3_last_insert_rowid(m_connection.handle());
    if (rowid < INT_MIN || rowid > INT_MAX) {
      return failure(ResultCode::kRange, action(), "the new id " + std::to_string(rowid) + " does not fit a 32-bit id",
                     m_connection.path());
    }
    id = static_cast<int>(rowid);
  }
  return ResultMsg{};
}

ResultMsg SqliteStore::saveRow(const TableRecord& row, int& id, long long& changedRows) {
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;
  const bool isNew = id == kNewRowId;

  // Inside a write transaction that has seen the table, the insert alone
  // does the work: the table cannot have gone, and a failed statement
  // leaves nothing behind, so no savepoint is needed around it.
  if (m_depth.active() && !m_tableKnownToExist.empty() && m_tableKnownToExist == row.tableName) {
    int newId = id;
    ResultMsg result = insertRow(saveStatementsFor(row, isNew), row, isNew, newId, changedRows);
    if (result.ok()) id = newId;
    return result;
  }

  int newId = id;
  ResultMsg result = runInTransaction([&]() -> ResultMsg {
    SaveStatements& save = saveStatementsFor(row, isNew);
    if (!save.createStatement) save.createStatement = m_connection.prepare(save.create);
    sqlite3_stmt* create = save.createStatement;
    if (!create) return m_connection.failure("cannot create table " + row.tableName);
    {
      SqliteStatementUse use(create);
      int rc;
      while ((rc = sqlite3_step(create)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) return m_connection.failure("cannot create table " + row.tableName);
    }
    ResultMsg checked = checkTablePages(row.tableName, true);
    if (!checked.ok()) return checked;
    ResultMsg inserted = insertRow(save, row, isNew, newId, changedRows);
    if (inserted.ok()) m_tableKnownToExist = row.tableName;
    return inserted;
  });
  if (result.ok()) id = newId;
  return result;
}

bool SqliteStore::namesOneColumn(const std::string& a, const std::string& b) const {
  return asciiEqualIgnoringCase(a, b);
}

void SqliteStore::useMapperSpelling(TableRecord& row, const std::vector<std::string>& names) const {
  static const std::string kId = "id";
  for (int i = 0; i < row.columnCount && i < TableRecord::kMaxColumns; ++i) {
    std::string& name = row.columnNames[i];
    // The usual table, made by the framework: "id", then the mapper's
    // columns in its order, spelt as it spells them.
    const std::string& expected = i == 0 ? kId : static_cast<std::size_t>(i - 1) < names.size() ? names[i - 1] : kId;
    if (name == expected) continue;
    if (name == kId || std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (asciiEqualIgnoringCase(name, kId)) {
      name = kId;
      continue;
    }
    for (const std::string& wanted : names) {
      if (asciiEqualIgnoringCase(name, wanted)) {
        name = wanted;
        break;
      }
    }
  }
}

ResultMsg SqliteStore::checkTablePages(const std::string& table, bool forSave) {
  sqlite3_stmt* statement = m_connection.prepare(sqlite_sql::quickCheck(table));
  if (!statement) return m_connection.failure("cannot check table " + table);
  SqliteStatementUse use(statement);
  std::string found;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    std::string line = text ? reinterpret_cast<const char*>(text) : "";
    if (line == "ok") continue;
    for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at)) line.replace(at, 1, "; ");
    if (!found.empty()) found += "; ";
    found += line;
  }
  if (rc != SQLITE_DONE) return m_connection.failure("cannot check table " + table);
  if (found.empty()) return ResultMsg{};
  constexpr std::size_t kShownBytes = 300;
  if (found.size() > kShownBytes) found = found.substr(0, kShownBytes) + "...";
  return failure(ResultCode::kCorrupt, (forSave ? "cannot save into " : "cannot read ") + table,
                 "the file is damaged: SQLite's check of the table found \"" + found +
                     (forSave ? "\"; nothing was saved" : "\"") + ": restore the project from a copy",
                 m_connection.path());
}

std::vector<std::string> SqliteStore::triggersOn(const std::string& table) {
  std::vector<std::string> names;
  if (!m_connection.isOpen()) return names;
  sqlite3_stmt* statement = m_connection.prepare(sqlite_sql::kTriggersOn);
  if (!statement) return names;
  SqliteStatementUse use(statement);
  sqlite3_bind_text(statement, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(statement, 0);
    names.emplace_back(name ? reinterpret_cast<const char*>(name) : "");
  }
  return names;
}

// Resets the whole of each read, with its column names and checked preparation, but leaves `table`
// as it is.
void SqliteStore::TableReads::forgetStatements() {
  for (TableRead* read : {&all, &byId, &firstId}) *read = TableRead{};
}

// Keeps the reads of one table at a time. Turning to another table drops all three, though their
// statements stay in the connection's cache and are found again by text. The result's statement is
// null when it could not be prepared.
SqliteStore::TableRead& SqliteStore::tableRead(const std::string& table, ReadKind kind) {
  if (m_reads.table != table) {
    m_reads.forgetStatements();
    m_reads.table = table;
  }
  TableRead& read = kind == ReadKind::kAll ? m_reads.all : kind == ReadKind::kById ? m_reads.byId : m_reads.firstId;
  if (!read.statement) {
    read.statement = m_connection.prepare(kind == ReadKind::kFirstId ? sqlite_sql::firstRowId(table)
                                                                     : sqlite_sql::readRows(table, kind == ReadKind::kById));
    // SQLite's count of re-preparations is never negative, so -1 matches none and the first row
    // forces a check.
    read.checkedPreparation = -1;
  }
  return read;
}

ResultMsg SqliteStore::checkReadsTable(TableRead& read, const std::string& table, bool& isTable) {
  // The statement is stepped and holds its read open: the schema asked now
  // is the one it was prepared on.
  const int preparation = sqlite3_stmt_status(read.statement, SQLITE_STMTSTATUS_REPREPARE, 0);
  if (read.checkedPreparation == preparation) {
    isTable = true;
    return ResultMsg{};
  }
  ResultMsg checked = tableExists(table, isTable);
  if (!checked.ok() || !isTable) return checked;
  // The names are read whole before the preparation counts as checked, so
  // that memory running out half-way leaves it unchecked, to be read again.
  const int columns = sqlite3_column_count(read.statement);
  std::vector<std::string> names(static_cast<std::size_t>(columns < 0 ? 0 : columns));
  for (int i = 0; i < columns; ++i) {
    const char* name = sqlite3_column_name(read.statement, i);
    names[static_cast<std::size_t>(i)] = name ? name : "";
  }
  read.names = std::move(names);
  read.checkedPreparation = preparation;
  return ResultMsg{};
}

ResultMsg SqliteStore::firstRowId(const std::string& table, int& id) {
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;
  id = kNewRowId;
  auto saveAction = [&table] { return "cannot save into " + table; };
  sqlite3_int64 stored = 0;
  {
    TableRead& read = tableRead(table, ReadKind::kFirstId);
    sqlite3_stmt* statement = read.statement;
    if (!statement) return failedUnlessMissing(table, m_connection.failure(saveAction()));
    SqliteStatementUse use(statement);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return ResultMsg{};
    if (rc != SQLITE_ROW) return failedUnlessMissing(table, m_connection.failure(saveAction()));
    bool isTable = false;
    ResultMsg checked = checkReadsTable(read, table, isTable);
    if (!checked.ok() || !isTable) return checked;
    if (m_depth.active()) {
      ResultMsg pages = checkTablePages(table, true);
      if (!pages.ok()) return pages;
      m_tableKnownToExist = table;
    }
    if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER) {
      return failure(ResultCode::kError, saveAction(), "the id of its first row is not a whole number",
                     m_connection.path());
    }
    stored = sqlite3_column_int64(statement, 0);
  }
  if (stored != kNewRowId && stored >= INT_MIN && stored <= INT_MAX) {
    id = static_cast<int>(stored);
    return ResultMsg{};
  }
  const std::string action = saveAction();
  // Id 0 would make the record a new one, and an id beyond 32 bits does not
  // fit it: the row moves to the lowest free id, so that the save rewrites it.
  sqlite3_int64 free = 0;
  {
    sqlite3_stmt* statement = m_connection.prepare(sqlite_sql::lowestFreeId(table));
    if (!statement) return m_connection.failure(action);
    SqliteStatementUse use(statement);
    if (sqlite3_step(statement) != SQLITE_ROW) return m_connection.failure(action);
    if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER) {
      return failure(ResultCode::kRange, action,
                     "its first row has the id " + std::to_string(stored) + ", and no 32-bit id is free to give it",
                     m_connection.path());
    }
    free = sqlite3_column_int64(statement, 0);
  }
  sqlite3_stmt* statement = m_connection.prepare(sqlite_sql::changeId(table));
  if (!statement) return m_connection.failure(action);
  SqliteStatementUse use(statement);
  sqlite3_bind_int64(statement, 1, free);
  sqlite3_bind_int64(statement, 2, stored);
  if (sqlite3_step(statement) != SQLITE_DONE) return m_connection.failure(action);
  id = static_cast<int>(free);
  return ResultMsg{};
}

ResultMsg SqliteStore::deleteRows(const std::string& table, const int* id) {
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;
  const std::string action = "cannot delete from " + table;
  bool exists = false;
  ResultMsg checked = tableExists(table, exists);
  if (!checked.ok() || !exists) return checked;
  if (!m_depth.active()) {
    ResultMsg writable = m_connection.prepareToWrite();
    if (!writable.ok()) return writable;
  }
  sqlite3_stmt* statement = m_connection.prepare(sqlite_sql::deleteRows(table, id != nullptr));
  if (!statement) return m_connection.failure(action);
  SqliteStatementUse use(statement);
  if (id) sqlite3_bind_int64(statement, 1, *id);
  if (sqlite3_step(statement) != SQLITE_DONE) return m_connection.failure(action);
  if (!m_depth.active()) m_connection.noteCommitted();
  return ResultMsg{};
}

ResultMsg SqliteStore::readRowsInto(sqlite3_stmt* statement, TableRead* check, const std::string& table,
                                    TableRecord& row, const RowSink& sink, bool& stepFailed) {
  // One TableRecord serves every row: all rows have the same columns, so
  // each row overwrites the same slots and the others stay empty.
  row.tableName = table;
  int columns = -1;
  int rc;
  long long rowsRead = 0;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    // The record keeps one row: a second one is where a damaged page shows
    // (a changed cell count reads as rows nobody stored), so the table's
    // pages are checked then, unless the write transaction checked them.
    if (++rowsRead == 2 && !m_depth.active()) {
      ResultMsg pages = checkTablePages(table, false);
      if (!pages.ok()) return pages;
    }
    if (columns < 0) {
      // Named after the first step: a statement re-prepared for a changed
      // schema has the new columns only from then on.
      const std::vector<std::string>* names = nullptr;
      if (check) {
        bool isTable = false;
        ResultMsg checked = checkReadsTable(*check, table, isTable);
        if (!checked.ok() || !isTable) return checked;
        // Inside the write transaction no other connection changes the
        // schema: a save that follows needs no CREATE.
        if (m_depth.active()) {
          ResultMsg pages = checkTablePages(table, true);
          if (!pages.ok()) return pages;
          m_tableKnownToExist = table;
        }
        names = &check->names;
      }
      columns = sqlite3_column_count(statement);
      if (columns > TableRecord::kMaxColumns) columns = TableRecord::kMaxColumns;
      for (int i = 0; i < columns; ++i) {
        std::string& slot = row.columnNames[i];
        if (names) {
          const std::string& name = (*names)[static_cast<std::size_t>(i)];
          if (slot != name) slot = name;
        } else {
          const char* name = sqlite3_column_name(statement, i);
          slot = name ? name : "";
        }
      }
      clearSlotsFrom(row, columns);
      row.columnCount = columns;
    }
    for (int i = 0; i < columns; ++i) readValueText(statement, i, row.columnTypes[i], row.columnValues[i]);
    ResultMsg taken = sink(row);
    if (!taken.ok()) return taken;
  }
  if (rc == SQLITE_DONE) return ResultMsg{};
  stepFailed = true;
  return m_connection.failure("cannot read " + table);
}

ResultMsg SqliteStore::selectRows(const std::string& table, const int* id, const IOrderClause* order,
                                  TableRecord& row, const RowSink& sink) {
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;

  // The reads by id are kept per table and ask the schema once per
  // preparation; a read in another order asks it in its own statement.
  TableRead* check = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (order) {
    statement = m_connection.prepare(sqlite_sql::selectRows(table, id != nullptr, order));
  } else {
    check = &tableRead(table, id ? ReadKind::kById : ReadKind::kAll);
    statement = check->statement;
  }
  if (!statement) return failedUnlessMissing(table, m_connection.failure("cannot read " + table));
  ResultMsg result;
  bool stepFailed = false;
  {
    SqliteStatementUse use(statement);
    if (id) sqlite3_bind_int64(statement, 1, *id);
    if (order) sqlite3_bind_text(statement, 2, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    result = readRowsInto(statement, check, table, row, sink, stepFailed);
    if (!stepFailed) return result;
  }
  // Rows may have been handed out before a failure; the table then exists.
  return failedUnlessMissing(table, result);
}

}  // namespace internal
}  // namespace CorvantSpace
