// StoreAccess: the framework's way to the store of an InstanceDataManager.
//
// Internal to the persistence framework.
#ifndef CORVANT_FRAMEWORK_STOREACCESS_H
#define CORVANT_FRAMEWORK_STOREACCESS_H

#include <mutex>

#include "framework/InstanceDataManager.h"
#include "framework/RecordPool.h"
#include "framework/ResultMsg.h"
#include "framework/Store.h"

namespace CorvantSpace {
namespace internal {

// Holds the manager's lock while it lives, so that the store it gives stays
// the open one and is used by this thread alone; a transaction's body runs
// inside such a hold, and calls from it take the (recursive) lock again.
class StoreAccess {
 public:
  explicit StoreAccess(InstanceDataManager& manager);
  ~StoreAccess();
  StoreAccess(const StoreAccess&) = delete;
  StoreAccess& operator=(const StoreAccess&) = delete;

  // The open store, or null when no database is open.
  Store* store() const;
  // The TableRecords that saves and reads reuse.
  RecordPool& records() const;
  // The answer of an operation made with no database open (also when the
  // connection was closed at exit).
  ResultMsg notOpen() const;

 private:
  InstanceDataManager::State& m_state;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_STOREACCESS_H
