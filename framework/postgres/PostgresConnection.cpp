#include "framework/postgres/PostgresConnection.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "framework/ResultCodes.h"
#include "framework/failure.h"
#include "framework/postgres/postgres_codes.h"
#include "framework/postgres/postgres_sql.h"
#include "framework/postgres/postgres_target.h"
#include "framework/target_text.h"

namespace CorvantSpace {
namespace internal {

namespace {

// Notices (CREATE TABLE IF NOT EXISTS of a table that exists, ...) are not
// for the host's console.
void ignoreNotice(void*, const char*) {}

// A null result, which libpq gives when it is out of memory or the connection fails, has status
// PGRES_FATAL_ERROR and so counts as a failure.
bool succeeded(const PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// "cached plan must not change result type": a prepared statement's table
// was made anew under it.
bool planChanged(const PGresult* result) {
  const char* sqlstate = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  return sqlstate && std::strcmp(sqlstate, "0A000") == 0;
}

bool isSqlStateChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// libpq's text of a failed connection attempt, reported verbosely: the
// lines of every host tried, each server failure as "SEVERITY:  CODE: TEXT"
// and followed by a LOCATION line. Gives the text without the codes and the
// LOCATION lines, its lines joined by "; ", and the last code in `sqlstate`.
std::string connectionText(const char* message, std::string& sqlstate) {
  std::string text;
  const char* line = message ? message : "";
  while (*line) {
    const char* end = std::strchr(line, '\n');
    std::string part(line, end ? static_cast<std::size_t>(end - line) : std::strlen(line));
    line = end ? end + 1 : line + part.size();
    if (part.rfind("LOCATION:", 0) == 0) continue;
    // A code counts only when exactly five SQLSTATE characters stand between ":  " and ": ". In
    // "FATAL:  28P01: no entry" the match is at 5 and the code at 8; erasing 7 characters leaves
    // "FATAL:  no entry". Text that merely contains a colon stays whole.
    for (std::size_t at = part.find(":  "); at != std::string::npos; at = part.find(":  ", at + 1)) {
      const std::size_t code = at + 3;
      if (part.size() >= code + 7 && part.compare(code + 5, 2, ": ") == 0) {
        bool all = true;
        for (std::size_t i = code; i < code + 5; ++i) all = all && isSqlStateChar(part[i]);
        if (all) {
          sqlstate = part.substr(code, 5);
          part.erase(code, 7);
        }
      }
    }
    while (!part.empty() && (part.back() == ' ' || part.back() == '\r')) part.pop_back();
    const std::size_t start = part.find_first_not_of(" \t");
    part.erase(0, start == std::string::npos ? part.size() : start);
    if (part.empty()) continue;
    if (!text.empty()) text += "; ";
    text += part;
  }
  return text.empty() ? "the connection failed" : text;
}

// libpq's complaint about a connection string with every quoted word that
// is not one of its keywords masked: such a word may be a piece of a
// password that the string split ("missing "=" after "cret"").
std::string quotedWordsMasked(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = text.find('"', at);
    const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    if (close == std::string::npos) break;
    const std::string word = text.substr(open + 1, close - open - 1);
    out.append(text, at, open + 1 - at);
    PQconninfoOption* defaults = nullptr;
    bool keyword = word == "=";
    if (!keyword && (defaults = PQconndefaults()) != nullptr) {
      for (PQconninfoOption* option = defaults; option->keyword && !keyword; ++option) keyword = word == option->keyword;
      PQconninfoFree(defaults);
    }
    out += keyword ? word : "***";
    out += '"';
    at = close + 1;
  }
  out.append(text, at, std::string::npos);
  return out;
}

// Makes libpq's message fit on one line: line ends at the tail are dropped and inner ones become
// "; ", so "a\nb\n" gives "a; b". A null message gives an empty text.
std::string trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
  for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "; ");
  return text;
}

// The answers of one pipeline, message by message. The first failure is
// kept: a message after it is read and dropped.
class PipelineAnswers {
 public:
  PipelineAnswers(const PostgresConnection& owner, PGconn* connection) : m_owner(owner), m_connection(connection) {}

