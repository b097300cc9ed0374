#include "framework/postgres/PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "framework/ResultCodes.h"
#include "framework/failure.h"
#include "framework/postgres/postgres_sql.h"
#include "framework/postgres/postgres_values.h"
#include "framework/quoted_identifier.h"

namespace CorvantSpace {
namespace internal {

// One level of runInTransaction. begin() queues BEGIN and the write lock
// (outermost) or a SAVEPOINT, to go with the next query; commit() ends the
// level; a level begun and not committed is rolled back when the guard
// ends: on a failed body, on an exception, on a failed commit.
class PostgresStore::Transaction {
 public:
  explicit Transaction(PostgresStore& store) : m_store(store) {}
  ~Transaction() { rollback(); }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void begin();
  ResultMsg commit();

 private:
  void rollback();
  // Leaves the level: the depth, the level's entry, and, for the outermost,
  // what waited for its end.
  void leave(bool committed);

  PostgresStore& m_store;
  bool m_open = false;
};

void PostgresStore::Transaction::begin() {
  PostgresStore& s = m_store;
  Level level;
  level.firstCommand = s.m_waiting.size();
  const int index = static_cast<int>(s.m_levels.size());
  if (s.m_depth.active()) {
    level.savepoint = &s.m_depth.nextSavepoint();
    s.m_waiting.push_back(PostgresCommand{level.savepoint->begin, "cannot start a nested transaction", index});
  } else {
    s.m_waiting.push_back(PostgresCommand{postgres_sql::kBegin, "cannot start a transaction", index});
    // Behind a pooler the session's setting stays on the server connection
    // it was made on: each transaction makes its own.
    if (s.m_connection.pooled()) {
      s.m_waiting.push_back(PostgresCommand{postgres_sql::transactionLockTimeout(s.m_busyTimeoutMs),
                                            "cannot set the lock timeout", -1});
    }
  }
  s.m_levels.push_back(level);
  s.m_depth.enter();
  m_open = true;
}

ResultMsg PostgresStore::Transaction::commit() {
  PostgresStore& s = m_store;
  const Level level = s.m_levels.back();
  const std::size_t index = s.m_levels.size() - 1;
  if (level.savepoint) {
    if (level.opened) {
      s.m_waiting.push_back(PostgresCommand{level.savepoint->release, "cannot commit a nested transaction", -1});
      // Its locks pass to the level around it.
      for (auto& lock : s.m_locks) {
        if (lock.second == index) lock.second = index - 1;
      }
    } else {
      s.dropLocksFrom(index);
      // Nothing ran inside it: its SAVEPOINT and what followed never left.
      s.m_waiting.erase(s.m_waiting.begin() + static_cast<std::ptrdiff_t>(
                                                  std::min(level.firstCommand, s.m_waiting.size())),
                        s.m_waiting.end());
    }
    leave(true);
    return ResultMsg{};
  }
  // COMMIT releases every savepoint; what waits goes no further.
  s.m_waiting.clear();
  if (!level.opened) {
    leave(true);
    return ResultMsg{};
  }
  if (s.m_connection.lost()) {
    ResultMsg lost = s.m_connection.lostFailure("cannot commit: the transaction was rolled back");
    rollback();
    return lost;
  }
  if (!s.m_transactionFailure.ok()) {
    // A statement failed and the body went on: the server would answer
    // COMMIT with a rollback.
    ResultMsg failed = s.m_transactionFailure;
    failed.msg = "cannot commit: the transaction was rolled back after a failure: " + failed.msg;
    rollback();
    return failed;
  }
  ResultMsg committed = s.m_connection.execute(postgres_sql::kCommit, "cannot commit", "COMMIT");
  if (!committed.ok()) {
    if (s.m_connection.lost()) {
      // The COMMIT may have been carried out before the connection went.
      committed = s.m_connection.lostFailure(
          "cannot commit: the connection was lost during COMMIT, so whether the transaction was stored is "
          "unknown");
    }
    rollback();
    return committed;
  }
  leave(true);
  return committed;
}

void PostgresStore::Transaction::rollback() {
  if (!m_open) return;
  PostgresStore& s = m_store;
  const Level level = s.m_levels.back();
  if (level.savepoint) {
    s.dropLocksFrom(s.m_levels.size() - 1);
    if (!level.opened) {
      s.m_waiting.erase(s.m_waiting.begin() + static_cast<std::ptrdiff_t>(
                                                  std::min(level.firstCommand, s.m_waiting.size())),
                        s.m_waiting.end());
    } else {
      // What waits is of the levels inside this one, which the rollback undoes.
      s.m_waiting.clear();
      if (!s.m_connection.lost()) {
        const std::string undo = level.savepoint->rollback + "; " + level.savepoint->release;
        // Back to before the savepoint, the transaction works again.
        if (s.m_connection.execute(undo.c_str(), "cannot roll back").ok()) s.m_transactionFailure = ResultMsg{};
      }
    }
  } else {
    s.m_waiting.clear();
    if (level.opened && !s.m_connection.lost() &&
        !s.m_connection.execute(postgres_sql::kRollback, "cannot roll back").ok() && !s.m_connection.lost()) {
      // The server refused to end the transaction on a working connection:
      // a new session, so that no half-ended transaction stays open there.
      // Its answer may be ignored: a connection it could not make is lost,
      // and the next call that uses it reconnects or answers why not.
      s.m_knownTables.clear();
      s.m_resolved.clear();
      (void)s.m_connection.reconnect(s.m_busyTimeoutMs);
    }
  }
  leave(false);
}

void PostgresStore::Transaction::leave(bool committed) {
  PostgresStore& s = m_store;
  m_open = false;
  s.m_levels.pop_back();
  s.m_depth.leave();
  if (!s.m_levels.empty()) return;
  s.m_transactionFailure = ResultMsg{};
  s.m_locks.clear();
  if (committed) s.m_knownTables.insert(s.m_tablesInTransaction.begin(), s.m_tablesInTransaction.end());
  s.m_tablesInTransaction.clear();
  if (s.m_sessionLockTimeout == SessionLockTimeout::kDue && s.m_connection.isOpen() && !s.m_connection.lost()) {
    // Set now that the transaction is over; refused, it stays due until
    // after the next one (every write transaction sets its own lock
    // timeout meanwhile).
    (void)s.setSessionLockTimeout();
  }
}

PostgresStore::~PostgresStore() { m_connection.close(); }

ResultMsg PostgresStore::open(const std::string& uri) {
  if (m_connection.isOpen()) {
    ResultMsg closed = close();
    if (!closed.ok()) return closed;
  }
  m_knownTables.clear();
  m_resolved.clear();
  return m_connection.open(uri, m_busyTimeoutMs);
}

ResultMsg PostgresStore::close() {
  if (!m_connection.isOpen()) return ResultMsg{};
  if (m_depth.active()) {
    return closeRefusedInTransaction(m_connection.maskedUri());
  }
  m_connection.close();
  m_knownTables.clear();
  m_resolved.clear();
  m_waiting.clear();
  return ResultMsg{};
}

std::string PostgresStore::path() const { return m_connection.isOpen() ? m_connection.maskedUri() : std::string(); }

ResultMsg PostgresStore::setBusyTimeout(int milliseconds) {
  m_busyTimeoutMs = clampedBusyTimeout(milliseconds);
  if (!m_connection.isOpen() || m_connection.lost()) {
    // Made with it by the next connection.
    m_sessionLockTimeout = SessionLockTimeout::kSet;
    return ResultMsg{};
  }
  if (serverTransactionOpen()) {
    // A SET inside a transaction would go with its rollback.
    m_sessionLockTimeout = SessionLockTimeout::kDue;
    return ResultMsg{};
  }
  // Refused: due, tried again after the next transaction (which sets its
  // own lock timeout meanwhile); a lost connection's next session is made
  // with it.
  return setSessionLockTimeout();
}

ResultMsg PostgresStore::setSessionLockTimeout() {
  ResultMsg set =
      m_connection.execute(postgres_sql::lockTimeout(m_busyTimeoutMs).c_str(), "cannot set the lock timeout");
  m_sessionLockTimeout = set.ok() ? SessionLockTimeout::kSet : SessionLockTimeout::kDue;
  return set;
}

ResultMsg PostgresStore::requireOpen() const {
  return m_connection.isOpen() ? ResultMsg{} : noDatabaseOpen();
}

ResultMsg PostgresStore::query(const std::string& sql, const PostgresParameters& parameters, PostgresResult& rows,
                               const std::string& action, const std::string& aroundSql,
                               PostgresResult* around, bool unnamed) {
  const bool retryable = !serverTransactionOpen();
  for (int attempt = 0;; ++attempt) {
    if (m_connection.lost()) {
      if (!retryable) {
        m_waiting.clear();
        return m_connection.lostFailure(action);
      }
      ResultMsg again = m_connection.reconnect(m_busyTimeoutMs);
      if (!again.ok()) {
        m_waiting.clear();
        return again;
      }
      m_knownTables.clear();
      m_resolved.clear();
    }
    std::size_t done = 0;
    ResultMsg result = m_connection.run(m_waiting, sql, parameters, rows, done, action, aroundSql, around, unnamed);
    if (!result.ok() && m_connection.lost() && retryable && attempt == 0) {
      continue;  // nothing of it stayed on the server: again, on a new connection
    }
    if (!m_connection.lost()) {
      for (std::size_t i = 0; i < done; ++i) {
        const int level = m_waiting[i].opensLevel;
        if (level >= 0 && static_cast<std::size_t>(level) < m_levels.size()) m_levels[level].opened = true;
      }
    }
    m_waiting.clear();
    if (!result.ok() && serverTransactionOpen()) {
      // Once a statement has failed, the server refuses the rest of the
      // transaction ("current transaction is aborted"): the first failure
      // is the one that says what went wrong.
      if (m_transactionFailure.ok()) {
        m_transactionFailure = result;
      } else {
        return m_transactionFailure;
      }
    }
    return result;
  }
}

ResultMsg PostgresStore::runInTransaction(const std::function<ResultMsg()>& body) {
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;
  Transaction transaction(*this);
  transaction.begin();
  ResultMsg result = body();  // on an exception the guard rolls back
  if (!result.ok()) return result;
  ResultMsg committed = transaction.commit();
  return committed.ok() ? result : committed;
}

bool PostgresStore::tableKnown(const std::string& table) const {
  return m_knownTables.count(table) != 0 ||
         std::find(m_tablesInTransaction.begin(), m_tablesInTransaction.end(), table) != m_tablesInTransaction.end();
}

void PostgresStore::tableSeen(const std::string& table) {
  if (m_levels.empty()) {
    m_knownTables.insert(table);
  } else {
    m_tablesInTransaction.push_back(table);
  }
}

namespace {

// What a relation of the kind `relkind` is, for a message.
const char* relationKind(char relkind) {
  switch (relkind) {
    case 'v':
      return "a view";
    case 'm':
      return "a materialized view";
    case 'f':
      return "a foreign table";
    case 'S':
      return "a sequence";
    case 'c':
      return "a composite type";
    case 'i':
    case 'I':
      return "an index";
    default:
      return "not a table";
  }
}

std::string valueAt(const PGresult* result, int row, int column) {
  return std::string(PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column)));
}

std::string valueAt(const PGresult* result, int column) { return valueAt(result, 0, column); }

// The count in the one row of `result`; -1 when there is none.
long long countIn(const PGresult* result) {
  if (!result || PQntuples(result) != 1 || PQgetisnull(result, 0, 0)) return -1;
  return std::atoll(PQgetvalue(result, 0, 0));
}

}  // namespace

