// One read-change-save of the stored record, as a host does it: in one
// transaction, the stored row found, its Lpp raised by 1, saved. The tests
// of several writers count these. Header-only.
#ifndef CORVANT_TESTS_TEST_SUPPORT_STORED_INCREMENT_H
#define CORVANT_TESTS_TEST_SUPPORT_STORED_INCREMENT_H

#include <memory>

#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"

namespace CorvantSpace::testing {

// Answers the transaction's result; code 1 "no row" when nothing is stored.
inline ResultMsg incrementStoredLpp() {
  return InstanceDataManager::instance()->runInTransaction([] {
    BasicDataDAO* found = nullptr;
    ResultMsg read = BasicDataDAO::FindAll(found);
    std::unique_ptr<BasicDataDAO> record(found);
    if (!read.ok()) return read;
    if (!record) return ResultMsg{1, "no row"};
    record->CLPP_1 += 1;
    return record->save(0);
  });
}

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TESTS_TEST_SUPPORT_STORED_INCREMENT_H
