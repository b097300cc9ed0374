// DAORegistry: from a class name text to the class's factory.
#ifndef CORVANT_FRAMEWORK_DAOREGISTRY_H
#define CORVANT_FRAMEWORK_DAOREGISTRY_H

#include <string>
#include <typeinfo>

#include "framework/export.h"

namespace CorvantSpace {

class DAO;

// The process-wide table of record classes. Each entry ties a class name text
// (as DAOFinder takes it and DAO::GetDAOClassName gives it) to the class's
// static factory (its createObject) and its dynamic type. A record class
// registers itself before its first use, typically from its constructor and
// its finders through a function-local static, so that loading a library runs
// no code. Safe to use from any thread.
class CORVANT_PERSISTENCE_API DAORegistry {
 public:
  using Factory = DAO* (*)();

  static DAORegistry& instance();

  // Registers `className`. Registering the same name again replaces its entry
  // (a reloaded library). Returns true.
  bool add(const std::string& className, Factory factory, const std::type_info& type);
  // The factory of `className`, or null when it is not registered.
  Factory factoryOf(const std::string& className) const;
  // The name registered for the dynamic type `type`, or "" when none.
  std::string nameOf(const std::type_info& type) const;

 private:
  DAORegistry() = default;
};

}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_DAOREGISTRY_H
