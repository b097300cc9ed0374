#include "framework/InstanceDataManager.h"

#include <mutex>

#include "framework/RecordPool.h"
#include "framework/StoreAccess.h"
#include "framework/StoreFactory.h"
#include "framework/target_text.h"

namespace CorvantSpace {

struct InstanceDataManager::State {
  // Recursive: a transaction's body calls back into the manager.
  std::recursive_mutex mutex;
  std::unique_ptr<internal::Store> store;  // null while nothing is open
  int busyTimeoutMs = 10000;
  internal::RecordPool records;
};

InstanceDataManager::InstanceDataManager() : m_state(std::make_unique<State>()) {}

InstanceDataManager::~InstanceDataManager() = default;

InstanceDataManager* InstanceDataManager::instance() {
  static InstanceDataManager manager;
  return &manager;
}

ResultMsg InstanceDataManager::open(const std::string& target) {
  std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
  ResultMsg closed = close();
  if (!closed.ok()) return closed;
  ResultMsg failure;
  std::unique_ptr<internal::Store> store = internal::makeStore(target, failure);
  if (!store) return failure;
  store->setBusyTimeout(m_state->busyTimeoutMs);
  ResultMsg opened = store->open(target);
  if (opened.ok()) m_state->store = std::move(store);
  return opened;
}

ResultMsg InstanceDataManager::close() {
  std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
  if (!m_state->store) return ResultMsg{};
  ResultMsg closed = m_state->store->close();
  if (closed.ok()) m_state->store.reset();
  return closed;
}

bool InstanceDataManager::isOpen() const {
  std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
  return m_state->store != nullptr;
}

std::string InstanceDataManager::path() const {
  std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
  return m_state->store ? m_state->store->path() : std::string();
}

std::string InstanceDataManager::displayName(const std::string& target) { return internal::maskedTarget(target); }

void InstanceDataManager::setBusyTimeout(int milliseconds) {
  std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
  m_state->busyTimeoutMs = milliseconds < 0 ? 0 : milliseconds;
  if (m_state->store) m_state->store->setBusyTimeout(m_state->busyTimeoutMs);
}

ResultMsg InstanceDataManager::runInTransaction(const std::function<ResultMsg()>& body) {
  internal::StoreAccess access(*this);
  internal::Store* store = access.store();
  if (!store) return internal::StoreAccess::notOpen();
  return store->runInTransaction(body);
}

namespace internal {

StoreAccess::StoreAccess(InstanceDataManager& manager) : m_state(*manager.m_state) { m_state.mutex.lock(); }

StoreAccess::~StoreAccess() { m_state.mutex.unlock(); }

Store* StoreAccess::store() const { return m_state.store.get(); }

RecordPool& StoreAccess::records() const { return m_state.records; }

}  // namespace internal

}  // namespace CorvantSpace
