#include "framework/DAOFinder.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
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
// The column names that the mapper of `className` writes, learnt once per
// class from a record made by its factory, as the finders' reads need them
// for every row. Kept for the life of the process (a find made at exit still
// finds them), and shared by every thread.
const std::vector<std::string>* mapperColumnNames(const std::string& className, Mapper& mapper,
                                                  DAO& prototype) {
  static std::mutex* const guard = new std::mutex;
  static auto* const known = new std::unordered_map<std::string, std::vector<std::string>>;
  std::lock_guard<std::mutex> lock(*guard);
  auto found = known->find(className);
  if (found != known->end()) return &found->second;
  std::unique_ptr<TableRecord> shape(new TableRecord());
  if (mapper.daoToRecord(*shape, &prototype) != 0) return nullptr;
  const int count = shape->columnCount < 0 ? 0
                    : shape->columnCount > TableRecord::kMaxColumns ? TableRecord::kMaxColumns
                                                                     : shape->columnCount;
  std::vector<std::string> names(shape->columnNames, shape->columnNames + count);
  // Nodes of the map stay where they are, so the vector handed out stays
  // valid while other classes are added.
  return &known->emplace(className, std::move(names)).first->second;
}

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
    if (first) {
      if (const std::vector<std::string>* names = mapperColumnNames(className, mapper, *access.prototype)) {
        useMapperSpelling(read, *names);
      }
    }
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
