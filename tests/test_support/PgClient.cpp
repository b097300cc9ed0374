#include "tests/test_support/PgClient.h"

#include <libpq-fe.h>

namespace CorvantSpace {
namespace testing {
namespace {

std::string trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

PgClient::PgClient(const std::string& conninfo) : m_conn(PQconnectdb(conninfo.c_str())) {}

PgClient::~PgClient() { PQfinish(m_conn); }

bool PgClient::connected() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

std::string PgClient::connectError() const { return connected() ? "" : trimmed(PQerrorMessage(m_conn)); }

std::string PgClient::exec(const std::string& sql) {
  if (!connected()) return "not connected: " + connectError();
  PGresult* result = PQexec(m_conn, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  std::string error;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    error = trimmed(PQerrorMessage(m_conn));
    if (error.empty()) error = PQresStatus(status);
  }
  PQclear(result);
  return error;
}

std::string PgClient::scalar(const std::string& sql) {
  if (!connected()) return "<error: not connected: " + connectError() + ">";
  PGresult* result = PQexec(m_conn, sql.c_str());
  std::string value;
  if (PQresultStatus(result) != PGRES_TUPLES_OK) {
    value = "<error: " + trimmed(PQerrorMessage(m_conn)) + ">";
  } else if (PQntuples(result) == 0 || PQnfields(result) == 0) {
    value = "<no row>";
  } else {
    value = PQgetisnull(result, 0, 0) ? "" : PQgetvalue(result, 0, 0);
  }
  PQclear(result);
  return value;
}

}  // namespace testing
}  // namespace CorvantSpace
