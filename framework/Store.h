// Store: what the framework asks of a database, whichever one it is.
//
// Internal to the persistence framework and its stores. InstanceDataManager
// owns one Store at a time (made by makeStore, see store_factory.h) and calls
// it only while it holds its own lock, so a store is used by one thread at a
// time and needs no lock of its own. The SQLite store is built into the
// persistence library; the PostgreSQL store lives in a module of its own,
// loaded on first use, which is why this class is all virtual and carries
// nothing but standard types and the framework's own.
#ifndef CORVANT_FRAMEWORK_STORE_H
#define CORVANT_FRAMEWORK_STORE_H

#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/InstanceDataManager.h"
#include "framework/Mapper.h"
#include "framework/ResultCodes.h"
#include "framework/ResultMsg.h"
#include "framework/failure.h"

namespace CorvantSpace {

class IOrderClause;

namespace internal {

// A store module (a shared library loaded on first use) exports two C
// functions: kStoreModuleAbiSymbol answers the kStoreModuleAbi it was built
// with, and kMakeStoreSymbol makes a new, closed store on the heap, deleted
// through its virtual destructor. A module of another ABI is refused:
// change the number whenever this class changes.
constexpr int kStoreModuleAbi = 8;
constexpr const char* kStoreModuleAbiSymbol = "corvant_store_module_abi";
constexpr const char* kMakeStoreSymbol = "corvant_make_store";

// The id of a row not stored yet (DAO::kNewRecordId).
constexpr int kNewRowId = 0;

// How long a store waits for another writer's lock unless told otherwise
// (Store::setBusyTimeout), and the range it takes: a negative wait is none.
constexpr int kDefaultBusyTimeoutMs = InstanceDataManager::kDefaultBusyTimeoutMs;
inline int clampedBusyTimeout(int milliseconds) { return milliseconds < 0 ? 0 : milliseconds; }

// The message of ResultCode::kMisuse when no database is open.
constexpr const char* kNoDatabaseOpenMessage =
    "no database is open: call InstanceDataManager::instance()->open(path) first";

// ResultCode::kMisuse with kNoDatabaseOpenMessage: a call that needs an
// open database when none is.
inline ResultMsg noDatabaseOpen() { return ResultMsg{ResultCode::kMisuse, kNoDatabaseOpenMessage}; }

// ResultCode::kLocked: Store::close() inside a transaction; `target` as
// Store::path() names it.
inline ResultMsg closeRefusedInTransaction(const std::string& target) {
  return failure(ResultCode::kLocked, "cannot close " + target + " inside a transaction", "end the transaction first");
}

// The shape of rows a store keeps save statements for: the table and its
// columns' names and type codes, in order.
struct RowShape {
  std::string table;
  std::vector<std::string> names;
  std::vector<int> types;

  // Whether `row` has this shape.
  bool matches(const TableRecord& row) const {
    if (row.tableName != table || static_cast<std::size_t>(row.columnCount) != names.size()) return false;
    for (int i = 0; i < row.columnCount; ++i) {
      if (row.columnTypes[i] != types[i] || row.columnNames[i] != names[i]) return false;
    }
    return true;
  }
};

// The texts of the statements that save rows of one shape, made once and
// kept while that shape is saved (see keptSaveTexts).
struct SaveTexts : RowShape {
  std::string create;     // CREATE TABLE IF NOT EXISTS
  std::string insert[2];  // [0] upsert of a stored id, [1] insert of a new row; "" until needed
};

// `kept` (a SaveTexts or a store's struct derived from it) made ready to
// save `row`: when it holds another shape, or `sameTarget` is false (the
// store's own reason to make its texts anew), a fresh one of `row`'s shape
// is given to `remake` (which sets its create text and whatever the store
// adds) and then moved in, so that memory that runs out half-way leaves the
// kept one as it was. The insert text for `isNew` is then made once, by
// `makeInsert()`.
template <class Texts, class Remake, class MakeInsert>
Texts& keptSaveTexts(Texts& kept, const TableRecord& row, bool isNew, bool sameTarget, Remake remake,
                     MakeInsert makeInsert) {
  if (!sameTarget || !kept.matches(row)) {
    Texts fresh;
    fresh.table = row.tableName;
    fresh.names.assign(row.columnNames, row.columnNames + row.columnCount);
    fresh.types.assign(row.columnTypes, row.columnTypes + row.columnCount);
    remake(fresh);
    kept = std::move(fresh);
  }
  std::string& insert = kept.insert[isNew ? 1 : 0];
  if (insert.empty()) insert = makeInsert();
  return kept;
}

// Empties the slots of `row` from `first` on (name, type code and value).
inline void clearSlotsFrom(TableRecord& row, int first) {
  for (int i = first; i < TableRecord::kMaxColumns; ++i) {
    row.columnNames[i].clear();
    row.columnTypes[i] = kColumnNull;
    row.columnValues[i].clear();
  }
}

class Store {
 public:
  virtual ~Store() = default;

