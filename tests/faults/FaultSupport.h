// Helpers of the persistence fault tests: stamped records and a plain
// SQLite client that inspects the file from outside. Portable; the child
// processes of the POSIX fault tests are in ChildProcess.h.
#ifndef CORVANT_TESTS_FAULTS_FAULTSUPPORT_H
#define CORVANT_TESTS_FAULTS_FAULTSUPPORT_H

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "tests/test_support/StampedRecord.h"

namespace corvant_fault {

using CorvantSpace::BasicDataColumn;
using CorvantSpace::BasicDataDAO;
using CorvantSpace::InstanceDataManager;
using CorvantSpace::ResultMsg;
using CorvantSpace::basicDataColumns;
using CorvantSpace::kBasicDataColumnCount;

inline InstanceDataManager& idm() { return *InstanceDataManager::instance(); }

// Records stamped from one number (tests/test_support/StampedRecord.h).
using CorvantSpace::testing::stampOf;
using CorvantSpace::testing::stampValues;

// The file as a second client sees it, through the plain SQLite C interface.
class RawDb {
 public:
  explicit RawDb(const std::string& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    m_rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
  }
  ~RawDb() { sqlite3_close(m_db); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  bool opened() const { return m_rc == SQLITE_OK; }
  // Runs `sql`; "" on success, else SQLite's message.
  std::string exec(const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = rc == SQLITE_OK ? "" : (error ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    return message;
  }
  // The first column of the first row as text; "<error: ...>" when the
  // statement fails, "<no row>" when it gives none.
  std::string scalar(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      return std::string("<error: ") + sqlite3_errmsg(m_db) + ">";
    }
    std::string value;
    int rc = sqlite3_step(statement);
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

 private:
  sqlite3* m_db = nullptr;
  int m_rc = SQLITE_ERROR;
};

// What a check of a stored file found.
struct StoredState {
  std::string integrity;  // PRAGMA integrity_check: "ok" when sound
  std::string rows;       // count(*) of the table, as text
  int stamp = -1;         // the stamp of the first row read through the library, -1: torn or none
  int id = 0;
  std::string error;      // a failed open or search, "" otherwise
};

// Checks the file at `path` from outside (raw client) and through the
// library. The process's InstanceDataManager is closed afterwards.
inline StoredState inspect(const std::string& path) {
  StoredState state;
  {
    RawDb raw(path);
    state.integrity = raw.scalar("PRAGMA integrity_check");
    state.rows = raw.scalar("SELECT count(*) FROM T_BasicData_1");
  }
  ResultMsg opened = idm().open(path);
  if (!opened.ok()) {
    state.error = "open: " + opened.msg;
    return state;
  }
  BasicDataDAO* found = nullptr;
  ResultMsg r = BasicDataDAO::FindAll(found);
  std::unique_ptr<BasicDataDAO> owned(found);
  if (!r.ok()) state.error = "FindAll: " + r.msg;
  if (found) {
    state.stamp = stampOf(*found);
    state.id = found->id;
  }
  idm().close();
  return state;
}

}  // namespace corvant_fault

#endif  // CORVANT_TESTS_FAULTS_FAULTSUPPORT_H