  // The result of the next message, and the null that ends it.
  PostgresResult next() {
    PostgresResult result(m_lostOnTheWay ? nullptr : PQgetResult(m_connection));
    if (!result) {
      m_lostOnTheWay = true;
      return result;
    }
    if (PQresultStatus(result.get()) != PGRES_PIPELINE_SYNC) {
      while (PGresult* more = PQgetResult(m_connection)) PQclear(more);
    }
    return result;
  }
  // Whether `result` succeeded with no failure before it; when it failed,
  // the failure noted as `what`'s.
  bool accept(const PostgresResult& result, const std::string& what) {
    if (result && succeeded(result.get())) return m_failed.ok();
    note(result, what);
    return false;
  }
  // A failed `result` (null: the connection lost) as `what`'s failure,
  // unless one came before; an aborted message is no failure of its own.
  void note(const PostgresResult& result, const std::string& what) {
    if (!m_failed.ok()) return;
    if (!result) {
      m_failed = m_owner.lostFailure(what);
    } else if (PQresultStatus(result.get()) != PGRES_PIPELINE_ABORTED) {
      m_failed = m_owner.failure(what, result.get());
    }
  }
  // The first failure (or success), taken out: the answers are read.
  ResultMsg takeFailed() { return std::move(m_failed); }

 private:
  const PostgresConnection& m_owner;
  PGconn* m_connection;
  ResultMsg m_failed;
  bool m_lostOnTheWay = false;
};

}  // namespace

void FinishPostgresConnection::operator()(pg_conn* connection) const { PQfinish(connection); }

void ClearPostgresResult::operator()(pg_result* result) const { PQclear(result); }

PostgresConnection::PostgresConnection() = default;

PostgresConnection::~PostgresConnection() = default;

ResultMsg PostgresConnection::open(const std::string& uri, int lockTimeoutMs) {
  close();
  m_maskedUri = maskedPostgresTarget(uri);
  m_secrets = postgresTargetSecrets(uri);
  if (hasUnreadableUserPart(uri)) {
    return internal::failure(ResultCode::kCannotOpen, "cannot connect",
                             "the part of the URI before the host cannot be read as user and password (write a '/' "
                             "in a password as %2F and an '@' as %40, or keep the password in ~/.pgpass or "
                             "PGPASSWORD)",
                             m_maskedUri);
  }
  const std::string connectionString = libpqConnectionText(uri);
  {
    // libpq's own reading first: its complaints about a string it cannot
    // read may quote the text around a password.
    char* complaint = nullptr;
    PQconninfoOption* options = PQconninfoParse(connectionString.c_str(), &complaint);
    if (!options) {
      std::string reason = complaint ? trimmed(complaint) : std::string("out of memory");
      PQfreemem(complaint);
      return internal::failure(ResultCode::kCannotOpen, "cannot connect",
                               "the connection string cannot be read (" + scrubbed(quotedWordsMasked(reason)) + ")",
                               m_maskedUri);
    }
    PQconninfoFree(options);
  }
  PGconn* connection = PQconnectStart(connectionString.c_str());
  if (!connection) return internal::failure(ResultCode::kFull, "cannot connect", "out of memory", m_maskedUri);
  m_connection.reset(connection);
  PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
  if (PQstatus(connection) != CONNECTION_BAD) {
    // The attempt just started is made again, to its end, with the server's
    // failures reported with their SQLSTATE, which tells a wrong password
    // from a missing database. (A connection closed before its first byte
    // leaves no trace in the server's log.)
    PQsetErrorVerbosity(connection, PQERRORS_VERBOSE);
    PQreset(connection);
  }
  if (PQstatus(connection) != CONNECTION_OK) {
    ResultMsg failed = connectFailure("cannot connect");
    m_connection.reset();
    return failed;
  }
  PQsetErrorVerbosity(connection, PQERRORS_DEFAULT);
  if (const char* password = PQpass(connection); password && *password) m_secrets.emplace_back(password);
  ResultMsg session = applySession(lockTimeoutMs);
  if (!session.ok()) m_connection.reset();
  return session;
}

