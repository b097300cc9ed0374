// PostgresConnection: one libpq connection and the round trips made on it.
//
// On a connection to the server itself, statements are prepared on their
// first use, in the round trip that first runs them. Behind a connection
// pooler (found at the connection's start: the server's process id is not
// the one the pooler gave libpq) every statement is sent unnamed, parsed
// where it runs: a pooler in transaction mode hands each transaction
// whichever server connection is free, where a statement prepared by
// another transaction is missing, or one of the same name was left by
// another client.
//
// Internal to the PostgreSQL store; <libpq-fe.h> stays behind this header.
#ifndef CORVANT_FRAMEWORK_POSTGRES_POSTGRESCONNECTION_H
#define CORVANT_FRAMEWORK_POSTGRES_POSTGRESCONNECTION_H

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/ResultMsg.h"

struct pg_conn;
struct pg_result;

namespace CorvantSpace {
namespace internal {

struct FinishPostgresConnection {
  void operator()(pg_conn* connection) const;
};
struct ClearPostgresResult {
  void operator()(pg_result* result) const;
};
using PostgresResult = std::unique_ptr<pg_result, ClearPostgresResult>;

// A statement without parameters whose result is only checked (BEGIN,
// SAVEPOINT ...), sent ahead of the next query in its round trip.
struct PostgresCommand {
  std::string sql;
  std::string action;  // what failed, should it fail ("cannot start a transaction")
  int opensLevel;      // the transaction level it opens, or -1
};

// The values of a query's parameters, as libpq takes them.
struct PostgresParameters {
  std::vector<const char*> values;  // null: SQL NULL
  std::vector<int> lengths;
  std::vector<int> formats;  // 0 text, 1 binary
  void clear() {
    values.clear();
    lengths.clear();
    formats.clear();
  }
  void add(const char* value, int length, int format) {
    values.push_back(value);
    lengths.push_back(length);
    formats.push_back(format);
  }
};

class PostgresConnection {
 public:
  PostgresConnection();
  ~PostgresConnection();
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  // Connects with the URI as libpq takes it, then makes the session
  // settings (lock timeout, real texts). On failure nothing is open and the
  // answer has the code of the server's SQLSTATE (a refused or unreachable
  // server: ResultCode::kCannotOpen).
  ResultMsg open(const std::string& uri, int lockTimeoutMs);
  void close();
  bool isOpen() const { return m_connection != nullptr; }
  // Whether the connection is open but broken (the server went away).
  bool lost() const;
  // Whether a connection pooler stands between this and the server.
  bool pooled() const { return m_pooled; }
  // Connects again with the same parameters (libpq's PQreset, which also
  // finds the new primary of several hosts).
  ResultMsg reconnect(int lockTimeoutMs);

  const std::string& maskedUri() const { return m_maskedUri; }
  // "database "DB" on HOST:PORT", as the messages name the server.
  std::string description() const;

  // Runs `commands`, then the query `sql` with `parameters`, in one round
  // trip; `sql` empty:
  // the commands alone. `commandsDone` counts the commands that succeeded.
  // The query's rows are left in `rows`. A failure of a command is
  // answered with its action, one of the query with `action`.
  // `unnamed`: sent unnamed even on a connection of its own.
  // With `around`, the statement `aroundSql` (no parameters) goes right
  // before and right after the query in the same round trip, its rows left
  // in around[0] and around[1].
  ResultMsg run(const std::vector<PostgresCommand>& commands, const std::string& sql,
                const PostgresParameters& parameters, PostgresResult& rows, std::size_t& commandsDone,
                const std::string& action, const std::string& aroundSql = std::string(),
                PostgresResult* around = nullptr, bool unnamed = false);
  // Runs `sql` (several statements, no parameters) by the simple protocol
  // in one round trip; `expectedStatus`, when given, must be the command
  // tag of its last statement (COMMIT answers ROLLBACK when the
  // transaction had failed).
  ResultMsg execute(const char* sql, const std::string& action, const char* expectedStatus = nullptr);

  // `text` as an SQL string literal, quoted for this connection ("" when
  // out of memory).
  std::string literal(const std::string& text) const;

  // An answer for a failure: the code of the SQLSTATE of `result` (or of a
  // lost connection), "ACTION: MESSAGE: database "DB" on HOST:PORT", every
  // password taken out.
  ResultMsg failure(const std::string& action, const pg_result* result) const;
  // The answer after a lost connection: ResultCode::kCannotOpen.
  ResultMsg lostFailure(const std::string& action) const;

 private:
  struct Prepared {
    std::string name;
    bool ready = false;  // prepared on the current connection
  };
  Prepared& preparedFor(const std::string& sql);
  // A new name, to be prepared again on the statement's next use.
  void prepareAfresh(Prepared& prepared);
  // The query alone, in a round trip of its own: its answer, or none when
  // it is to go through the pipeline (not prepared yet, or prepared afresh
  // outside a transaction).
  std::optional<ResultMsg> runAlone(const std::string& sql, const PostgresParameters& parameters, Prepared* prepared,
                                    PostgresResult& rows, const std::string& action);
  // Sends run()'s messages and the sync that ends them (in pipeline mode);
  // `aroundSql` null: no statement around the query. Whether all went out.
  [[nodiscard]] bool sendPipeline(const std::vector<PostgresCommand>& commands, const std::string& sql,
                    const PostgresParameters& parameters, const Prepared* prepared, bool preparing,
                    const std::string* aroundSql);
  // Reads the answers of what sendPipeline() sent, up to the sync: the
  // first failure, or success.
  ResultMsg readPipeline(const std::vector<PostgresCommand>& commands, bool querying, Prepared* prepared,
                         bool preparing, PostgresResult& rows, std::size_t& commandsDone, const std::string& action,
                         PostgresResult* around);
  ResultMsg connectFailure(const std::string& action) const;
  ResultMsg applySession(int lockTimeoutMs);
  std::string scrubbed(std::string text) const;

  std::unique_ptr<pg_conn, FinishPostgresConnection> m_connection;
  std::string m_maskedUri;
  std::vector<std::string> m_secrets;
  std::unordered_map<std::string, Prepared> m_prepared;
  unsigned m_nextStatement = 0;
  bool m_pooled = false;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_POSTGRES_POSTGRESCONNECTION_H
