#include "framework/DAO.h"

#include <memory>
#include <typeinfo>

#include "framework/ClassMappers.h"
#include "framework/DAORegistry.h"
#include "framework/InstanceDataManager.h"
#include "framework/Mapper.h"
#include "framework/RecordPool.h"
#include "framework/StoreAccess.h"
#include "framework/checked_save.h"
#include "framework/failure.h"

namespace CorvantSpace {

namespace {

using ResultCode::kError;

// save() hands `id` to the store unconverted, so both sides must use the same value for a row not
// yet stored.
static_assert(DAO::kNewRecordId == internal::kNewRowId, "a new record is a new row");

ResultMsg noManager() { return ResultMsg{ResultCode::kMisuse, "the record has no database manager"}; }

ResultMsg noMapper(DAO& dao) {
  // An unregistered class has an empty name, so the message falls back to the compiler's type
  // name.
  std::string name = dao.GetDAOClassName();
  return ResultMsg{kError, "record class " + (name.empty() ? std::string(typeid(dao).name()) : name) +
                               " has no mapper"};
}

// What every store may take for granted of a row to save.
ResultMsg checkedRow(const TableRecord& row) {
  if (row.tableName.empty()) return internal::failure(kError, "cannot save a record", "its mapper names no table");
  if (row.columnCount < 0 || row.columnCount > TableRecord::kMaxColumns) {
    return internal::failure(kError, "cannot save into " + row.tableName,
                             "column count " + std::to_string(row.columnCount) + " is out of range");
  }
  return ResultMsg{};
}

// Runs `work` on the store of `dao`'s database with the table of its mapper,
// under the store's lock; answers the first of a missing manager, mapper or
// open database instead.
template <typename Work>
ResultMsg withStoredTable(DAO& dao, Work&& work) {
  InstanceDataManager* manager = dao.getIDM();
  if (!manager) return noManager();
  std::unique_ptr<Mapper> made;
  Mapper* mapper = internal::mapperOf(dao, made);
  if (!mapper) return noMapper(dao);
  internal::StoreAccess access(*manager);
  internal::Store* store = access.store();
  if (!store) return access.notOpen();
  return work(access, *store, mapper->getTableName());
}

}  // namespace

// Defined here as well, so that the DLL exports it: MinGW's GCC imports the
// constant of a dllimport class from the DLL when a host binds a reference
// to it (as EXPECT_EQ does).
constexpr int DAO::kNewRecordId;

DAO::DAO() : id(kNewRecordId) {}

DAO::~DAO() = default;

ResultMsg DAO::save(int /*reserved*/) {
  InstanceDataManager* manager = getIDM();
  if (!manager) return noManager();
  std::unique_ptr<Mapper> made;
  Mapper* mapper = internal::mapperOf(*this, made);
  if (!mapper) return noMapper(*this);
  internal::StoreAccess access(*manager);
  internal::RecordPool& records = access.records();
  std::unique_ptr<TableRecord> row = records.blank();
  if (mapper->daoToRecord(*row, this) != 0) {
    return ResultMsg{kError, "the mapper of table " + mapper->getTableName() + " cannot write this record"};
  }
  if (row->tableName.empty()) row->tableName = mapper->getTableName();
  internal::Store* store = access.store();
  ResultMsg saved = store ? checkedRow(*row) : access.notOpen();
  if (saved.ok()) {
    access.forgetFirstRowId();
    std::unique_ptr<TableRecord> readBack = records.take();
    saved = internal::saveCheckedRow(*store, *row, id, *readBack);
    records.keep(std::move(readBack));
  }
  records.keep(std::move(row));
  return saved;
}

ResultMsg DAO::takeOverFirstStoredRow() {
  return withStoredTable(*this, [this](internal::StoreAccess& access, internal::Store& store,
                                       const std::string& table) {
    int stored = kNewRecordId;
    // The rows were read in this transaction, and nothing written since:
    // the first of them is the one.
    if (access.knownFirstRowId(table, stored)) {
      if (stored != kNewRecordId) id = stored;
      return ResultMsg{};
    }
    ResultMsg found = store.firstRowId(table, stored);
    if (found.ok() && stored != kNewRecordId) id = stored;
    return found;
  });
}

ResultMsg DAO::saveOverFirstStoredRow() {
  InstanceDataManager* manager = getIDM();
  if (!manager) return noManager();
  auto work = [this]() -> ResultMsg {
    ResultMsg found = takeOverFirstStoredRow();
    if (!found.ok()) return found;
    return DAO::save(0);
  };
  {
    internal::StoreAccess access(*manager);
    if (access.inTransaction()) return work();  // the caller's transaction, no level of its own
  }
  return manager->runInTransaction(work);
}

ResultMsg DAO::delself(int /*reserved*/) {
  return withStoredTable(*this, [this](internal::StoreAccess& access, internal::Store& store,
                                       const std::string& table) {
    access.forgetFirstRowId();
    return store.deleteRows(table, &id);
  });
}

ResultMsg DAO::delAll(int /*reserved*/) {
  return withStoredTable(*this, [](internal::StoreAccess& access, internal::Store& store,
                                   const std::string& table) {
    access.forgetFirstRowId();
    return store.deleteRows(table, nullptr);
  });
}

ResultMsg DAO::toMapData(std::map<std::string, std::string>& data) {
  std::unique_ptr<Mapper> mapper(createMapper());
  if (!mapper) return noMapper(*this);
  auto row = std::make_unique<TableRecord>();
  if (mapper->daoToRecord(*row, this) != 0) {
    return ResultMsg{kError, "the mapper of table " + mapper->getTableName() + " cannot write this record"};
  }
  // Cleared after the mapper has succeeded, so a failure leaves the caller's map intact.
  data.clear();
  data["id"] = std::to_string(id);
  for (int i = 0; i < row->columnCount && i < TableRecord::kMaxColumns; ++i) {
    data[row->columnNames[i]] = row->columnValues[i];
  }
  return ResultMsg{};
}

ResultMsg DAO::transfromMapData(std::map<std::string, std::string>& data, DAO*& dao) {
  std::unique_ptr<Mapper> mapper(createMapper());
  if (!mapper) return noMapper(*this);
  // An "id" entry counts too, leaving room for 79 others.
  if (data.size() > static_cast<std::size_t>(TableRecord::kMaxColumns)) {
    return ResultMsg{kError, "a row holds at most 80 columns; the map has " + std::to_string(data.size())};
  }
  auto row = std::make_unique<TableRecord>();
  row->tableName = mapper->getTableName();
  int slot = 0;
  // The map iterates in key order, so "b" and "a" land in slots 1 and 0; the mapper must find
  // columns by name, not position.
  for (const auto& entry : data) {
    row->columnNames[slot] = entry.first;
    row->columnTypes[slot] = kColumnText;
    row->columnValues[slot] = entry.second;
    ++slot;
  }
  row->columnCount = slot;
  DAO* made = mapper->recordToDAO(*row);
  if (!made) return ResultMsg{kError, "the mapper of table " + mapper->getTableName() + " made no record"};
  dao = made;
  return ResultMsg{};
}

// typeid on the object gives its most derived class, so subclasses need no override.
std::string DAO::GetDAOClassName() { return DAORegistry::instance().nameOf(typeid(*this)); }

subDBDAO::subDBDAO() = default;
subDBDAO::~subDBDAO() = default;

InstanceDataManager* subDBDAO::getIDM() { return InstanceDataManager::instance(); }

}  // namespace CorvantSpace
