// BasicDataDAO::save and BasicDataDAO::FindByID beside hand-written code on
// the plain SQLite C interface that does the same work on a file of its own:
// the same pragmas (WAL, synchronous=NORMAL, a busy timeout), the same table,
// the same row.
//
//   save:     BEGIN IMMEDIATE; read the first row; upsert the record's row
//             (id and 44 bound values); COMMIT.
//   FindByID: one prepared SELECT by id, 45 columns read into a record.
//
// Times are wall-clock times: a save waits for its writes to the file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "basic_data_rows.h"
#include "bench_support.h"
#include "corvant/corvant.h"
#include "framework/InstanceDataManager.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace;
using CorvantSpace::testing::columnList;
using CorvantSpace::testing::editedSpeed;
using CorvantSpace::testing::kDesignSpeedColumn;
using CorvantSpace::testing::saveEditedRecords;
using CorvantSpace::testing::fillRecord;
using CorvantSpace::testing::findStoredRecords;
using CorvantSpace::testing::RawBasicData;

namespace {

constexpr int kColumns = static_cast<int>(kBasicDataColumnCount);

// ---- the hand-written peer -------------------------------------------------

struct RawStore {
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* first = nullptr;   // the first row, by id
  sqlite3_stmt* byId = nullptr;    // the row with ?1
  sqlite3_stmt* upsert = nullptr;  // id and 44 values
};

void rawCheck(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

sqlite3_stmt* rawPrepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  rawCheck(sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr), db,
           sql.c_str());
  return statement;
}