ResultMsg PostgresStore::resolveTable(const std::string& table, const ResolvedTable*& resolved, bool& exists,
                                      bool afresh) {
  const std::string quoted = quotedIdentifier(table);
  PostgresParameters parameters;
  parameters.add(quoted.c_str(), static_cast<int>(quoted.size()), 0);
  PostgresResult rows;
  ResultMsg checked =
      query(postgres_sql::kResolveTable, parameters, rows, "cannot read the schema", std::string(), nullptr, afresh);
  if (!checked.ok()) return checked;
  const PGresult* result = rows.get();
  if (PQntuples(result) != 1 || PQnfields(result) != 6) {
    return failure(ResultCode::kError, "cannot read the schema", "the server's answer has another shape",
                   m_connection.description());
  }
  const std::string searchPath = valueAt(result, 4);
  if (PQgetisnull(result, 0, 0)) {
    return failure(ResultCode::kCannotOpen, "cannot use table " + table,
                   "no schema of the search path (" + searchPath + ") exists, or none may be used by this login",
                   m_connection.description());
  }
  const std::string schema = valueAt(result, 0);
  exists = !PQgetisnull(result, 0, 1);
  const bool temporary = valueAt(result, 3) == "t" || (exists && valueAt(result, 2) == "t");
  if (temporary) {
    return failure(ResultCode::kError, "cannot use table " + table,
                   (exists ? "it is a temporary table (in " + schema + ")"
                           : "the search path (" + searchPath + ") would make it a temporary table") +
                       ", which vanishes with the connection; give the project's schema",
                   m_connection.description());
  }
  if (exists) {
    const char relkind = valueAt(result, 1)[0];
    if (relkind != 'r' && relkind != 'p') {
      return failure(ResultCode::kError, "cannot use table " + table,
                     schema + "." + table + " is " + relationKind(relkind) + ", not a table",
                     m_connection.description());
    }
  }
  ResolvedTable& entry = m_resolved[table];
  if (entry.schema != schema || entry.qualified.empty()) {
    const std::string literal = m_connection.literal(schema);
    if (literal.empty()) return failure(ResultCode::kFull, "cannot read the schema", "out of memory");
    entry.schema = schema;
    entry.qualified = quotedIdentifier(schema) + "." + quoted;
    entry.lock = postgres_sql::takeWriteLock(literal);
  }
  entry.rowsWritten = postgres_sql::rowsWrittenInTransaction(m_connection.literal(entry.qualified));
  entry.createAs = PQgetisnull(result, 0, 5) ? std::string()
                                              : "SET LOCAL ROLE " + quotedIdentifier(valueAt(result, 5));
  resolved = &entry;
  if (exists) tableSeen(table);
  return checked;
}

