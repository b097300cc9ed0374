// The SQL texts of the PostgreSQL store.
//
// Internal to the PostgreSQL store. Every name in a text is a quoted
// identifier; every value is a parameter ($1, $2, ...).
#ifndef CORVANT_FRAMEWORK_POSTGRES_POSTGRES_SQL_H
#define CORVANT_FRAMEWORK_POSTGRES_POSTGRES_SQL_H

#include <string>

#include "framework/Mapper.h"

namespace CorvantSpace {

class IOrderClause;

namespace internal {
namespace postgres_sql {

constexpr const char* kBegin = "BEGIN";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";
// The write lock of every client of this framework on one schema (the
// first one of the search path, where the table is made and read), held to
// the end of the transaction: writers take it before their first read, so
// that a find-then-write runs as one, as BEGIN IMMEDIATE makes it on SQLite.
// Projects kept in schemas of one database thus do not wait for each other.
// The key is two 32-bit numbers: 1131377270 ("Corv") and the hash of the
// schema's name. Another program that writes the table takes the same lock.
constexpr const char* kTakeWriteLock =
    "SELECT pg_catalog.pg_advisory_xact_lock(1131377270, "
    "pg_catalog.hashtext(coalesce(pg_catalog.current_schema(), '')))";
// ?1 the quoted name of a table: a row when it names an ordinary or a
// partitioned table on the search_path (a view has no rows, as on SQLite).
constexpr const char* kTableExists =
    "SELECT 1 FROM pg_catalog.pg_class WHERE oid = pg_catalog.to_regclass($1) AND relkind IN ('r', 'p')";

// The session settings made on every connection: how long a lock is waited
// for (0 would mean for ever, so 0 is made 1 ms), and reals written with
// the shortest digits that read back to the same double.
std::string sessionSettings(int lockTimeoutMs);
std::string lockTimeout(int lockTimeoutMs);

// CREATE TABLE IF NOT EXISTS of the row's table: "id" integer PRIMARY KEY,
// then a column per slot by its type code (1 integer, 3 double precision,
// 2 text, 4 bytea, any other text).
std::string createTable(const TableRecord& row);
// The insert of the row's columns, every value a parameter cast to its
// column's type. A new row (parameters: the values in slot order) takes
// the id after the highest stored one and answers it; a stored id ($1 the
// id, then the values) replaces that row or is inserted under that id.
std::string insertRow(const TableRecord& row, bool isNew);
// DELETE FROM the table; of the row with $1 as id when `byId`.
std::string deleteRows(const std::string& table, bool byId);
// SELECT * of the table's rows (of the row with $1 as id when `byId`),
// sorted by `order` (may be null) and then by id.
std::string selectRows(const std::string& table, bool byId, const IOrderClause* order);
// The id of the table's first row by ascending id, as text.
std::string firstRowIdText(const std::string& table);
// The lowest id from 1 up that no row of the table has and that fits 32
// bits; NULL when none is free.
std::string lowestFreeId(const std::string& table);
// UPDATE of the row with id $2 (bigint) to id $1 (bigint).
std::string changeId(const std::string& table);

}  // namespace postgres_sql
}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_POSTGRES_POSTGRES_SQL_H
