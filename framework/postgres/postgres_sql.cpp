/*
 * Builds the texts of the statements that the PostgreSQL store sends; nothing here talks to the
 * server. Table names and schema literals arrive already quoted and are pasted in as they stand,
 * while column names are quoted here. Row values and ids never enter a text: they become numbered
 * placeholders, so the caller must bind its parameters in the order insertRow numbers them.
 */
#include "framework/postgres/postgres_sql.h"

#include "framework/DAOFinder.h"
#include "framework/quoted_identifier.h"

namespace CorvantSpace {
namespace internal {
namespace postgres_sql {

namespace {

// Serves both createTable and the parameter casts, so a value is cast to the type its column was
// created with.
const char* columnType(int typeCode) {
  switch (typeCode) {
    case kColumnInteger:
      return "integer";
    case kColumnReal:
      return "double precision";
    case kColumnBlob:
      return "bytea";
    default:
      return "text";
  }
}

void appendParameter(std::string& sql, int index, int typeCode) {
  sql += '$';
  sql += std::to_string(index);
  sql += "::";
  sql += columnType(typeCode);
}

void appendColumnList(std::string& sql, const TableRecord& row) {
  sql += " (\"id\"";
  for (int i = 0; i < row.columnCount; ++i) {
    sql += ", ";
    appendQuotedIdentifier(sql, row.columnNames[i]);
  }
  sql += ')';
}

}  // namespace

std::string lockTimeout(int lockTimeoutMs) {
  return "SET lock_timeout = " + std::to_string(lockTimeoutMs > 0 ? lockTimeoutMs : 1);
}

std::string transactionLockTimeout(int lockTimeoutMs) {
  return "SET LOCAL lock_timeout = " + std::to_string(lockTimeoutMs > 0 ? lockTimeoutMs : 1);
}

std::string rowsWrittenInTransaction(const std::string& tableLiteral) {
  const std::string table = "(" + tableLiteral + "::regclass)";
  return "SELECT pg_catalog.pg_stat_get_xact_tuples_inserted" + table +
         " + pg_catalog.pg_stat_get_xact_tuples_updated" + table + " + pg_catalog.pg_stat_get_xact_tuples_deleted" +
         table;
}

// The lock has no unlock statement: the server drops it at COMMIT or ROLLBACK. Two schemas whose
// names hash alike merely wait for each other.
std::string takeWriteLock(const std::string& schemaLiteral) {
  return "SELECT pg_catalog.pg_advisory_xact_lock(1131377270, pg_catalog.hashtext(" + schemaLiteral + "))";
}

// Two statements in one text, which libpq accepts only through the simple query protocol, without
// parameters.
std::string sessionSettings(int lockTimeoutMs) {
  return lockTimeout(lockTimeoutMs) + "; SET extra_float_digits = 3";
}

std::string createTable(const std::string& table, const TableRecord& row) {
  std::string sql;
  sql.reserve(64 + static_cast<std::size_t>(row.columnCount) * 48);
  sql = "CREATE TABLE IF NOT EXISTS ";
  sql += table;
  sql += " (\"id\" integer PRIMARY KEY";
  for (int i = 0; i < row.columnCount; ++i) {
    sql += ", ";
    appendQuotedIdentifier(sql, row.columnNames[i]);
    sql += ' ';
    sql += columnType(row.columnTypes[i]);
  }
  sql += ')';
  return sql;
}

std::string insertRow(const std::string& table, const TableRecord& row, bool isNew) {
  std::string sql;
  sql.reserve(96 + static_cast<std::size_t>(row.columnCount) * 96);
  sql = "INSERT INTO ";
  sql += table;
  appendColumnList(sql, row);
  // MAX over an empty table still yields one row, holding NULL, so COALESCE makes the first id 1.
  // With ids 3 and 7 stored, the new row gets 8.
  if (isNew) {
    // Under the write lock no other client of the framework adds a row
    // between the MAX and the INSERT.
    sql += " SELECT COALESCE(MAX(\"id\"), 0) + 1";
    for (int i = 0; i < row.columnCount; ++i) {
      sql += ", ";
      appendParameter(sql, i + 1, row.columnTypes[i]);
    }
    sql += " FROM ";
    sql += table;
    sql += " RETURNING \"id\"";
    return sql;
  }
  // The id takes $1, so slot i is bound as $(i + 2) here, against $(i + 1) for a new row.
  sql += " VALUES ($1::integer";
  for (int i = 0; i < row.columnCount; ++i) {
    sql += ", ";
    appendParameter(sql, i + 2, row.columnTypes[i]);
  }
  sql += ") ON CONFLICT (\"id\") DO ";
  // DO UPDATE needs at least one assignment, so a row without columns leaves a stored one
  // untouched.
  if (row.columnCount == 0) {
    sql += "NOTHING";
    return sql;
  }
  sql += "UPDATE SET ";
  for (int i = 0; i < row.columnCount; ++i) {
    if (i) sql += ", ";
    appendQuotedIdentifier(sql, row.columnNames[i]);
    sql += " = EXCLUDED.";
    appendQuotedIdentifier(sql, row.columnNames[i]);
  }
  return sql;
}

std::string deleteRows(const std::string& table, bool byId) {
  std::string sql = "DELETE FROM " + table;
  if (byId) sql += " WHERE \"id\" = $1";
  return sql;
}

std::string selectRows(const std::string& table, bool byId, const IOrderClause* order) {
  std::string sql;
  sql.reserve(64 + table.size());
  sql = "SELECT * FROM ";
  sql += table;
  if (byId) sql += " WHERE \"id\" = $1";
  sql += " ORDER BY ";
  if (order) {
    appendQuotedIdentifier(sql, order->columnName());
    // NULLs sort as on SQLite: below every value.
    sql += order->ascending() ? " ASC NULLS FIRST, " : " DESC NULLS LAST, ";
  }
  sql += "\"id\"";
  return sql;
}

std::string firstRowIdText(const std::string& table) {
  std::string sql = "SELECT \"id\"::text FROM " + table;
  sql += " ORDER BY \"id\" LIMIT 1";
  return sql;
}

// The candidates are 1 and each stored id plus one: ids 1, 2 and 4 give 1, 2, 3 and 5, of which 3
// is the lowest not taken. The upper bound keeps a candidate within 2147483647. NULL ids are left
// out because a single NULL makes NOT IN reject every candidate.
std::string lowestFreeId(const std::string& table) {
  const std::string& quoted = table;
  return "SELECT min(c) FROM (SELECT 1::bigint AS c UNION ALL SELECT \"id\"::bigint + 1 FROM " + quoted +
         " WHERE \"id\" BETWEEN 1 AND 2147483646) AS candidates WHERE c NOT IN (SELECT \"id\" FROM " + quoted +
         " WHERE \"id\" IS NOT NULL)";
}

std::string changeId(const std::string& table) {
  std::string sql = "UPDATE " + table;
  sql += " SET \"id\" = $1::bigint WHERE \"id\" = $2::bigint";
  return sql;
}

}  // namespace postgres_sql
}  // namespace internal
}  // namespace CorvantSpace