ResultMsg PostgresStore::useTable(const std::string& table, const ResolvedTable*& resolved, bool& exists) {
  const auto found = m_resolved.find(table);
  if (found != m_resolved.end() && tableKnown(table)) {
    resolved = &found->second;
    exists = true;
    return ResultMsg{};
  }
  ResultMsg first = resolveTable(table, resolved, exists);
  if (!first.ok() || exists || m_levels.empty() || holdsLock(resolved->schema)) return first;
  // A missing table, seen before the write lock was taken: another writer
  // may be making it. Asked again under the lock.
  lockSchemaOf(*resolved);
  return resolveTable(table, resolved, exists, true);
}

bool PostgresStore::holdsLock(const std::string& schema) const {
  for (const auto& lock : m_locks) {
    if (lock.first == schema) return true;
  }
  return false;
}

void PostgresStore::lockSchemaOf(const ResolvedTable& resolved) {
  if (m_levels.empty() || holdsLock(resolved.schema)) return;
  m_waiting.push_back(PostgresCommand{resolved.lock, "cannot take the write lock", -1});
  m_locks.emplace_back(resolved.schema, m_levels.size() - 1);
}

void PostgresStore::dropLocksFrom(std::size_t level) {
  m_locks.erase(std::remove_if(m_locks.begin(), m_locks.end(),
                               [level](const std::pair<std::string, std::size_t>& lock) { return lock.second >= level; }),
                m_locks.end());
}