void PostgresConnection::close() {
  m_connection.reset();
  m_prepared.clear();
  m_maskedUri.clear();
  m_secrets.clear();
}

// Reports what libpq noticed during its last use of the connection; it does not probe the server.
// Without a connection the answer is false.
bool PostgresConnection::lost() const { return m_connection && PQstatus(m_connection.get()) == CONNECTION_BAD; }

ResultMsg PostgresConnection::reconnect(int lockTimeoutMs) {
  if (!m_connection) return internal::failure(ResultCode::kMisuse, "cannot reconnect", "no connection");
  PGconn* connection = m_connection.get();
  PQsetErrorVerbosity(connection, PQERRORS_VERBOSE);
  PQreset(connection);
  const bool connected = PQstatus(connection) == CONNECTION_OK;
  ResultMsg failed = connected ? ResultMsg{} : connectFailure("cannot reconnect");
  PQsetErrorVerbosity(connection, PQERRORS_DEFAULT);
  if (!connected) return failed;
  return applySession(lockTimeoutMs);
}

ResultMsg PostgresConnection::applySession(int lockTimeoutMs) {
  for (auto& entry : m_prepared) entry.second.ready = false;
  // The settings, and the process id of the server connection: a pooler
  // answers the start of a connection with a key of its own, so that a
  // process id other than the one libpq was given tells that there is one.
  const std::string sql = postgres_sql::sessionSettings(lockTimeoutMs) + "; SELECT pg_catalog.pg_backend_pid()";
  PostgresResult result(PQexec(m_connection.get(), sql.c_str()));
  if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1) {
    return failure("cannot make the session settings", result.get());
  }
  m_pooled = std::atoi(PQgetvalue(result.get(), 0, 0)) != PQbackendPID(m_connection.get());
  return ResultMsg{};
}

std::string PostgresConnection::description() const {
  const PGconn* connection = m_connection.get();
  if (!connection) return m_maskedUri;
  const char* db = PQdb(connection);
  const char* host = PQhost(connection);
  const char* port = PQport(connection);
  std::string text = "database \"";
  text += db ? db : "";
  text += "\" on ";
  const std::string hostText = host && *host ? host : "localhost";
  // An IPv6 address is put in brackets so that its colons stay apart from the port: "::1" gives
  // "[::1]:5432". A host starting with '/' is a socket folder and stays as it is.
  if (hostText.find(':') != std::string::npos && hostText.front() != '/') {
    text += '[' + hostText + ']';
  } else {
    text += hostText;
  }
  text += ':';
  text += port && *port ? port : "5432";
  return text;
}

std::string PostgresConnection::scrubbed(std::string text) const {
  scrubSecrets(text, m_secrets);
  return text;
}

ResultMsg PostgresConnection::connectFailure(const std::string& action) const {
  PGconn* connection = m_connection.get();
  std::string sqlstate;
  const std::string reason = connectionText(PQerrorMessage(connection), sqlstate);
  std::int32_t code = resultCodeOfSqlState(sqlstate, true);
  // The server asked for a password and none was given (nor in ~/.pgpass).
  if (PQconnectionNeedsPassword(connection)) code = ResultCode::kNotAuthorised;
  return ResultMsg{code, scrubbed(failureText(action + " to " + description(), reason, m_maskedUri))};
}

ResultMsg PostgresConnection::failure(const std::string& action, const pg_result* result) const {
  PGconn* connection = m_connection.get();
  const char* sqlstate = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const bool lostNow = PQstatus(connection) == CONNECTION_BAD;
  if (!sqlstate && lostNow) return lostFailure(action);
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string text = primary ? std::string(primary) : trimmed(PQerrorMessage(connection));
  if (text.empty()) text = "the server gave no reason";
  if (result) {
    if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL)) {
      text += " (";
      text += detail;
      text += ')';
    }
  }
  const std::int32_t code = resultCodeOfSqlState(sqlstate ? sqlstate : "", lostNow);
  return ResultMsg{code, scrubbed(failureText(action, text, description()))};
}

