#include "framework/ClassMappers.h"

#include <mutex>
#include <typeinfo>
#include <unordered_map>

#include "framework/ResultCodes.h"

namespace CorvantSpace {
namespace internal {

ResultMsg accessClass(const std::string& className, ClassAccess*& access) {
  DAORegistry::Factory factory = DAORegistry::instance().factoryOf(className);
  if (!factory) return ResultMsg{ResultCode::kError, "unknown record class: " + className + " is not registered"};
  static std::mutex* const guard = new std::mutex;
  static auto* const known = new std::unordered_map<std::string, ClassAccess*>;
  std::lock_guard<std::mutex> lock(*guard);
  ClassAccess*& entry = (*known)[className];
  if (entry && entry->factory == factory) {
    access = entry;
    return ResultMsg{};
  }
  std::unique_ptr<DAO> prototype(factory());
  if (!prototype) return ResultMsg{ResultCode::kError, "the factory of record class " + className + " made no record"};
  if (!prototype->getIDM()) {
    return ResultMsg{ResultCode::kMisuse, "record class " + className + " has no database manager"};
  }
  std::unique_ptr<Mapper> mapper(prototype->createMapper());
  if (!mapper) return ResultMsg{ResultCode::kError, "record class " + className + " has no mapper"};
  auto made = std::make_unique<ClassAccess>();
  made->factory = factory;
  made->prototype = std::move(prototype);
  made->mapper = std::move(mapper);
  entry = made.release();  // an entry replaced is left as it is (see above)
  access = entry;
  return ResultMsg{};
}

Mapper* mapperOf(DAO& dao, std::unique_ptr<Mapper>& made) {
  const std::string name = DAORegistry::instance().nameOf(typeid(dao));
  ClassAccess* access = nullptr;
  // The factory of the name registered for this very class makes records
  // of this class, whose mapper is the one kept.
  if (!name.empty() && accessClass(name, access).ok()) {
    const DAO& prototype = *access->prototype;
    if (typeid(prototype) == typeid(dao)) return access->mapper.get();
  }
  made.reset(dao.createMapper());
  return made.get();
}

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

}  // namespace internal
}  // namespace CorvantSpace