const PostgresStore::QualifiedSaveTexts& PostgresStore::saveTextsFor(const TableRecord& row,
                                                                     const std::string& qualified, bool isNew) {
  return keptSaveTexts(
      m_save, row, isNew, qualified == m_save.qualified,
      [&](QualifiedSaveTexts& fresh) {
        fresh.qualified = qualified;
        fresh.create = postgres_sql::createTable(qualified, row);
      },
      [&] { return postgres_sql::insertRow(qualified, row, isNew); });
}

ResultMsg PostgresStore::saveRow(const TableRecord& row, int& id, long long& changedRows) {
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;
  const std::string action = "cannot save into " + row.tableName;
  int newId = id;
  auto save = [&]() -> ResultMsg {
    const bool isNew = id == kNewRowId;
    const ResolvedTable* resolved = nullptr;
    bool exists = false;
    ResultMsg usable = useTable(row.tableName, resolved, exists);
    if (!usable.ok()) return usable;
    const QualifiedSaveTexts& texts = saveTextsFor(row, resolved->qualified, isNew);
    lockSchemaOf(*resolved);
    if (!exists) {
      const std::string action = "cannot create table " + row.tableName;
      if (!resolved->createAs.empty()) m_waiting.push_back(PostgresCommand{resolved->createAs, action, -1});
      m_waiting.push_back(PostgresCommand{texts.create, action, -1});
      if (!resolved->createAs.empty()) m_waiting.push_back(PostgresCommand{"SET LOCAL ROLE NONE", action, -1});
    }
    m_parameters.clear();
    if (!isNew) {
      m_idText = std::to_string(id);
      m_parameters.add(m_idText.c_str(), static_cast<int>(m_idText.size()), 0);
    }
    for (int i = 0; i < row.columnCount; ++i) addValueParameter(m_parameters, row.columnTypes[i], row.columnValues[i]);
    // The server's count of the table's rows written in the transaction,
    // right before and right after the statement, in its round trip: the
    // statement's own count leaves out what triggers and rules did.
    PostgresResult rows;
    PostgresResult written[2];
    ResultMsg saved = query(texts.insert[isNew ? 1 : 0], m_parameters, rows, action, resolved->rowsWritten, written);
    if (!saved.ok()) return saved;
    tableSeen(row.tableName);
    const long long before = countIn(written[0].get());
    const long long after = countIn(written[1].get());
    changedRows = before < 0 || after < 0 ? -1 : after - before;
    if (isNew && changedRows > 0) {
      if (PQntuples(rows.get()) != 1) {
        return failure(ResultCode::kError, action, "the server gave no new id", m_connection.description());
      }
      const char* text = PQgetvalue(rows.get(), 0, 0);
      const char* end = text + PQgetlength(rows.get(), 0, 0);
      int value = 0;
      const auto [last, ec] = std::from_chars(text, end, value);
      if (ec != std::errc() || last != end) {
        return failure(ResultCode::kRange, action, "the new id " + std::string(text, end) + " does not fit a 32-bit id",
                       m_connection.description());
      }
      newId = value;
    }
    return saved;
  };
  // Inside the caller's transaction the save is a part of it, with no
  // level of its own: should it fail, the transaction fails with it.
  ResultMsg result = m_depth.active() ? save() : runInTransaction(save);
  if (result.ok()) id = newId;
  return result;
}