  // Opens the database that `target` names (a file path, a connection URI:
  // each store its own kind). On failure nothing stays open and the message
  // names the target as path() would.
  virtual ResultMsg open(const std::string& target) = 0;
  // Whether a later open() makes a file that does not exist (the default)
  // or answers ResultCode::kCannotOpen, "... no such file ...", making
  // nothing. A store of servers makes no files and ignores it.
  virtual void setCreateWhenMissing(bool create) { (void)create; }
  // Closes it. Refused (ResultCode::kLocked) inside a transaction.
  virtual ResultMsg close() = 0;
  // The open target as a user may see it (a password masked); "" when closed.
  virtual std::string path() const = 0;
  // Milliseconds a call waits for another writer's lock before it fails
  // with ResultCode::kBusy. Applies now and to later opens. A failure says
  // that the open connection could not take it now; the store keeps it and
  // applies it again itself (InstanceDataManager::setBusyTimeout).
  virtual ResultMsg setBusyTimeout(int milliseconds) = 0;

  // Runs `body` in one write transaction that keeps every other writer out
  // from its first read to its end; see InstanceDataManager::runInTransaction.
  virtual ResultMsg runInTransaction(const std::function<ResultMsg()>& body) = 0;

  // Creates the row's table when missing ("id" integer primary key, then a
  // column per slot by type code), then inserts the row, or replaces the
  // stored row with `id` (kNewRowId: a new row, whose id is written back).
  // The row has a table name and 0..80 slots (the framework checks).
  // `changedRows` is set, on success, to the number of rows the write
  // changed as the database counts them (rows that triggers changed
  // included where the database counts those), never a number the store
  // assumes: 1 for a row inserted or replaced; 0 when a trigger dropped
  // the write. The framework calls this only through saveCheckedRow
  // (checked_save.h), which reads the row back in the same transaction and
  // refuses anything but the one row as written: a store writes, the
  // framework judges.
  virtual ResultMsg saveRow(const TableRecord& row, int& id, long long& changedRows) = 0;
  // The names of the triggers that fire on writes to `table`, for the
  // message of a save that did not store what it was given; empty when
  // there are none or the store cannot tell.
  virtual std::vector<std::string> triggersOn(const std::string& table) {
    (void)table;
    return {};
  }
  // For a table kept at one row: sets `id` to the id of the first row of
  // `table` by ascending id, the one the finders list first (kNewRowId
  // when there is none), so that a save of that id rewrites it. A row whose
  // id a record cannot carry (0, which marks a new record, or one beyond 32
  // bits: both written by other programs) is first given the lowest free id
  // from 1. Runs inside the caller's transaction. This default refuses such
  // a row (ResultCode::kRange) instead of renumbering it.
  virtual ResultMsg firstRowId(const std::string& table, int& id);
  // Deletes the row with *id, or every row when `id` is null. Success when
  // there is no such row or no such table.
  virtual ResultMsg deleteRows(const std::string& table, const int* id) = 0;

  // Called once per row read; a failure stops the reading and is answered.
  using RowSink = std::function<ResultMsg(TableRecord&)>;
  // Reads the rows of `table` (only the one with *id when `id` is set) by
  // ascending id, or first by `order`, into `row`, column "id" included,
  // and hands each to `sink`. `row` may hold anything when handed in: the
  // store sets its table name and makes every slot beyond the row's columns
  // empty before the first row. A missing table has no rows.
  virtual ResultMsg selectRows(const std::string& table, const int* id, const IOrderClause* order,
                               TableRecord& row, const RowSink& sink) = 0;

  // Gives the columns of `row`, as read, the spelling of the names that
  // the caller looks up exactly (`names`, the mapper's in its order after
  // "id", and "id") where the database takes both spellings for one column,
  // so that they read as what they are; a save then writes the same
  // columns. This default leaves them: a database that tells every case of
  // a letter apart has no other spelling of a name.
  virtual void useMapperSpelling(TableRecord& row, const std::vector<std::string>& names) const {
    (void)row;
    (void)names;
  }
  // Whether the database takes the column names `a` and `b` for one
  // column. This default: when they are the same text.
  virtual bool namesOneColumn(const std::string& a, const std::string& b) const { return a == b; }

  // The network or FUSE file system the open database lives on ("NFS",
  // "SMB", "FUSE", ...), where a file cannot safely be shared between
  // computers; "" on a local disk, for a server, or with nothing open.
  virtual std::string sharedFileSystem() const { return std::string(); }
};

inline ResultMsg Store::firstRowId(const std::string& table, int& id) {
  id = kNewRowId;
  std::string first;
  bool seen = false;
  TableRecord row;
  ResultMsg read = selectRows(table, nullptr, nullptr, row, [&](TableRecord& r) -> ResultMsg {
    for (int i = 0; !seen && i < TableRecord::kMaxColumns; ++i) {
      if (r.columnNames[i] == "id") first = r.columnValues[i];
    }
    seen = true;
    return ResultMsg{};
  });
  if (!read.ok() || !seen) return read;
  long long value = 0;
  std::size_t used = 0;
  try {
    value = std::stoll(first, &used);
  } catch (const std::logic_error&) {
    used = 0;
  }
  if (used != first.size() || first.empty() || value == kNewRowId || value < INT_MIN || value > INT_MAX) {
    return failure(ResultCode::kRange, "cannot save into " + table,
                   "its first row has the id " + first + ", which a record cannot carry", path());
  }
  id = static_cast<int>(value);
  return ResultMsg{};
}

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_STORE_H
