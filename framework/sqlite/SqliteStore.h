// SqliteStore: the store on one SQLite database file.
//
// Internal to the persistence framework; <sqlite3.h> stays behind it.
#ifndef CORVANT_FRAMEWORK_SQLITE_SQLITESTORE_H
#define CORVANT_FRAMEWORK_SQLITE_SQLITESTORE_H

#include <string>
#include <vector>

#include "framework/Store.h"
#include "framework/TransactionDepth.h"
#include "framework/sqlite/SqliteConnection.h"

namespace CorvantSpace {
namespace internal {

class SqliteStore final : public Store {
 public:
  SqliteStore() = default;
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  ResultMsg open(const std::string& path) override;
  ResultMsg close() override;
  std::string path() const override;
  std::string sharedFileSystem() const override;
  void setBusyTimeout(int milliseconds) override;
  ResultMsg runInTransaction(const std::function<ResultMsg()>& body) override;
  ResultMsg saveRow(const TableRecord& row, int& id) override;
  ResultMsg firstRowId(const std::string& table, int& id) override;
  ResultMsg deleteRows(const std::string& table, const int* id) override;
  ResultMsg selectRows(const std::string& table, const int* id, const IOrderClause* order, TableRecord& row,
                       const RowSink& sink) override;

 private:
  ResultMsg requireOpen() const;
  ResultMsg tableExists(const std::string& table, bool& exists);

  // The statements that save rows of one shape (table, column names and
  // types): their texts are made once and kept while that shape is saved.
  struct SaveStatements {
    std::string table;
    std::vector<std::string> names;
    std::vector<int> types;
    std::string create;     // CREATE TABLE IF NOT EXISTS
    std::string insert[2];  // [0] upsert of a stored id, [1] insert of a new row; "" until needed
    // The prepared statements of these texts, owned by the connection's
    // cache; null until needed and after the connection closes.
    sqlite3_stmt* createStatement = nullptr;
    sqlite3_stmt* insertStatement[2] = {nullptr, nullptr};

    bool matches(const TableRecord& row) const;
    void forgetStatements();
  };
  SaveStatements& saveStatementsFor(const TableRecord& row, bool isNew);

  SqliteConnection m_connection;
  TransactionDepth m_depth;
  int m_busyTimeoutMs = 10000;
  SaveStatements m_save;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_SQLITE_SQLITESTORE_H
