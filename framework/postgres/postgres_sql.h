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
// The write lock of every client of this framework on one schema, held to
// the end of the transaction: writers take it before their first statement
// on a table of that schema, so that a find-then-write runs as one, as
// BEGIN IMMEDIATE makes it on SQLite. Projects kept in schemas of one
// database thus do not wait for each other. The key is two 32-bit numbers:
// 1131377270 ("Corv") and the hash of the name of the schema that holds
// the table (`schemaLiteral`, a quoted string literal), whichever login
// asks and whatever its search path. Another program that writes the table
// takes the same lock.
std::string takeWriteLock(const std::string& schemaLiteral);
// ?1 the quoted name of a table, found as the server finds it on the
// search path. One row: the schema that holds it, or that a new table
// would be made in (the first of the search path; NULL when none of its
// schemas exists); its relkind and relpersistence (NULL when there is no
// such relation); whether that schema is a temporary one; the search
// path, for messages; and the group role that owns the schema when the
// login is a member of it but not it (NULL otherwise): a team's project,
// whose table the group is to own.
constexpr const char* kResolveTable =
    "SELECT s.nspname, c.relkind, c.relpersistence, "
    "s.oid = pg_catalog.pg_my_temp_schema() OR s.nspname LIKE 'pg\\_temp\\_%', "
    "pg_catalog.current_setting('search_path'), "
    "CASE WHEN o.rolcanlogin OR o.rolname LIKE 'pg\\_%' OR o.rolname = pg_catalog.current_user() THEN NULL "
    "WHEN pg_catalog.pg_has_role(o.oid, 'MEMBER') THEN o.rolname END "
    "FROM (SELECT pg_catalog.to_regclass($1) AS oid) AS r "
    "LEFT JOIN pg_catalog.pg_class c ON c.oid = r.oid "
    "LEFT JOIN pg_catalog.pg_namespace s ON s.oid = COALESCE(c.relnamespace, "
    "(SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = pg_catalog.current_schema())) "
    "LEFT JOIN pg_catalog.pg_roles o ON o.oid = s.nspowner";

// The rows inserted, updated and deleted in a table (`tableLiteral`, its
// qualified name as a string literal) by the open transaction so far, as
// the server counts them: the writes of triggers and rules included.
std::string rowsWrittenInTransaction(const std::string& tableLiteral);
// ?1 a table's qualified name: the names of its own triggers.
constexpr const char* kTriggersOn =
    "SELECT tgname FROM pg_catalog.pg_trigger WHERE tgrelid = $1::regclass AND NOT tgisinternal ORDER BY tgname";

// The session settings made on every connection: how long a lock is waited
// for (0 would mean for ever, so 0 is made 1 ms), and reals written with
// the shortest digits that read back to the same double.
std::string sessionSettings(int lockTimeoutMs);
std::string lockTimeout(int lockTimeoutMs);

// The lock timeout for the open transaction alone (SET LOCAL), made by
// every transaction behind a pooler, where the session's setting stays on
// whichever server connection it was made on.
std::string transactionLockTimeout(int lockTimeoutMs);

// `table` below is a table's name as the statements use it: quoted and
// qualified with its schema ("ship_4711"."T_BasicData_1").

// CREATE TABLE IF NOT EXISTS of `table`, for the row: "id" integer PRIMARY KEY,
// then a column per slot by its type code (1 integer, 3 double precision,
// 2 text, 4 bytea, any other text).
std::string createTable(const std::string& table, const TableRecord& row);
// The insert of the row's columns, every value a parameter cast to its
// column's type. A new row (parameters: the values in slot order) takes
// the id after the highest stored one and answers it; a stored id ($1 the
// id, then the values) replaces that row or is inserted under that id.
std::string insertRow(const std::string& table, const TableRecord& row, bool isNew);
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
