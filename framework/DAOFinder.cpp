#include "framework/DAOFinder.h"

#include <charconv>
#include <climits>
#include <system_error>
#include <memory>
#include <string>
#include <vector>

#include "framework/DAO.h"
#include "framework/ClassMappers.h"
#include "framework/DAORegistry.h"
#include "framework/InstanceDataManager.h"
#include "framework/Mapper.h"
#include "framework/RecordPool.h"
#include "framework/StoreAccess.h"

namespace CorvantSpace {

IOrderClause::~IOrderClause() = default;

OrderBy::OrderBy(std::string column, bool ascending) : m_column(std::move(column)), m_ascending(ascending) {}

std::string OrderBy::columnName() const { return m_column; }

bool OrderBy::ascending() const { return m_ascending; }

namespace {

using ResultCode::kError;

// The id of a row as read, when a record can carry it: digits only (a sign
// allowed), within 32 bits and not kNewRowId.
bool storedRowId(const TableRecord& row, int& id) {
  for (int i = 0; i < row.columnCount && i < TableRecord::kMaxColumns; ++i) {
    if (row.columnNames[i] != "id") continue;
    const std::string& text = row.columnValues[i];
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value == internal::kNewRowId ||
        value < INT_MIN || value > INT_MAX) {
      return false;
    }
    id = static_cast<int>(value);
    return true;
  }
  return false;
}

ResultMsg readRecords(const std::string& className, const int* id, const IOrderClause* order,
                      std::vector<std::unique_ptr<DAO>>& records) {
  internal::ClassAccess* access = nullptr;
  ResultMsg result = internal::accessClass(className, access);
  if (!result.ok()) return result;
  Mapper& mapper = *access->mapper;
  InstanceDataManager* manager = access->prototype->getIDM();
  if (!manager) return ResultMsg{ResultCode::kMisuse, "record class " + className + " has no database manager"};
  internal::StoreAccess stored(*manager);
  internal::Store* store = stored.store();
  if (!store) return stored.notOpen();
  // The row is the pool's; a read made from inside this one gets another.
  std::unique_ptr<TableRecord> row = stored.records().take();
  bool first = true;
  // A read of every row by id inside a write transaction tells the save
  // that follows which row is first, so that it need not read again.
  const bool tellsFirstRow = id == nullptr && order == nullptr && stored.inTransaction();
  int firstId = internal::kNewRowId;
  bool firstIdUsable = true;
  result = store->selectRows(mapper.getTableName(), id, order, *row, [&](TableRecord& read) -> ResultMsg {
    // Every row of one reading has the same columns, named once.
    if (first) {
      if (const std::vector<std::string>* names = internal::mapperColumnNames(*access)) {
        store->useMapperSpelling(read, *names);
      }
      if (tellsFirstRow) firstIdUsable = storedRowId(read, firstId);
    }
    first = false;
    std::unique_ptr<DAO> record(mapper.recordToDAO(read));
    if (!record) return ResultMsg{kError, "the mapper of table " + mapper.getTableName() + " made no record"};
    records.push_back(std::move(record));
    return ResultMsg{};
  });
  stored.records().keep(std::move(row));
  if (tellsFirstRow) {
    if (result.ok() && firstIdUsable) {
      stored.noteFirstRowId(mapper.getTableName(), firstId);
    } else {
      stored.forgetFirstRowId();
    }
  }
  return result;
}

}  // namespace

DAOFinder::DAOFinder() = default;
DAOFinder::~DAOFinder() = default;

ResultMsg DAOFinder::findAll(std::string className, std::list<DAO*>& records, IOrderClause* order) {
  std::vector<std::unique_ptr<DAO>> found;
  ResultMsg result = readRecords(className, nullptr, order, found);
  if (!result.ok()) return result;
  for (auto& record : found) {
    records.push_back(record.get());
    record.release();
  }
  return result;
}

ResultMsg DAOFinder::findByID(std::string className, int id, DAO*& record) {
  std::vector<std::unique_ptr<DAO>> found;
  ResultMsg result = readRecords(className, &id, nullptr, found);
  if (result.ok() && !found.empty()) record = found.front().release();
  return result;
}

}  // namespace CorvantSpace
