// What a check of a stored database found: its soundness and row count as
// the store's own client sees them, and its first row as the framework reads
// it. Shared by the fault tests and the multi-process store tests.
#ifndef CORVANT_TESTS_TEST_SUPPORT_STORED_STATE_H
#define CORVANT_TESTS_TEST_SUPPORT_STORED_STATE_H

#include <memory>
#include <string>

#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "tests/test_support/stamped_record.h"

namespace CorvantSpace {
namespace testing {

struct StoredState {
  std::string integrity;  // "ok" when the store finds the database sound
  std::string rows;       // count(*) of the table, as text
  int stamp = -1;         // the stamp of the first row read through the library, -1: torn or none
  int id = 0;
  std::string error;      // a failed open, search or close, "" otherwise
};

// Opens `target` with the process's InstanceDataManager, reads the first row
// with FindAll into `state` (stamp, id, or error), and closes the manager.
inline void readFirstRowThroughLibrary(const std::string& target, StoredState& state) {
  InstanceDataManager& manager = *InstanceDataManager::instance();
  ResultMsg opened = manager.open(target);
  if (!opened.ok()) {
    state.error = "open: " + opened.msg;
    return;
  }
  BasicDataDAO* found = nullptr;
  ResultMsg r = BasicDataDAO::FindAll(found);
  std::unique_ptr<BasicDataDAO> owned(found);
  if (!r.ok()) state.error = "FindAll: " + r.msg;
  if (found) {
    state.stamp = stampOf(*found);
    state.id = found->id;
  }
  ResultMsg closed = manager.close();
  if (!closed.ok() && state.error.empty()) state.error = "close: " + closed.msg;
}

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_STORED_STATE_H
