/*
 * Builds statement texts only; preparing, binding and running them is left to the caller. Table
 * and column names are written in through appendQuotedIdentifier, because SQL cannot bind an
 * identifier, while values stay placeholders that the caller must bind in the order the text
 * fixes. The functions share no state. What ties them together is the "id" column that createTable
 * declares as primary key, on whose uniqueness the upserts of insertRow rely.
 */
#include "framework/sqlite/sqlite_sql.h"

#include "framework/DAOFinder.h"
#include "framework/quoted_identifier.h"

namespace CorvantSpace {
namespace internal {
namespace sqlite_sql {

namespace {

const char* declaredType(int typeCode) {
  switch (typeCode) {
    case kColumnInteger:
      return " INTEGER";
    case kColumnReal:
      return " REAL";
    case kColumnText:
      return " TEXT";
    default:
      // Without a declared type SQLite applies no conversion to a column, so blobs and other slots
      // are stored as bound.
      return "";
  }
}

}  // namespace

// A table that already exists is left as it is, even when its columns differ from the row's.
std::string createTable(const TableRecord& row) {
  std::string sql;
  sql.reserve(64 + static_cast<std::size_t>(row.columnCount) * 40);
  sql = "CREATE TABLE IF NOT EXISTS ";
  appendQuotedIdentifier(sql, row.tableName);
  sql += " (\"id\" INTEGER PRIMARY KEY";
  for (int i = 0; i < row.columnCount; ++i) {
    sql += ", ";
    appendQuotedIdentifier(sql, row.columnNames[i]);
    sql += declaredType(row.columnTypes[i]);
  }
  sql += ')';
  return sql;
}

std::string insertRow(const TableRecord& row, bool isNew) {
  std::string sql;
  sql.reserve(64 + static_cast<std::size_t>(row.columnCount) * 80);
  sql = "INSERT INTO ";
  appendQuotedIdentifier(sql, row.tableName);
  if (row.columnCount == 0) {
    // Setting the id to itself alters nothing stored yet counts as one changed row, where DO
    // NOTHING would count none.
    sql += isNew ? " DEFAULT VALUES" : " (\"id\") VALUES (?1) ON CONFLICT(\"id\") DO UPDATE SET \"id\"=excluded.\"id\"";
    return sql;
  }
  sql += " (";
  if (!isNew) sql += "\"id\", ";
  for (int i = 0; i < row.columnCount; ++i) {
    if (i) sql += ", ";
    appendQuotedIdentifier(sql, row.columnNames[i]);
  }
  sql += ") VALUES (";
  // The id takes the first place: two columns give two placeholders for a new row and three for a
  // stored one, whose values then start at ?2.
  const int placeholders = row.columnCount + (isNew ? 0 : 1);
  for (int i = 0; i < placeholders; ++i) sql += i ? ", ?" : "?";
  sql += ')';
  if (!isNew) {
    sql += " ON CONFLICT(\"id\") DO UPDATE SET ";
    for (int i = 0; i < row.columnCount; ++i) {
      if (i) sql += ", ";
      appendQuotedIdentifier(sql, row.columnNames[i]);
      sql += "=excluded.";
      appendQuotedIdentifier(sql, row.columnNames[i]);
    }
  }
  return sql;
}

std::string deleteRows(const std::string& table, bool byId) {
  std::string sql = "DELETE FROM ";
  appendQuotedIdentifier(sql, table);
  if (byId) sql += " WHERE \"id\"=?1";
  return sql;
}

std::string firstRowId(const std::string& table) {
  std::string sql = "SELECT \"id\" FROM ";
  appendQuotedIdentifier(sql, table);
  sql += " ORDER BY \"id\" LIMIT 1";
  return sql;
}

std::string lowestFreeId(const std::string& table) {
  std::string quoted;
  appendQuotedIdentifier(quoted, table);
  // Candidates are 1 and the successor of each id in the range, so none exceeds 2147483647. Ids 1,
  // 2 and 4 give 1, 2, 3 and 5, of which 3 is the lowest free. NOT IN over a set with a NULL is
  // never true, hence the last filter.
  return "SELECT min(c) FROM (SELECT 1 AS c UNION ALL SELECT \"id\" + 1 FROM " + quoted +
         " WHERE \"id\" BETWEEN 1 AND 2147483646) WHERE c NOT IN (SELECT \"id\" FROM " + quoted +
         " WHERE \"id\" IS NOT NULL)";
}

std::string quickCheck(const std::string& table) {
  std::string sql = "PRAGMA quick_check(";
  appendQuotedIdentifier(sql, table);
  sql += ')';
  return sql;
}

std::string changeId(const std::string& table) {
  std::string sql = "UPDATE ";
  appendQuotedIdentifier(sql, table);
  sql += " SET \"id\"=?1 WHERE \"id\"=?2";
  return sql;
}

std::string selectRows(const std::string& table, bool byId, const IOrderClause* order) {
  // Whether the table exists is asked in the same statement, so that one
  // read serves both: a view or a temporary table of that name has no rows
  // here, as a missing table has none.
  std::string sql;
  sql.reserve(160 + 2 * table.size());
  sql = "SELECT * FROM ";
  appendQuotedIdentifier(sql, table);
  // The table name stays at ?2 without ?1 in the text, so its bind index does not depend on byId.
  sql += byId ? " WHERE \"id\"=?1 AND " : " WHERE ";
  sql += "EXISTS (SELECT 1 FROM sqlite_master WHERE type='table' AND name=?2 COLLATE NOCASE)";
  sql += " ORDER BY ";
  if (order) {
    appendQuotedIdentifier(sql, order->columnName());
    sql += order->ascending() ? " ASC, " : " DESC, ";
  }
  sql += "\"id\"";
  return sql;
}

std::string readRows(const std::string& table, bool byId) {
  std::string sql;
  sql.reserve(48 + 2 * table.size());
  sql = "SELECT * FROM ";
  appendQuotedIdentifier(sql, table);
  if (byId) sql += " WHERE \"id\"=?1";
  sql += " ORDER BY \"id\"";
  return sql;
}

}  // namespace sqlite_sql
}  // namespace internal
}  // namespace CorvantSpace
