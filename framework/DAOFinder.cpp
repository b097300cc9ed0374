#include "framework/DAOFinder.h"

#include <memory>
#include <vector>

#include "common/ascii.h"
#include "framework/DAO.h"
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

// What the finders need of a class: a record of it, its mapper and its
// database.
struct ClassAccess {
  std::unique_ptr<DAO> prototype;
  std::unique_ptr<Mapper> mapper;
  InstanceDataManager* manager = nullptr;
};

// SQLite matches table and column names without regard to the case of ASCII
// letters, and so a table made or renamed by another program may spell a
// column ("clpp_1", "ID") otherwise than the mapper, which looks names up
// exactly. The slots of such columns are given the mapper's spelling (the
// names its daoToRecord writes, and "id"), so that they read as what they
// are; a save then writes the same columns, since SQL matches them too.
void useMapperSpelling(TableRecord& row, Mapper& mapper, DAO& prototype) {
  std::unique_ptr<TableRecord> shape(new TableRecord());
  if (mapper.daoToRecord(*shape, &prototype) != 0) return;
  const int known = shape->columnCount < 0 ? 0
                    : shape->columnCount > TableRecord::kMaxColumns ? TableRecord::kMaxColumns
                                                                     : shape->columnCount;
  auto spell = [&](std::string& name, const std::string& wanted) {
    if (name != wanted && internal::asciiEqualIgnoringCase(name, wanted)) name = wanted;
  };
  static const std::string kId = "id";
  for (int i = 0; i < row.columnCount && i < TableRecord::kMaxColumns; ++i) {
    std::string& name = row.columnNames[i];
    spell(name, kId);
    for (int k = 0; k < known; ++k) spell(name, shape->columnNames[k]);
  }
}

ResultMsg accessClass(const std::string& className, ClassAccess& access) {
  DAORegistry::Factory factory = DAORegistry::instance().factoryOf(className);
  if (!factory) return ResultMsg{kError, "unknown record class: " + className + " is not registered"};
  std::unique_ptr<DAO> prototype(factory());
  if (!prototype) return ResultMsg{kError, "the factory of record class " + className + " made no record"};
  access.manager = prototype->getIDM();
  if (!access.manager) return ResultMsg{ResultCode::kMisuse, "record class " + className + " has no database manager"};
  access.mapper.reset(prototype->createMapper());
  if (!access.mapper) return ResultMsg{kError, "record class " + className + " has no mapper"};
  access.prototype = std::move(prototype);
  return ResultMsg{};
}

ResultMsg readRecords(const std::string& className, const int* id, const IOrderClause* order,
                      std::vector<std::unique_ptr<DAO>>& records) {
  ClassAccess access;
  ResultMsg result = accessClass(className, access);
  if (!result.ok()) return result;
  Mapper& mapper = *access.mapper;
  internal::StoreAccess stored(*access.manager);
  internal::Store* store = stored.store();
  if (!store) return stored.notOpen();
  // The row is the pool's; a read made from inside this one gets another.
  std::unique_ptr<TableRecord> row = stored.records().take();
  bool first = true;
  result = store->selectRows(mapper.getTableName(), id, order, *row, [&](TableRecord& read) -> ResultMsg {
    // Every row of one reading has the same columns, named once.
    if (first) useMapperSpelling(read, mapper, *access.prototype);
    first = false;
    std::unique_ptr<DAO> record(mapper.recordToDAO(read));
    if (!record) return ResultMsg{kError, "the mapper of table " + mapper.getTableName() + " made no record"};
    records.push_back(std::move(record));
    return ResultMsg{};
  });
  stored.records().keep(std::move(row));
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
