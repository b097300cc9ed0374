// The framework's store: one SQLite connection behind InstanceDataManager.
//
// Internal to libcorvant_persistence; <sqlite3.h> stays behind this header.
// Every member locks the store's recursive mutex, so operations run one at
// a time and a transaction keeps other threads out until it ends.
#ifndef CORVANT_FRAMEWORK_SQLITE_STORE_H
#define CORVANT_FRAMEWORK_SQLITE_STORE_H

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/InstanceDataManager.h"
#include "framework/Mapper.h"
#include "framework/ResultMsg.h"

struct sqlite3;
struct sqlite3_stmt;

namespace CorvantSpace {

class IOrderClause;

class InstanceDataManager::Store {
 public:
  Store() = default;
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  ResultMsg open(const std::string& path);
  ResultMsg close();
  bool isOpen() const;
  std::string path() const;
  void setBusyTimeout(int milliseconds);

  ResultMsg runInTransaction(const std::function<ResultMsg()>& body);

  // Creates the row's table when missing, then inserts or replaces the row
  // (see DAO::save). A new row's id is written back into `id`.
  ResultMsg saveRow(const TableRecord& row, int& id);
  ResultMsg deleteRow(const std::string& table, int id);
  ResultMsg deleteAll(const std::string& table);

  // A TableRecord as new (every slot empty), for a record to be written
  // into; the one last handed back when there is one, so that its strings
  // keep their room. Hand it back with keepRecord when done.
  std::unique_ptr<TableRecord> blankRecord();
  void keepRecord(std::unique_ptr<TableRecord> record);

  // Called once per row read; a failure stops the reading and is answered.
  using RowSink = std::function<ResultMsg(TableRecord&)>;
  // Reads the rows of `table` (only the one with *id when `id` is set) in
  // the given order (null: by id) into one TableRecord per row, column "id"
  // included. A missing table has no rows.
  ResultMsg selectRows(const std::string& table, const int* id, const IOrderClause* order,
                       const RowSink& sink);

 private:
  class CachedStatement;

  ResultMsg requireOpen() const;
  ResultMsg failure(const std::string& action) const;
  ResultMsg execute(const char* sql, const char* action);
  sqlite3_stmt* prepare(const std::string& sql);
  ResultMsg tableExists(const std::string& table, bool& exists);
  // Deletes the row with *id, or every row when `id` is null.
  ResultMsg deleteRows(const std::string& table, const int* id);
  // The texts of the statements that save a row of one shape.
  struct SaveSql {
    std::string table;
    std::vector<std::string> names;
    std::vector<int> types;
    std::string create;     // CREATE TABLE IF NOT EXISTS
    std::string insert[2];  // [0] upsert of a stored id, [1] insert of a new row; "" until needed
    // The prepared statements of these texts, from the statement cache,
    // which owns them; null until needed and after the cache is emptied.
    sqlite3_stmt* createStatement = nullptr;
    sqlite3_stmt* insertStatement[2] = {nullptr, nullptr};
    bool matches(const TableRecord& row) const;
  };
  SaveSql& saveSqlFor(const TableRecord& row, bool isNew);
  void finalizeAll();

  mutable std::recursive_mutex m_mutex;
  sqlite3* m_db = nullptr;
  std::string m_path;
  int m_busyTimeoutMs = 10000;
  int m_transactionDepth = 0;
  std::unordered_map<std::string, sqlite3_stmt*> m_statements;
  // The TableRecord that selectRows fills and blankRecord hands out, kept
  // between calls.
  std::unique_ptr<TableRecord> m_spareRow;
  // The statement texts of the last shape of row saved.
  SaveSql m_saveSql;
};

}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_SQLITE_STORE_H
