#include "framework/RecordPool.h"

namespace CorvantSpace {
namespace internal {

void clearRecord(TableRecord& record) {
  record.tableName.clear();
  // Covers every slot, not just those below columnCount, because getColumnValue searches them all.
  for (int i = 0; i < TableRecord::kMaxColumns; ++i) {
    record.columnNames[i].clear();
    record.columnTypes[i] = kColumnNull;
    record.columnValues[i].clear();
  }
  record.columnCount = 0;
}

std::unique_ptr<TableRecord> RecordPool::take() {
  std::unique_ptr<TableRecord> record;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (std::unique_ptr<TableRecord>& spare : m_spares) {
      if (spare) {
        record = std::move(spare);
        break;
      }
    }
  }
  if (!record) record = std::make_unique<TableRecord>();
  return record;
}

std::unique_ptr<TableRecord> RecordPool::blank() {
  std::unique_ptr<TableRecord> record = take();
  clearRecord(*record);
  return record;
}

void RecordPool::keep(std::unique_ptr<TableRecord> record) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (std::unique_ptr<TableRecord>& spare : m_spares) {
    if (!spare) {
      spare = std::move(record);
      return;
    }
  }
}

}  // namespace internal
}  // namespace CorvantSpace
