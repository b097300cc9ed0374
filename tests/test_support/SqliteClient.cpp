#include "tests/test_support/SqliteClient.h"

#include <sqlite3.h>

namespace CorvantSpace {
namespace testing {

namespace {

int openFlags(SqliteClient::Open mode) {
  switch (mode) {
    case SqliteClient::Open::kCreate:
      return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    case SqliteClient::Open::kExisting:
      return SQLITE_OPEN_READWRITE;
    case SqliteClient::Open::kReadOnly:
      return SQLITE_OPEN_READONLY;
  }
  return SQLITE_OPEN_READONLY;
}

}  // namespace

SqliteClient::SqliteClient(const std::string& path, Open mode)
    : m_rc(sqlite3_open_v2(path.c_str(), &m_db, openFlags(mode), nullptr)) {
  if (m_rc == SQLITE_OK) sqlite3_busy_timeout(m_db, 10000);
}

SqliteClient::~SqliteClient() { sqlite3_close(m_db); }

bool SqliteClient::opened() const { return m_rc == SQLITE_OK; }

std::string SqliteClient::exec(const std::string& sql) {
  if (!opened()) return std::string("not opened: ") + sqlite3_errstr(m_rc);
  char* error = nullptr;
  const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error);
  std::string message = rc == SQLITE_OK ? "" : (error ? error : sqlite3_errstr(rc));
  sqlite3_free(error);
  return message;
}

std::string SqliteClient::scalar(const std::string& sql) {
  if (!opened()) return std::string("<error: not opened: ") + sqlite3_errstr(m_rc) + ">";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    return std::string("<error: ") + sqlite3_errmsg(m_db) + ">";
  }
  std::string value;
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    value = text ? reinterpret_cast<const char*>(text) : "";
  } else if (rc == SQLITE_DONE) {
    value = "<no row>";
  } else {
    value = std::string("<error: ") + sqlite3_errmsg(m_db) + ">";
  }
  sqlite3_finalize(statement);
  return value;
}

}  // namespace testing
}  // namespace CorvantSpace
