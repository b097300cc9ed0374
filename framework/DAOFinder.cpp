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

// What the finders need of a class, made once per class from its factory
// and kept for the life of the process (a find made at exit still finds
// it), shared by every thread: a record of it (whose getIDM names the
// database), its mapper, and the column names the mapper writes (learnt
// from a record written once, as every read needs them). A mapper turns
// rows into records under the lock of the database it reads, one row at a
// time. An entry whose class was registered again with another factory (a
// reloaded library) is made anew; the old one is left alone, as its code
// may be gone.
struct ClassAccess {
  DAORegistry::Factory factory = nullptr;
  std::unique_ptr<DAO> prototype;
  std::unique_ptr<Mapper> mapper;
  std::vector<std::string> names;
  bool namesKnown = false;
};

ResultMsg accessClass(const std::string& className, ClassAccess*& access) {
  DAORegistry::Factory factory = DAORegistry::instance().factoryOf(className);
  if (!factory) return ResultMsg{kError, "unknown record class: " + className + " is not registered"};
  static std::mutex* const guard = new std::mutex;
  static auto* const known = new std::unordered_map<std::string, ClassAccess*>;
  std::lock_guard<std::mutex> lock(*guard);
  ClassAccess*& entry = (*known)[className];
  if (entry && entry->factory == factory) {
    access = entry;
    return ResultMsg{};
  }
  std::unique_ptr<DAO> prototype(factory());
  if (!prototype) return ResultMsg{kError, "the factory of record class " + className + " made no record"};
  if (!prototype->getIDM()) {
    return ResultMsg{ResultCode::kMisuse, "record class " + className + " has no database manager"};
  }
  std::unique_ptr<Mapper> mapper(prototype->createMapper());
  if (!mapper) return ResultMsg{kError, "record class " + className + " has no mapper"};
  auto made = std::make_unique<ClassAccess>();
  made->factory = factory;
  made->prototype = std::move(prototype);
  made->mapper = std::move(mapper);
  entry = made.release();  // an entry replaced is left as it is (see above)
  access = entry;
  return ResultMsg{};
}

// The column names of the class's mapper, or null when it writes no row.
// Called under the database's lock; the names are written once.
const std::vector<std::string>* mapperColumnNames(ClassAccess& access) {
  static std::mutex* const guard = new std::mutex;
  std::lock_guard<std::mutex> lock(*guard);
  if (!access.namesKnown) {
    std::unique_ptr<TableRecord> shape(new TableRecord());
    if (access.mapper->daoToRecord(*shape, access.prototype.get()) != 0) return nullptr;
    const int count = shape->columnCount < 0 ? 0
                      : shape->columnCount > TableRecord::kMaxColumns ? TableRecord::kMaxColumns
                                                                       : shape->columnCount;
    access.names.assign(shape->columnNames, shape->columnNames + count);
    access.namesKnown = true;
  }
  return &access.names;
}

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

ResultMsg readRecords(const std::string& className, const int* id, const IOrderClause* order,
                      std::vector<std::unique_ptr<DAO>>& records) {
  ClassAccess* access = nullptr;
  ResultMsg result = accessClass(className, access);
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
  result = store->selectRows(mapper.getTableName(), id, order, *row, [&](TableRecord& read) -> ResultMsg {
    // Every row of one reading has the same columns, named once.
    if (first) {
      if (const std::vector<std::string>* names = mapperColumnNames(*access)) {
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
