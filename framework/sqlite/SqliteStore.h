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
  ResultMsg setBusyTimeout(int milliseconds) override;
  void setCreateWhenMissing(bool create) override { m_createWhenMissing = create; }
  ResultMsg runInTransaction(const std::function<ResultMsg()>& body) override;
  ResultMsg saveRow(const TableRecord& row, int& id, long long& changedRows) override;
  std::vector<std::string> triggersOn(const std::string& table) override;
  ResultMsg firstRowId(const std::string& table, int& id) override;
  ResultMsg deleteRows(const std::string& table, const int* id) override;
  ResultMsg selectRows(const std::string& table, const int* id, const IOrderClause* order, TableRecord& row,
                       const RowSink& sink) override;
  // SQLite matches table and column names without regard to the case of
  // ASCII letters, and so a table made or renamed by another program may
  // spell a column ("clpp_1", "ID") otherwise than the mapper.
  void useMapperSpelling(TableRecord& row, const std::vector<std::string>& names) const override;
  bool namesOneColumn(const std::string& a, const std::string& b) const override;

 private:
  // A failure when nothing is open; reopens a copy read as immutable that
  // no longer may be (SqliteConnection::readsAStaleCopy).
  ResultMsg requireOpen();
  ResultMsg tableExists(const std::string& table, bool& exists);
  // `failed` for a statement that could not be made, or that failed, on
  // `table` when the table exists; no failure (no rows) when it does not.
  ResultMsg failedUnlessMissing(const std::string& table, const ResultMsg& failed);

  // The statements that save rows of one shape (table, column names and
  // types): their texts are made once and kept while that shape is saved.
  struct SaveStatements : SaveTexts {
    // The prepared statements of these texts, owned by the connection's
    // cache; null until needed and after the connection closes.
    sqlite3_stmt* createStatement = nullptr;
    sqlite3_stmt* insertStatement[2] = {nullptr, nullptr};

    void forgetStatements();
  };
  SaveStatements& saveStatementsFor(const TableRecord& row, bool isNew);
  // Runs the insert; `changedRows` counts every row it changed, those of
  // triggers included.
  ResultMsg insertRow(SaveStatements& save, const TableRecord& row, bool isNew, int& id, long long& changedRows);

  // A kept statement that reads one table by name. SQL resolves the name
  // when it prepares the statement (and again whenever the schema changes),
  // and may find a view or a temporary table of that name instead, whose
  // rows are not the table's: whether it found the table is asked of the
  // schema once per preparation, at the first row read.
  struct TableRead {
    sqlite3_stmt* statement = nullptr;  // owned by the connection's cache
    int checkedPreparation = -1;        // the preparation found to read the table
    std::vector<std::string> names;     // its result columns' names, from then on
  };
  // The reads of one table: all rows, the row of an id, the first id.
  struct TableReads {
    std::string table;
    TableRead all;
    TableRead byId;
    TableRead firstId;
    void forgetStatements();
  };
  enum class ReadKind { kAll, kById, kFirstId };
  TableRead& tableRead(const std::string& table, ReadKind kind);
  // After a step of `read` that gave a row: whether its statement reads the
  // table itself (`isTable`), its column names then kept.
  ResultMsg checkReadsTable(TableRead& read, const std::string& table, bool& isTable);
  // Steps `statement` (bound) to its end, each row read into `row` and
  // handed to `sink`; with `check`, a statement found not to read the table
  // itself has no rows. `stepFailed` is set when a step failed.
  ResultMsg readRowsInto(sqlite3_stmt* statement, TableRead* check, const std::string& table, TableRecord& row,
                         const RowSink& sink, bool& stepFailed);
  // Forgets the table known to exist, after a rollback or at the end of
  // the outermost transaction.
  void forgetKnownTable() { m_tableKnownToExist.clear(); }
  // SQLite's quick check of the pages of `table`: before the first write of
  // a transaction into it (`forSave`), so that a damaged table (a page whose
  // cells were changed shows rows nobody stored) is never written into, and
  // on a read outside a write transaction that finds a second row, so that
  // such rows are not handed out as stored. A failure
  // (ResultCode::kCorrupt) names what SQLite found.
  ResultMsg checkTablePages(const std::string& table, bool forSave);

  SqliteConnection m_connection;
  TransactionDepth m_depth;
  int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
  bool m_createWhenMissing = true;
  SaveStatements m_save;
  TableReads m_reads;
  // A table seen to exist (as a table) inside the open write transaction,
  // where no other connection can change the schema; "" when none.
  std::string m_tableKnownToExist;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_SQLITE_SQLITESTORE_H
