// Helpers of the persistence fault tests: stamped records and a plain
// SQLite client that inspects the file from outside. Portable; the child
// processes of the POSIX fault tests are in fault_child.h.
#ifndef CORVANT_TESTS_FAULTS_FAULT_SUPPORT_H
#define CORVANT_TESTS_FAULTS_FAULT_SUPPORT_H

#include <gtest/gtest.h>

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
#include "tests/test_support/SqliteClient.h"
#include "tests/test_support/stamped_record.h"
#include "tests/test_support/stored_state.h"
#include "tests/test_support/test_helpers.h"

namespace CorvantSpace::testing {

using CorvantSpace::BasicDataColumn;
using CorvantSpace::BasicDataDAO;
using CorvantSpace::InstanceDataManager;
using CorvantSpace::ResultMsg;
using CorvantSpace::basicDataColumns;
using CorvantSpace::kBasicDataColumnCount;

// Records stamped from one number (tests/test_support/stamped_record.h).
using CorvantSpace::testing::stampOf;
using CorvantSpace::testing::stampValues;

// The file as a second client sees it, through the plain SQLite C interface.
using RawDb = CorvantSpace::testing::SqliteClient;

// Makes the file at `path` with one row saved through the library (stamped
// `stamp`) and closes it, so that another program may change it.
inline void saveStampedRowAndClose(const std::string& path, int stamp = 1) {
  ASSERT_TRUE(idm().open(path).ok());
  BasicDataDAO first;
  stampValues(first, stamp);
  ASSERT_TRUE(first.save(0).ok());
  closeDatabase();
}

// Checks the file at `path` from outside (raw client) and through the
// library. The process's InstanceDataManager is closed afterwards.
inline StoredState inspect(const std::string& path) {
  StoredState state;
  {
    RawDb raw(path);
    state.integrity = raw.scalar("PRAGMA integrity_check");
    state.rows = raw.scalar("SELECT count(*) FROM T_BasicData_1");
  }
  readFirstRowThroughLibrary(path, state);
  return state;
}

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TESTS_FAULTS_FAULT_SUPPORT_H