ResultMsg PostgresConnection::lostFailure(const std::string& action) const {
  std::string reason = trimmed(PQerrorMessage(m_connection.get()));
  if (reason.empty()) reason = "no answer";
  return ResultMsg{ResultCode::kCannotOpen, scrubbed(failureText(
                                                action, "the connection to the server was lost (" + reason + ")",
                                                description()))};
}

PostgresConnection::Prepared& PostgresConnection::preparedFor(const std::string& sql) {
  auto found = m_prepared.find(sql);
  if (found != m_prepared.end()) return found->second;
  // The entry gets a name here, but nothing is sent; run prepares it. The counter goes on across
  // close and open, so a name is not handed out twice by this object.
  Prepared& made = m_prepared[sql];
  made.name = "corvant_" + std::to_string(++m_nextStatement);
  return made;
}

std::string PostgresConnection::literal(const std::string& text) const {
  char* quoted = PQescapeLiteral(m_connection.get(), text.data(), text.size());
  if (!quoted) return std::string();
  std::string made(quoted);
  PQfreemem(quoted);
  return made;
}

ResultMsg PostgresConnection::execute(const char* sql, const std::string& action, const char* expectedStatus) {
  PostgresResult result(PQexec(m_connection.get(), sql));
  if (!result || !succeeded(result.get())) return failure(action, result.get());
  if (expectedStatus && std::strcmp(PQcmdStatus(result.get()), expectedStatus) != 0) {
    return internal::failure(ResultCode::kError, action, "the transaction had failed and was rolled back",
                             description());
  }
  return ResultMsg{};
}

void PostgresConnection::prepareAfresh(Prepared& prepared) {
  prepared.ready = false;
  prepared.name = "corvant_" + std::to_string(++m_nextStatement);
}

ResultMsg PostgresConnection::run(const std::vector<PostgresCommand>& commands, const std::string& sql,
                                  const PostgresParameters& parameters, PostgresResult& rows,
                                  std::size_t& commandsDone, const std::string& action,
                                  const std::string& aroundSql, PostgresResult* around, bool unnamed) {
  commandsDone = 0;
  rows.reset();
  const bool querying = !sql.empty();
  if (around) {
    around[0].reset();
    around[1].reset();
  }
  // On a connection of its own, a statement is prepared on its first use,
  // in the round trip that first runs it; behind a pooler it is sent
  // unnamed every time.
  Prepared* prepared = querying && !m_pooled && !unnamed ? &preparedFor(sql) : nullptr;
  if (commands.empty() && querying && !around) {
    if (std::optional<ResultMsg> answer = runAlone(sql, parameters, prepared, rows, action)) return *answer;
  }
  const bool preparing = prepared && !prepared->ready;
  PGconn* connection = m_connection.get();
  // Several messages, one round trip: libpq's pipeline, one sync at its end.
  if (!PQenterPipelineMode(connection)) return failure(action, nullptr);
  if (!sendPipeline(commands, sql, parameters, prepared, preparing, around ? &aroundSql : nullptr)) {
    ResultMsg failed = failure(action, nullptr);
    PQexitPipelineMode(connection);
    return failed;
  }
  ResultMsg failed = readPipeline(commands, querying, prepared, preparing, rows, commandsDone, action, around);
  PQexitPipelineMode(connection);
  if (!failed.ok()) {
    rows.reset();
    if (around) {
      around[0].reset();
      around[1].reset();
    }
  }
  return failed;
}

