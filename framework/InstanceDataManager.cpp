#include "framework/InstanceDataManager.h"

#include <cstdlib>

#include "framework/sqlite/Store.h"

namespace CorvantSpace {

InstanceDataManager::InstanceDataManager() : m_store(std::make_unique<Store>()) {}

InstanceDataManager::~InstanceDataManager() = default;

namespace {

void closeAtExit() { InstanceDataManager::instance()->close(); }

}  // namespace

InstanceDataManager* InstanceDataManager::instance() {
  // Never destroyed, so that a save from a global destructor or from a thread
  // still running at exit finds a working manager; the connection is closed
  // at exit instead (everything saved reaches the database file itself).
  static InstanceDataManager* const manager = [] {
    InstanceDataManager* made = new InstanceDataManager();
    std::atexit(&closeAtExit);
    return made;
  }();
  return manager;
}

ResultMsg InstanceDataManager::open(const std::string& path) { return m_store->open(path); }

ResultMsg InstanceDataManager::close() { return m_store->close(); }

bool InstanceDataManager::isOpen() const { return m_store->isOpen(); }

std::string InstanceDataManager::path() const { return m_store->path(); }

void InstanceDataManager::setBusyTimeout(int milliseconds) { m_store->setBusyTimeout(milliseconds); }

ResultMsg InstanceDataManager::runInTransaction(const std::function<ResultMsg()>& body) {
  return m_store->runInTransaction(body);
}

InstanceDataManager::Store& InstanceDataManager::store() { return *m_store; }

}  // namespace CorvantSpace
