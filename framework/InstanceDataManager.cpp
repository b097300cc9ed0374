#include "framework/InstanceDataManager.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "framework/RecordPool.h"
#include "framework/StoreAccess.h"
#include "framework/failure.h"
#include "framework/store_factory.h"
#include "framework/target_kinds.h"
#include "framework/target_text.h"

namespace CorvantSpace {

struct InstanceDataManager::State {
  // Recursive: a transaction's body calls back into the manager.
  std::recursive_mutex mutex;
  std::unique_ptr<internal::Store> store;  // null while nothing is open
  int busyTimeoutMs = internal::kDefaultBusyTimeoutMs;
  bool closedAtExit = false;
  internal::RecordPool records;
  int transactionDepth = 0;  // of runInTransaction calls, on the thread holding the lock
  // The first row of one table as read inside the open transaction.
  std::string firstRowTable;
  int firstRowId = internal::kNewRowId;
  bool firstRowKnown = false;
};

InstanceDataManager::InstanceDataManager() : m_state(std::make_unique<State>()) {}

InstanceDataManager::~InstanceDataManager() = default;

InstanceDataManager* InstanceDataManager::instance() {
  // Never destroyed, so that a save from a global destructor or from a thread
  // still running at exit finds a working manager; the connection is closed
  // at exit instead (see closeAtExit).
  static InstanceDataManager* const manager = [] {
    InstanceDataManager* made = new InstanceDataManager();
    std::atexit([] { InstanceDataManager::instance()->closeAtExit(); });
    return made;
  }();
  return manager;
}

void InstanceDataManager::closeAtExit() {
  // A thread still saving is waited for a moment. One that never lets go of
  // the lock (on Windows, the other threads are ended before this runs) is
  // left alone: the file then keeps its log beside it, and nothing saved is
  // lost.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!m_state->mutex.try_lock()) {
    if (std::chrono::steady_clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::lock_guard<std::recursive_mutex> lock(m_state->mutex, std::adopt_lock);
  if (!m_state->store) return;
  if (m_state->store->close().ok()) {
    m_state->store.reset();
    m_state->closedAtExit = true;
  }
}

ResultMsg InstanceDataManager::open(const std::string& target) { return openTarget(target, true); }

ResultMsg InstanceDataManager::openExisting(const std::string& target) { return openTarget(target, false); }

ResultMsg InstanceDataManager::openTarget(const std::string& target, bool createWhenMissing) {
  std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
  ResultMsg closed = close();
  if (!closed.ok()) return internal::withContext("cannot open " + displayName(target), closed);
  ResultMsg failure;
  std::unique_ptr<internal::Store> store = internal::makeStore(target, failure);
  if (!store) return failure;
  (void)store->setBusyTimeout(m_state->busyTimeoutMs);  // a closed store only keeps it
  store->setCreateWhenMissing(createWhenMissing);
  ResultMsg opened = store->open(target);
  if (opened.ok()) {
    m_state->store = std::move(store);
    m_state->closedAtExit = false;
  }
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

std::string InstanceDataManager::sharedFileSystem() const {
  std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
  return m_state->store ? m_state->store->sharedFileSystem() : std::string();
}

std::string InstanceDataManager::displayName(const std::string& target) { return internal::maskedTarget(target); }

bool InstanceDataManager::isServerTarget(const std::string& target) { return internal::isServerTarget(target); }

std::string InstanceDataManager::withoutSecrets(const std::string& target, const std::string& text) {
  std::string scrubbed = text;
  internal::scrubSecrets(scrubbed, internal::targetSecrets(target));
  return scrubbed;
}

std::string InstanceDataManager::targetRefusal(const std::string& target) {
  return internal::targetRefusal(target);
}

void InstanceDataManager::setBusyTimeout(int milliseconds) {
  std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
  m_state->busyTimeoutMs = internal::clampedBusyTimeout(milliseconds);
  // A server's refusal is the store's to mend: it sets the lock timeout
  // again after the next transaction, whose statements wait as set here.
  if (m_state->store) (void)m_state->store->setBusyTimeout(m_state->busyTimeoutMs);
}

ResultMsg InstanceDataManager::runInTransaction(const std::function<ResultMsg()>& body) {
  internal::StoreAccess access(*this);
  internal::Store* store = access.store();
  if (!store) return access.notOpen();
  struct Depth {
    State& state;
    explicit Depth(State& s) : state(s) { ++state.transactionDepth; }
    ~Depth() {
      if (--state.transactionDepth == 0) state.firstRowKnown = false;
    }
  } depth(*m_state);
  return store->runInTransaction(body);
}

namespace internal {

StoreAccess::StoreAccess(InstanceDataManager& manager) : m_state(*manager.m_state) { m_state.mutex.lock(); }

StoreAccess::~StoreAccess() { m_state.mutex.unlock(); }

Store* StoreAccess::store() const { return m_state.store.get(); }

RecordPool& StoreAccess::records() const { return m_state.records; }

bool StoreAccess::inTransaction() const { return m_state.transactionDepth > 0; }

bool StoreAccess::knownFirstRowId(const std::string& table, int& id) const {
  if (!m_state.firstRowKnown || m_state.firstRowTable != table) return false;
  id = m_state.firstRowId;
  return true;
}

void StoreAccess::noteFirstRowId(const std::string& table, int id) {
  m_state.firstRowTable = table;
  m_state.firstRowId = id;
  m_state.firstRowKnown = true;
}

void StoreAccess::forgetFirstRowId() { m_state.firstRowKnown = false; }

ResultMsg StoreAccess::notOpen() const {
  if (m_state.closedAtExit) {
    return ResultMsg{ResultCode::kMisuse,
                     "no database is open: the process is exiting, and its database was closed at exit"};
  }
  return noDatabaseOpen();
}

}  // namespace internal

}  // namespace CorvantSpace