std::vector<std::string> PostgresStore::triggersOn(const std::string& table) {
  std::vector<std::string> names;
  const auto found = m_resolved.find(table);
  if (!m_connection.isOpen() || found == m_resolved.end() || !m_transactionFailure.ok()) return names;
  PostgresParameters parameters;
  parameters.add(found->second.qualified.c_str(), static_cast<int>(found->second.qualified.size()), 0);
  PostgresResult rows;
  if (!query(postgres_sql::kTriggersOn, parameters, rows, "cannot read the triggers").ok()) return names;
  for (int r = 0; r < PQntuples(rows.get()); ++r) names.push_back(valueAt(rows.get(), r, 0));
  return names;
}

ResultMsg PostgresStore::firstRowId(const std::string& table, int& id) {
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;
  id = kNewRowId;
  const std::string action = "cannot save into " + table;
  const ResolvedTable* resolved = nullptr;
  bool exists = false;
  ResultMsg usable = useTable(table, resolved, exists);
  if (!usable.ok() || !exists) return usable;
  lockSchemaOf(*resolved);
  PostgresResult rows;
  ResultMsg read = query(postgres_sql::firstRowIdText(resolved->qualified), PostgresParameters{}, rows, action);
  if (!read.ok() || PQntuples(rows.get()) == 0) return read;
  if (PQgetisnull(rows.get(), 0, 0)) {
    return failure(ResultCode::kRange, action, "its first row has no id", m_connection.description());
  }
  const std::string stored = valueAt(rows.get(), 0);
  int value = 0;
  const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
  if (ec == std::errc() && end == stored.data() + stored.size() && value != kNewRowId) {
    id = value;
    return read;
  }
  // The first row's id is 0, the mark of a new record, or does not fit 32
  // bits (a table another program made with a wider id): the row moves to
  // the lowest free id, so that the save rewrites it. A text that is no
  // integer at all (an id column of another type) is refused. Rare, so two
  // more plain round trips.
  const ResultMsg refused = failure(ResultCode::kRange, action,
                                    "its first row has the id " + stored + ", which a record cannot carry",
                                    m_connection.maskedUri());
  const std::size_t digits = stored.find_first_not_of("0123456789", stored[0] == '-' ? 1 : 0);
  if (stored.empty() || stored == "-" || digits != std::string::npos) return refused;
  read = query(postgres_sql::lowestFreeId(resolved->qualified), PostgresParameters{}, rows, action);
  if (!read.ok()) return read;
  if (PQntuples(rows.get()) != 1 || PQgetisnull(rows.get(), 0, 0)) {
    return failure(ResultCode::kRange, action,
                   "its first row has the id " + stored + ", and no 32-bit id is free to give it",
                   m_connection.description());
  }
  const std::string freeId = valueAt(rows.get(), 0);
  const auto [last, freeEc] = std::from_chars(freeId.data(), freeId.data() + freeId.size(), value);
  if (freeEc != std::errc() || last != freeId.data() + freeId.size()) return refused;
  PostgresParameters parameters;
  parameters.add(freeId.c_str(), static_cast<int>(freeId.size()), 0);
  parameters.add(stored.c_str(), static_cast<int>(stored.size()), 0);
  ResultMsg moved = query(postgres_sql::changeId(resolved->qualified), parameters, rows, action);
  if (!moved.ok()) return moved;
  id = value;
  return ResultMsg{};
}