std::optional<ResultMsg> PostgresConnection::runAlone(const std::string& sql, const PostgresParameters& parameters,
                                                      Prepared* prepared, PostgresResult& rows,
                                                      const std::string& action) {
  // Not prepared yet: in the pipeline, in the round trip that runs it.
  if (prepared && !prepared->ready) return std::nullopt;
  PGconn* connection = m_connection.get();
  const int count = static_cast<int>(parameters.values.size());
  const char* const* values = parameters.values.data();
  const int* lengths = parameters.lengths.data();
  const int* formats = parameters.formats.data();
  PostgresResult result(prepared ? PQexecPrepared(connection, prepared->name.c_str(), count, values, lengths, formats, 0)
                                 : PQexecParams(connection, sql.c_str(), count, nullptr, values, lengths, formats, 0));
  if (result && succeeded(result.get())) {
    rows = std::move(result);
    return ResultMsg{};
  }
  if (!result) {
    if (!prepared) return failure(action, nullptr);
    return std::nullopt;  // no answer to the prepared statement: the pipeline tries it
  }
  // "cached plan must not change result type": the table changed under the
  // statement (another client made it anew); it is prepared afresh, at once
  // when no transaction is open (the failure ended none), else on its next
  // use.
  if (prepared && planChanged(result.get())) {
    prepareAfresh(*prepared);
    if (PQtransactionStatus(connection) == PQTRANS_IDLE) return std::nullopt;
  }
  return failure(action, result.get());
}

bool PostgresConnection::sendPipeline(const std::vector<PostgresCommand>& commands, const std::string& sql,
                                      const PostgresParameters& parameters, const Prepared* prepared, bool preparing,
                                      const std::string* aroundSql) {
  PGconn* connection = m_connection.get();
  const int count = static_cast<int>(parameters.values.size());
  const char* const* values = parameters.values.data();
  const int* lengths = parameters.lengths.data();
  const int* formats = parameters.formats.data();
  auto sendPlain = [connection](const std::string& text) {
    return PQsendQueryParams(connection, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
  };
  bool sent = true;
  for (const PostgresCommand& command : commands) sent = sent && sendPlain(command.sql);
  if (aroundSql) sent = sent && sendPlain(*aroundSql);
  if (preparing) sent = sent && PQsendPrepare(connection, prepared->name.c_str(), sql.c_str(), count, nullptr);
  if (prepared) {
    sent = sent && PQsendQueryPrepared(connection, prepared->name.c_str(), count, values, lengths, formats, 0);
  } else if (!sql.empty()) {
    sent = sent && PQsendQueryParams(connection, sql.c_str(), count, nullptr, values, lengths, formats, 0);
  }
  if (aroundSql) sent = sent && sendPlain(*aroundSql);
  return sent && PQpipelineSync(connection);
}

ResultMsg PostgresConnection::readPipeline(const std::vector<PostgresCommand>& commands, bool querying,
                                           Prepared* prepared, bool preparing, PostgresResult& rows,
                                           std::size_t& commandsDone, const std::string& action,
                                           PostgresResult* around) {
  PipelineAnswers answers(*this, m_connection.get());
  for (const PostgresCommand& command : commands) {
    PostgresResult result = answers.next();
    if (answers.accept(result, command.action)) ++commandsDone;
  }
  if (around) {
    PostgresResult result = answers.next();
    if (answers.accept(result, action)) around[0] = std::move(result);
  }
  if (preparing) {
    PostgresResult result = answers.next();
    if (result && succeeded(result.get())) {
      prepared->ready = true;
    } else {
      answers.note(result, action);
    }
  }
  if (querying) {
    PostgresResult result = answers.next();
    // The table changed under the statement: prepared afresh on its next
    // use (this one fails with the transaction it was in).
    if (prepared && result && PQresultStatus(result.get()) == PGRES_FATAL_ERROR && planChanged(result.get())) {
      prepareAfresh(*prepared);
    }
    if (answers.accept(result, action)) rows = std::move(result);
  }
  if (around) {
    PostgresResult result = answers.next();
    if (answers.accept(result, action)) around[1] = std::move(result);
  }
  ResultMsg failed = answers.takeFailed();
  PostgresResult sync = answers.next();
  if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) {
    if (failed.ok()) failed = lost() ? lostFailure(action) : failure(action, sync.get());
  }
  return failed;
}

}  // namespace internal
}  // namespace CorvantSpace
