// ClassMappers: the mapper of each registered record class, made once from
// its factory and kept, for the finders and the saves alike.
//
// Internal to the persistence framework.
#ifndef CORVANT_FRAMEWORK_CLASSMAPPERS_H
#define CORVANT_FRAMEWORK_CLASSMAPPERS_H

#include <memory>
#include <string>
#include <vector>

#include "framework/DAO.h"
#include "framework/DAORegistry.h"
#include "framework/Mapper.h"
#include "framework/ResultMsg.h"

namespace CorvantSpace {
namespace internal {

// What the framework needs of a class, kept for the life of the process (a
// find or save made at exit still finds it) and shared by every thread: a
// record of it (whose getIDM names the database), its mapper, and the
// column names the mapper writes (learnt once: every read needs them). A
// mapper is used under the lock of the database it reads or writes, by one
// thread at a time. An entry whose class was registered again with another
// factory (a reloaded library) is made anew; the old one is left alone, as
// its code may be gone.
struct ClassAccess {
  DAORegistry::Factory factory = nullptr;
  std::unique_ptr<DAO> prototype;
  std::unique_ptr<Mapper> mapper;
  std::vector<std::string> names;
  bool namesKnown = false;
};

// The entry of the class registered as `className`; a failure says why
// there is none (not registered, no record, no manager, no mapper).
ResultMsg accessClass(const std::string& className, ClassAccess*& access);

// The kept mapper of `dao`'s class when that class is registered, else a
// new one from dao.createMapper() held in `made`; null when the record has
// none.
Mapper* mapperOf(DAO& dao, std::unique_ptr<Mapper>& made);

// The column names of the class's mapper, or null when it writes no row.
// Called under the database's lock; the names are written once.
const std::vector<std::string>* mapperColumnNames(ClassAccess& access);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_CLASSMAPPERS_H
