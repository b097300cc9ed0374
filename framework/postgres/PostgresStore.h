// PostgresStore: the store on a PostgreSQL server, through libpq.
//
// Internal to the PostgreSQL store module (corvant_store_postgres), made by
// its entry point; <libpq-fe.h> stays behind it.
//
// Tables. A table's name is resolved once per connection, as the server
// resolves it on the search path, to the schema that holds it (or that a
// new table is made in: the first schema of the search path); every
// statement then names it with that schema, and the write lock is that
// schema's, so that every login that reaches the same table takes the same
// lock whatever its search path. What is not a plain table of a schema of
// the database (a view, a foreign table, a temporary table) is refused, as
// is a search path none of whose schemas exists.
//
// Round trips. BEGIN (with the transaction's lock timeout), the write lock
// and a SAVEPOINT wait and go with the next statement; a RELEASE waits for
// the next statement too, or is left to COMMIT. So BasicDataDAO::save, once
// its table is known on the connection, takes three: BEGIN + lock + the
// read of the stored row; the upsert; COMMIT.
#ifndef CORVANT_FRAMEWORK_POSTGRES_POSTGRESSTORE_H
#define CORVANT_FRAMEWORK_POSTGRES_POSTGRESSTORE_H

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/Store.h"
#include "framework/TransactionDepth.h"
#include "framework/postgres/PostgresConnection.h"

namespace CorvantSpace {
namespace internal {

class PostgresStore final : public Store {
 public:
  PostgresStore() = default;
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  ResultMsg open(const std::string& uri) override;
  ResultMsg close() override;
  std::string path() const override;
  // Fails when the server refuses the session's new lock_timeout; it is
  // then set again after the next transaction.
  ResultMsg setBusyTimeout(int milliseconds) override;
  ResultMsg runInTransaction(const std::function<ResultMsg()>& body) override;
  ResultMsg saveRow(const TableRecord& row, int& id, long long& changedRows) override;
  std::vector<std::string> triggersOn(const std::string& table) override;
  // One row read (LIMIT 1); a first row whose id a record cannot carry (0;
  // one beyond 32 bits in a table another program made with a wider id) is
  // moved to the lowest free id from 1, as on SQLite.
  ResultMsg firstRowId(const std::string& table, int& id) override;
  ResultMsg deleteRows(const std::string& table, const int* id) override;
  ResultMsg selectRows(const std::string& table, const int* id, const IOrderClause* order, TableRecord& row,
                       const RowSink& sink) override;

 private:
  class Transaction;

  // Runs `sql` with `parameters` after the waiting commands, in one round
  // trip. A connection found lost, or lost on the way, while no transaction
  // is open on the server, is made again once and the round trip repeated.
  // With `around`, `aroundSql` goes right before and after it in the same
  // round trip (PostgresConnection::run).
  ResultMsg query(const std::string& sql, const PostgresParameters& parameters, PostgresResult& rows,
                  const std::string& action, const std::string& aroundSql = std::string(),
                  PostgresResult* around = nullptr, bool unnamed = false);
  // Whether a transaction of this store is open on the server.
  bool serverTransactionOpen() const { return !m_levels.empty() && m_levels.front().opened; }
  // What this connection knows of a table's name.
  struct ResolvedTable {
    std::string schema;
    std::string qualified;  // "schema"."table", as the statements name it
    std::string lock;       // the write lock of its schema
    std::string rowsWritten;  // the count of its rows written in the open transaction
    // SET LOCAL ROLE to the group that owns the schema, when the login is a
    // member of it: the table is made as the group, so that every member
    // may write it; "" to make it as the login.
    std::string createAs;
  };

  // Resolves `table` (again when it is not known to exist), and tells
  // whether it exists. Refuses a name that resolves to anything but a
  // plain table of a schema of the database.
  // `afresh`: parsed anew (a statement prepared before may answer from
  // what this transaction's first look at the catalogue found).
  ResultMsg resolveTable(const std::string& table, const ResolvedTable*& resolved, bool& exists,
                         bool afresh = false);
  // The table resolved and known to exist when it is, else resolved anew.
  ResultMsg useTable(const std::string& table, const ResolvedTable*& resolved, bool& exists);
  // The start of a statement on the rows of a table (all, or the one with
  // an id): the table as resolved (`exists` false when it does not exist)
  // and the id's text, which `parameters` point at.
  struct RowsOf {
    const ResolvedTable* resolved = nullptr;
    bool exists = false;
    std::string idText;
    PostgresParameters parameters;
  };
  // Fails when nothing is open; else resolves `table` into `target` and,
  // when it exists, queues its schema's lock and adds `id`, if any, as the
  // one parameter.
  ResultMsg useRowsOf(const std::string& table, const int* id, RowsOf& target);
  // Queues the write lock of the table's schema ahead of the next
  // statement, once per transaction (nothing outside one).
  void lockSchemaOf(const ResolvedTable& resolved);
  bool holdsLock(const std::string& schema) const;
  // Forgets the locks taken at `level` and inside it.
  void dropLocksFrom(std::size_t level);
  // Whether `table` is known to exist: seen on this connection, or inside
  // the open transaction.
  bool tableKnown(const std::string& table) const;
  void tableSeen(const std::string& table);
  ResultMsg requireOpen() const;
  // SET lock_timeout on the open session; m_sessionLockTimeout says
  // whether it took.
  ResultMsg setSessionLockTimeout();

  struct Level {
    bool opened = false;           // its BEGIN or SAVEPOINT has reached the server
    std::size_t firstCommand = 0;  // where its commands began in m_waiting
    const TransactionDepth::Savepoint* savepoint = nullptr;  // null: the outermost level
  };
  // The texts of the statements that save rows of one shape (table, column
  // names and types) into the table as resolved (`qualified`), made once
  // and kept while that shape is saved there.
  struct QualifiedSaveTexts : SaveTexts {
    std::string qualified;
  };
  const QualifiedSaveTexts& saveTextsFor(const TableRecord& row, const std::string& qualified, bool isNew);

  PostgresConnection m_connection;
  TransactionDepth m_depth;
  std::vector<Level> m_levels;              // [d - 1]: the level at depth d
  std::vector<PostgresCommand> m_waiting;  // sent ahead of the next query
  int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
  // Whether the session's lock_timeout is m_busyTimeoutMs (kSet), or is to
  // be set to it when the open transaction ends (kDue): set inside a
  // transaction, or refused by the server.
  enum class SessionLockTimeout { kSet, kDue };
  SessionLockTimeout m_sessionLockTimeout = SessionLockTimeout::kSet;
  // The first failure inside the open transaction, which leaves it aborted:
  // what every later statement of it answers, until a savepoint is rolled
  // back past it or the transaction ends.
  ResultMsg m_transactionFailure;  // set inside a transaction, applied after it
  // Tables known to exist on the connection (no CREATE, no check), and
  // those seen inside the open transaction, known once it commits.
  std::unordered_set<std::string> m_knownTables;
  std::vector<std::string> m_tablesInTransaction;
  // Table names as resolved on this connection.
  std::unordered_map<std::string, ResolvedTable> m_resolved;
  // The schemas whose write lock the open transaction holds, each with the
  // level (index in m_levels) that took it: a savepoint rolled back lets
  // go of the locks taken inside it.
  std::vector<std::pair<std::string, std::size_t>> m_locks;
  QualifiedSaveTexts m_save;
  PostgresParameters m_parameters;
  std::string m_idText;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_POSTGRES_POSTGRESSTORE_H