void rawOpen(RawStore& store, const std::string& path) {
  rawCheck(sqlite3_open_v2(path.c_str(), &store.db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
           store.db, "open");
  sqlite3_busy_timeout(store.db, 10000);
  rawCheck(sqlite3_exec(store.db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), store.db, "wal");
  rawCheck(sqlite3_exec(store.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), store.db,
           "synchronous");

  std::string create = "CREATE TABLE IF NOT EXISTS \"T_BasicData_1\" (\"id\" INTEGER PRIMARY KEY";
  for (int i = 0; i < kColumns; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    create += ", \"";
    create += column.name;
    create += column.isInteger() ? "\" INTEGER" : "\" REAL";
  }
  create += ')';
  rawCheck(sqlite3_exec(store.db, create.c_str(), nullptr, nullptr, nullptr), store.db, "create");

  const std::string columns = columnList();
  store.begin = rawPrepare(store.db, "BEGIN IMMEDIATE");
  store.commit = rawPrepare(store.db, "COMMIT");
  store.first = rawPrepare(store.db, "SELECT " + columns + " FROM \"T_BasicData_1\" ORDER BY \"id\" LIMIT 1");
  store.byId = rawPrepare(store.db, "SELECT " + columns + " FROM \"T_BasicData_1\" WHERE \"id\"=?1");
  std::string upsert = "INSERT INTO \"T_BasicData_1\" (" + columns + ") VALUES (?1";
  for (int i = 0; i < kColumns; ++i) upsert += ", ?";
  upsert += ") ON CONFLICT(\"id\") DO UPDATE SET ";
  for (int i = 0; i < kColumns; ++i) {
    if (i) upsert += ", ";
    upsert += '"';
    upsert += basicDataColumns()[i].name;
    upsert += "\"=excluded.\"";
    upsert += basicDataColumns()[i].name;
    upsert += '"';
  }
  store.upsert = rawPrepare(store.db, upsert);
}

void rawClose(RawStore& store) {
  for (sqlite3_stmt* statement : {store.begin, store.commit, store.first, store.byId, store.upsert}) {
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(store.db);
  store = RawStore{};
}

void rawReadRow(sqlite3_stmt* statement, RawBasicData& row) {
  row.id = sqlite3_column_int(statement, 0);
  const BasicDataColumn* columns = basicDataColumns();
  for (int i = 0; i < kColumns; ++i) {
    if (columns[i].isInteger()) {
      row.integers[i] = sqlite3_column_int(statement, i + 1);
    } else {
      row.reals[i] = sqlite3_column_double(statement, i + 1);
    }
  }
}

// Steps a statement without a result to its end and resets it.
int rawRun(sqlite3_stmt* statement) {
  int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc;
}

// The raw counterpart of BasicDataDAO::save: one write transaction that
// reads the first stored row, takes over its id and upserts the record.
int rawSave(RawStore& store, RawBasicData& record) {
  int rc = rawRun(store.begin);
  if (rc != SQLITE_DONE) return rc;
  RawBasicData stored;
  if ((rc = sqlite3_step(store.first)) == SQLITE_ROW) {
    rawReadRow(store.first, stored);
    record.id = stored.id;
  }
  sqlite3_reset(store.first);

  sqlite3_stmt* upsert = store.upsert;
  sqlite3_bind_int(upsert, 1, record.id);
  const BasicDataColumn* columns = basicDataColumns();
  for (int i = 0; i < kColumns; ++i) {
    if (columns[i].isInteger()) {
      sqlite3_bind_int(upsert, i + 2, record.integers[i]);
    } else {
      sqlite3_bind_double(upsert, i + 2, record.reals[i]);
    }
  }
  rc = rawRun(upsert);
  if (rc != SQLITE_DONE) {
    sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
  }
  return rawRun(store.commit);
}

// The raw counterpart of BasicDataDAO::FindByID: true when the row exists.
bool rawFindById(RawStore& store, int id, RawBasicData& row) {
  sqlite3_bind_int(store.byId, 1, id);
  bool found = sqlite3_step(store.byId) == SQLITE_ROW;
  if (found) rawReadRow(store.byId, row);
  sqlite3_reset(store.byId);
  return found;
}

// ---- the shared set-up ---------------------------------------------------

// Two database files in one temporary folder, each holding the basic-data
// row: "framework.db" open in the process's InstanceDataManager, "raw.db"
// open in a RawStore. Made on first use, removed at exit.
struct Databases {
  CorvantSpace::testing::TempDir folder;
  RawStore raw;
  RawBasicData rawRecord{};
  int storedId = 0;

  Databases() {
    ResultMsg opened = InstanceDataManager::instance()->open(folder.file("framework.db"));
    if (!opened.ok()) throw std::runtime_error(opened.msg);
    BasicDataDAO record;
    fillRecord(record);
    ResultMsg saved = record.save(0);
    if (!saved.ok()) throw std::runtime_error(saved.msg);
    storedId = record.id;

    rawOpen(raw, folder.file("raw.db"));
    rawRecord.id = 1;
    const BasicDataColumn* columns = basicDataColumns();
    for (int i = 0; i < kColumns; ++i) {
      if (columns[i].isInteger()) {
        rawRecord.integers[i] = record.*columns[i].intMember;
      } else {
        rawRecord.reals[i] = record.*columns[i].realMember;
      }
    }
    int rc = rawSave(raw, rawRecord);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errstr(rc));
    if (rawRecord.id != 1) throw std::runtime_error("raw.db was not empty");
  }
  ~Databases() {
    rawClose(raw);
    (void)InstanceDataManager::instance()->close();  // at the process's end, outside any transaction
  }
};

Databases& databases() {
  static Databases instance;
  return instance;
}

void BM_Persistence_save_BasicDataDAO(benchmark::State& state) {
  saveEditedRecords(state, databases().storedId);
}
BENCHMARK(BM_Persistence_save_BasicDataDAO)->UseRealTime();

// The same save through the C interface: the edit by column name, then
// corvant_basic_data_save.
void BM_Persistence_save_BasicDataDAOCInterface(benchmark::State& state) {
  Databases& db = databases();
  corvant_basic_data* record = corvant_basic_data_new();
  const BasicDataColumn* columns = basicDataColumns();
  BasicDataDAO values;
  fillRecord(values);
  for (int i = 0; i < kColumns; ++i) {
    corvant_basic_data_set(record, columns[i].name,
                           columns[i].isInteger() ? values.*columns[i].intMember : values.*columns[i].realMember);
  }
  std::size_t n = 0;
  for (auto _ : state) {
    corvant_basic_data_set(record, "CDesignSpeed_1", editedSpeed(n++));
    if (corvant_basic_data_save(record) != CORVANT_OK) {
      state.SkipWithError(corvant_last_error());
      break;
    }
  }
  if (corvant_basic_data_id(record) != db.storedId) state.SkipWithError("save did not keep the stored row");
  corvant_basic_data_free(record);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Persistence_save_BasicDataDAOCInterface)->UseRealTime();

void BM_Persistence_save_RawSqlite(benchmark::State& state) {
  Databases& db = databases();
  RawBasicData record = db.rawRecord;
  std::size_t n = 0;
  for (auto _ : state) {
    record.reals[kDesignSpeedColumn] = editedSpeed(n++);
    int rc = rawSave(db.raw, record);
    if (rc != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errstr(rc));
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Persistence_save_RawSqlite)->UseRealTime();

void BM_Persistence_FindByID_BasicDataDAO(benchmark::State& state) {
  findStoredRecords(state, databases().storedId);
}
BENCHMARK(BM_Persistence_FindByID_BasicDataDAO)->UseRealTime();

// The same find through the C interface, with one value read by name.
void BM_Persistence_FindByID_BasicDataDAOCInterface(benchmark::State& state) {
  Databases& db = databases();
  for (auto _ : state) {
    corvant_basic_data* found = nullptr;
    const int32_t code = corvant_basic_data_find_by_id(db.storedId, &found);
    if (!found) {
      state.SkipWithError(code != CORVANT_OK ? corvant_last_error() : "the stored row was not found");
      break;
    }
    double speed = 0;
    corvant_basic_data_get(found, "CDesignSpeed_1", &speed);
    benchmark::DoNotOptimize(speed);
    corvant_basic_data_free(found);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Persistence_FindByID_BasicDataDAOCInterface)->UseRealTime();

void BM_Persistence_FindByID_RawSqlite(benchmark::State& state) {
  Databases& db = databases();
  RawBasicData row;
  for (auto _ : state) {
    if (!rawFindById(db.raw, db.rawRecord.id, row)) {
      state.SkipWithError("the stored row was not found");
      break;
    }
    benchmark::DoNotOptimize(row);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Persistence_FindByID_RawSqlite)->UseRealTime();

}  // namespace
