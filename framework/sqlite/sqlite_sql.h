// The SQL texts of the SQLite store.
//
// Internal to the persistence framework. Every name in a text is a quoted
// identifier; every value is a parameter.
#ifndef CORVANT_FRAMEWORK_SQLITE_SQLITE_SQL_H
#define CORVANT_FRAMEWORK_SQLITE_SQLITE_SQL_H

#include <string>

#include "framework/Mapper.h"

namespace CorvantSpace {

class IOrderClause;

namespace internal {
namespace sqlite_sql {

// Reads the schema: fails on a file that is not a database, writes nothing.
constexpr const char* kReadSchema = "SELECT count(*) FROM sqlite_master";
constexpr const char* kJournalMode = "PRAGMA journal_mode";
constexpr const char* kJournalWal = "PRAGMA journal_mode=WAL";
constexpr const char* kJournalDelete = "PRAGMA journal_mode=DELETE";
constexpr const char* kSynchronousNormal = "PRAGMA synchronous=NORMAL";
constexpr const char* kSynchronousFull = "PRAGMA synchronous=FULL";
// Takes the write lock at once, so that the transaction's reads and writes
// see no other writer in between.
constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";
// ?1 the table name, matched as SQLite matches names: ASCII letters
// without regard to case.
constexpr const char* kTableExists =
    "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE";
// The names of the triggers on the table ?1 (matched as kTableExists does).
constexpr const char* kTriggersOn =
    "SELECT name FROM sqlite_master WHERE type='trigger' AND tbl_name=?1 COLLATE NOCASE "
    "UNION ALL SELECT name FROM sqlite_temp_master WHERE type='trigger' AND tbl_name=?1 COLLATE NOCASE "
    "ORDER BY 1";

// CREATE TABLE IF NOT EXISTS of the row's table: "id" INTEGER PRIMARY KEY,
// then a column per slot, declared by its type code.
std::string createTable(const TableRecord& row);
// The insert of the row's columns: a new row (parameters: the values in
// slot order), or an upsert of a stored id (?1 the id, then the values);
// either changes one row, also when the row has no columns but its id.
std::string insertRow(const TableRecord& row, bool isNew);
// DELETE FROM the table; of the row with ?1 as id when `byId`.
std::string deleteRows(const std::string& table, bool byId);
// The id of the table's first row by id (one row, one column, or none).
std::string firstRowId(const std::string& table);
// The lowest id from 1 that no row of the table has, within 32 bits (NULL
// when every one is taken).
std::string lowestFreeId(const std::string& table);
// SQLite's quick check of the table's pages (and its indexes): one row
// "ok", or a row per fault found.
std::string quickCheck(const std::string& table);
// Gives the row with ?2 as id the id ?1.
std::string changeId(const std::string& table);
// SELECT * of the table's rows (of the row with ?1 as id when `byId`),
// empty unless ?2 names a table of the schema, sorted by `order` (may be
// null) and then by id.
std::string selectRows(const std::string& table, bool byId, const IOrderClause* order);
// SELECT * of the table's rows by id (of the row with ?1 as id when
// `byId`), without the schema test of selectRows: the store asks the
// schema itself, once per preparation of the statement.
std::string readRows(const std::string& table, bool byId);

}  // namespace sqlite_sql
}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_SQLITE_SQLITE_SQL_H
