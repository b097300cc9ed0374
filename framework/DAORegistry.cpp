/*
 * Maps class names to factories and dynamic types in one mutex-guarded table, which the stateless
 * registry object reaches through table(), copying each answer out while the lock is held.
 */
#include "framework/DAORegistry.h"

#include <map>
#include <mutex>
#include <typeindex>

namespace CorvantSpace {

namespace {

struct Entry {
  DAORegistry::Factory factory;
  std::type_index type;
};

struct Table {
  std::mutex mutex;
  std::map<std::string, Entry, std::less<>> byName;
};

// Never destroyed: records saved or found from a global destructor, or from
// a thread still running at exit, still find their class.
Table& table() {
  static Table* instance = new Table();
  return *instance;
}

}  // namespace

DAORegistry& DAORegistry::instance() {
  static DAORegistry* registry = new DAORegistry();
  return *registry;
}

bool DAORegistry::add(const std::string& className, Factory factory, const std::type_info& type) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Entry has no default constructor, because std::type_index has none, so assigning through
  // operator[] would not compile here.
  t.byName.insert_or_assign(className, Entry{factory, std::type_index(type)});
  return true;
}

DAORegistry::Factory DAORegistry::factoryOf(const std::string& className) const {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto found = t.byName.find(className);
  return found == t.byName.end() ? nullptr : found->second.factory;
}

std::string DAORegistry::nameOf(const std::type_info& type) const {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  const std::type_index wanted(type);
  // The map is keyed by name, so finding a type takes a scan; a type registered as both "A" and
  // "B" answers "A", the first in key order.
  for (const auto& entry : t.byName) {
    if (entry.second.type == wanted) return entry.first;
  }
  return std::string();
}

}  // namespace CorvantSpace
