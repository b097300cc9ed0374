// RecordPool: the TableRecord that saves and reads reuse between calls.
//
// Internal to the persistence framework.
#ifndef CORVANT_FRAMEWORK_RECORDPOOL_H
#define CORVANT_FRAMEWORK_RECORDPOOL_H

#include <memory>
#include <mutex>

#include "framework/Mapper.h"

namespace CorvantSpace {
namespace internal {

// Keeps two TableRecords (80 slots of three strings, a few kilobytes each)
// between calls, so that their strings keep their room and a save (the row
// and the row read back) or a read of one row allocates next to nothing. A
// call that finds the pool empty (a read made from inside another read)
// gets a new record. Safe on any thread.
class RecordPool {
 public:
  // A record as new: every slot empty (name "", type 0, value ""), no table,
  // columnCount 0.
  std::unique_ptr<TableRecord> blank();
  // A record whose contents are left as they were, for a reader that sets
  // every slot itself.
  std::unique_ptr<TableRecord> take();
  // Hands a record back; kept when the pool has room, freed otherwise.
  void keep(std::unique_ptr<TableRecord> record);

 private:
  std::mutex m_mutex;
  std::unique_ptr<TableRecord> m_spares[2];
};

// Clears every slot of `record` and its table name, as a new record is.
void clearRecord(TableRecord& record);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_RECORDPOOL_H
