// InstanceDataManager: the process's database.
#ifndef CORVANT_FRAMEWORK_INSTANCEDATAMANAGER_H
#define CORVANT_FRAMEWORK_INSTANCEDATAMANAGER_H

#include <functional>
#include <memory>
#include <string>

#include "framework/ResultMsg.h"
#include "framework/export.h"

namespace CorvantSpace {

// Owns the connection to the one database file that the process's records
// live in. The store is SQLite, opened in WAL mode with synchronous=NORMAL
// and a busy timeout, so that several threads and processes can share one
// file: a crash of the process never loses a committed save, a power cut may
// lose the last one but never corrupts the file.
//
// Every member is safe to call from any thread; operations on the connection
// run one at a time. With no database open, every operation of DAO and
// DAOFinder answers code 21 and a message that says so.
class CORVANT_PERSISTENCE_API InstanceDataManager {
 public:
  // The process-wide manager.
  static InstanceDataManager* instance();

  // Opens (and creates when missing) the database file at `path`, closing the
  // one open before. A file that is not a database is reported (code 26,
  // "file is not a database: PATH") and left as it is.
  ResultMsg open(const std::string& path);
  // Closes the database; success also when none is open.
  ResultMsg close();
  bool isOpen() const;
  // The path given to the successful open(), or "" when none is open.
  std::string path() const;

  // Milliseconds a call waits for another process's write lock before it
  // fails with code 5 (busy). Default 10000. Applies now and to later opens.
  void setBusyTimeout(int milliseconds);

  // Runs `body` inside one write transaction (BEGIN IMMEDIATE ... COMMIT):
  // no other thread or process writes between its reads and writes. When
  // `body` answers a failure, or throws, everything it wrote is rolled back
  // and its answer (or exception) passes on. Calls nest: an inner call joins
  // the outer transaction.
  ResultMsg runInTransaction(const std::function<ResultMsg()>& body);

  InstanceDataManager(const InstanceDataManager&) = delete;
  InstanceDataManager& operator=(const InstanceDataManager&) = delete;
  ~InstanceDataManager();

  class Store;  // the framework's store behind the connection (internal)
  Store& store();

 private:
  InstanceDataManager();
  std::unique_ptr<Store> m_store;
};

}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_INSTANCEDATAMANAGER_H
