// StoreAccess: the framework's way to the store of an InstanceDataManager.
//
// Internal to the persistence framework.
#ifndef CORVANT_FRAMEWORK_STOREACCESS_H
#define CORVANT_FRAMEWORK_STOREACCESS_H

#include <mutex>
#include <string>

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

  // Whether this thread is inside the manager's runInTransaction (only the
  // thread that runs a transaction's body can hold the lock then).
  bool inTransaction() const;
  // The id of the first row of `table` by ascending id (kNewRowId: none),
  // as a read of every row inside the open transaction found it, until a
  // write to the table or the end of the transaction. False when unknown.
  [[nodiscard]] bool knownFirstRowId(const std::string& table, int& id) const;
  void noteFirstRowId(const std::string& table, int id);
  void forgetFirstRowId();

 private:
  InstanceDataManager::State& m_state;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_STOREACCESS_H
