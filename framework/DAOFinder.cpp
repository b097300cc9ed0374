#include "framework/DAOFinder.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <system_error>
#include <memory>
#include <string>
#include <vector>

#include "common/ascii.h"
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

// SQLite matches table and column names without regard to the case of ASCII
// letters, and so a table made or renamed by another program may spell a
// column ("clpp_1", "ID") otherwise than the mapper, which looks names up
// exactly. The slots of such columns are given the mapper's spelling (the
// names its daoToRecord writes, and "id"), so that they read as what they
// are; a save then writes the same columns, since SQL matches them too.
void useMapperSpelling(TableRecord& row, const std::vector<std::string>& names) {
  static const std::string kId = "id";
  for (int i = 0; i < row.columnCount && i < TableRecord::kMaxColumns; ++i) {
    std::string& name = row.columnNames[i];
    // The usual table, made by the framework: "id", then the mapper's
    // columns in its order, spelt as it spells them.
    const std::string& expected = i == 0 ? kId : static_cast<std::size_t>(i - 1) < names.size() ? names[i - 1] : kId;
    if (name == expected) continue;
    if (name == kId || std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (internal::asciiEqualIgnoringCase(name, kId)) {
      name = kId;
      continue;
    }
    for (const std::string& wanted : names) {
      if (internal::asciiEqualIgnoringCase(name, wanted)) {
        name = wanted;
        break;
      }
    }
  }
}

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
        useMapperSpelling(read, *names);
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