ResultMsg PostgresStore::useRowsOf(const std::string& table, const int* id, RowsOf& target) {
  ResultMsg open = requireOpen();
  if (!open.ok()) return open;
  ResultMsg usable = useTable(table, target.resolved, target.exists);
  if (!usable.ok() || !target.exists) return usable;
  lockSchemaOf(*target.resolved);
  if (id) {
    target.idText = std::to_string(*id);
    target.parameters.add(target.idText.c_str(), static_cast<int>(target.idText.size()), 0);
  }
  return ResultMsg{};
}

ResultMsg PostgresStore::deleteRows(const std::string& table, const int* id) {
  RowsOf target;
  ResultMsg usable = useRowsOf(table, id, target);
  if (!usable.ok() || !target.exists) return usable;
  PostgresResult rows;
  ResultMsg deleted = query(postgres_sql::deleteRows(target.resolved->qualified, id != nullptr), target.parameters,
                            rows, "cannot delete from " + table);
  if (!deleted.ok() && !serverTransactionOpen() && !m_connection.lost()) {
    // The table may have gone since it was seen: then there is nothing to delete.
    m_knownTables.erase(table);
    ResultMsg checked = resolveTable(table, target.resolved, target.exists);
    if (checked.ok() && !target.exists) return checked;
  }
  return deleted;
}

ResultMsg PostgresStore::selectRows(const std::string& table, const int* id, const IOrderClause* order,
                                    TableRecord& row, const RowSink& sink) {
  RowsOf target;
  ResultMsg usable = useRowsOf(table, id, target);
  if (!usable.ok() || !target.exists) return usable;
  PostgresResult rows;
  ResultMsg read = query(postgres_sql::selectRows(target.resolved->qualified, id != nullptr, order), target.parameters,
                         rows, "cannot read " + table);
  if (!read.ok()) {
    if (!serverTransactionOpen() && !m_connection.lost()) {
      // The table may have gone since it was seen: then it has no rows.
      m_knownTables.erase(table);
      ResultMsg checked = resolveTable(table, target.resolved, target.exists);
      if (checked.ok() && !target.exists) return checked;
    }
    return read;
  }

  // One TableRecord serves every row: all rows have the same columns, so
  // each row overwrites the same slots and the others stay empty.
  const PGresult* result = rows.get();
  const int columns = std::min(PQnfields(result), TableRecord::kMaxColumns + 0);
  row.tableName = table;
  for (int i = 0; i < columns; ++i) row.columnNames[i] = PQfname(result, i);
  clearSlotsFrom(row, columns);
  row.columnCount = columns;
  const int count = PQntuples(result);
  for (int r = 0; r < count; ++r) {
    for (int i = 0; i < columns; ++i) readValueText(result, r, i, row.columnTypes[i], row.columnValues[i]);
    ResultMsg taken = sink(row);
    if (!taken.ok()) return taken;
  }
  return ResultMsg{};
}

}  // namespace internal
}  // namespace CorvantSpace
