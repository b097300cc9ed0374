// BasicDataDAO::save and BasicDataDAO::FindByID on a PostgreSQL server,
// beside hand-written code on plain libpq that does the same work on the
// same server, each in a database of its own. The server is a throwaway
// PostgreSQL 15 that this program starts on 127.0.0.1 (tests/test_support),
// with fsync off: the figures are the client's and the protocol's work, not
// the disk's.
//
//   save:     BEGIN, the advisory write lock and the read of the first row
//             (one round trip; the peer sends them as one pipeline of
//             prepared statements); the upsert of the row (id and 44
//             values as parameters); COMMIT. Three round trips.
//   FindByID: one prepared SELECT by id, 45 columns read into a record.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "basic_data_rows.h"
#include "framework/InstanceDataManager.h"
#include "tests/test_support/PostgresServer.h"

using namespace CorvantSpace;
using CorvantSpace::testing::columnList;
using CorvantSpace::testing::editedSpeed;
using CorvantSpace::testing::kDesignSpeedColumn;
using CorvantSpace::testing::saveEditedRecords;
using CorvantSpace::testing::fillRecord;
using CorvantSpace::testing::findStoredRecords;
using CorvantSpace::testing::RawBasicData;
using CorvantSpace::testing::PostgresServer;

namespace {

constexpr int kColumns = static_cast<int>(kBasicDataColumnCount);

// ---- the hand-written peer -------------------------------------------------

void rawCheck(PGresult* result, PGconn* conn, ExecStatusType expected, const char* what) {
  const bool ok = PQresultStatus(result) == expected;
  if (!ok) {
    const std::string message = std::string(what) + ": " + PQerrorMessage(conn);
    PQclear(result);
    throw std::runtime_error(message);
  }
}

class RawPostgres {
 public:
  explicit RawPostgres(const std::string& uri) : m_conn(PQconnectdb(uri.c_str())) {
    if (PQstatus(m_conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(m_conn));
    std::string create = "CREATE TABLE IF NOT EXISTS \"T_BasicData_1\" (\"id\" integer PRIMARY KEY";
    for (int i = 0; i < kColumns; ++i) {
      const BasicDataColumn& column = basicDataColumns()[i];
      create += ", \"";
      create += column.name;
      create += column.isInteger() ? "\" integer" : "\" double precision";
    }
    create += ')';
    rawCheck(PQexec(m_conn, create.c_str()), m_conn, PGRES_COMMAND_OK, "create");

    const std::string columns = columnList();
    prepare("lock", "SELECT pg_catalog.pg_advisory_xact_lock(4711)");
    prepare("first", "SELECT " + columns + " FROM \"T_BasicData_1\" ORDER BY \"id\"");
    prepare("by_id", "SELECT " + columns + " FROM \"T_BasicData_1\" WHERE \"id\" = $1");
    std::string upsert = "INSERT INTO \"T_BasicData_1\" (" + columns + ") VALUES ($1::integer";
    for (int i = 0; i < kColumns; ++i) {
      upsert += ", $" + std::to_string(i + 2) +
                (basicDataColumns()[i].isInteger() ? "::integer" : "::double precision");
    }
    upsert += ") ON CONFLICT (\"id\") DO UPDATE SET ";
    for (int i = 0; i < kColumns; ++i) {
      if (i) upsert += ", ";
      upsert += '"';
      upsert += basicDataColumns()[i].name;
      upsert += "\" = EXCLUDED.\"";
      upsert += basicDataColumns()[i].name;
      upsert += '"';
    }
    prepare("upsert", upsert);
  }
  ~RawPostgres() { PQfinish(m_conn); }
  RawPostgres(const RawPostgres&) = delete;
  RawPostgres& operator=(const RawPostgres&) = delete;

  // The raw counterpart of BasicDataDAO::save: one transaction under the
  // write lock that reads the first stored row, takes over its id and
  // upserts the record. False (and the reason in `error`) on failure.
  bool save(RawBasicData& record, std::string& error) {
    // BEGIN, the lock and the read of the first row in one round trip.
    if (!PQenterPipelineMode(m_conn) || !PQsendQueryParams(m_conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) ||
        !PQsendQueryPrepared(m_conn, "lock", 0, nullptr, nullptr, nullptr, 0) ||
        !PQsendQueryPrepared(m_conn, "first", 0, nullptr, nullptr, nullptr, 0) || !PQpipelineSync(m_conn)) {
      PQexitPipelineMode(m_conn);
      return fail(error);
    }
    bool ok = true;
    for (int query = 0; query < 3; ++query) {
      while (PGresult* result = PQgetResult(m_conn)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) ok = false;
        if (query == 2 && status == PGRES_TUPLES_OK && PQntuples(result) > 0) {
          RawBasicData stored;
          readRow(result, stored);
          record.id = stored.id;
        }
        PQclear(result);
      }
    }
    PGresult* sync = PQgetResult(m_conn);  // the end of the pipeline
    if (PQresultStatus(sync) != PGRES_PIPELINE_SYNC) ok = false;
    PQclear(sync);
    if (!PQexitPipelineMode(m_conn)) ok = false;
    if (!ok) return rollback(error);

    char texts[kColumns + 1][32];
    const char* values[kColumns + 1];
    std::snprintf(texts[0], sizeof texts[0], "%d", record.id);
    const BasicDataColumn* columns = basicDataColumns();
    for (int i = 0; i < kColumns; ++i) {
      if (columns[i].isInteger()) {
        std::snprintf(texts[i + 1], sizeof texts[i + 1], "%d", record.integers[i]);
      } else {
        std::snprintf(texts[i + 1], sizeof texts[i + 1], "%.15g", record.reals[i]);
      }
    }
    for (int i = 0; i <= kColumns; ++i) values[i] = texts[i];
    PGresult* upserted = PQexecPrepared(m_conn, "upsert", kColumns + 1, values, nullptr, nullptr, 0);
    ok = PQresultStatus(upserted) == PGRES_COMMAND_OK;
    PQclear(upserted);
    if (!ok) return rollback(error);
    PGresult* committed = PQexec(m_conn, "COMMIT");
    ok = PQresultStatus(committed) == PGRES_COMMAND_OK;
    PQclear(committed);
    return ok || fail(error);
  }

  // The raw counterpart of BasicDataDAO::FindByID: true when the row exists.
  bool findById(int id, RawBasicData& row) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", id);
    const char* values[1] = {text};
    PGresult* result = PQexecPrepared(m_conn, "by_id", 1, values, nullptr, nullptr, 0);
    const bool found = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
    if (found) readRow(result, row);
    PQclear(result);
    return found;
  }

 private:
  void prepare(const char* name, const std::string& sql) {
    rawCheck(PQprepare(m_conn, name, sql.c_str(), 0, nullptr), m_conn, PGRES_COMMAND_OK, name);
  }
  static void readRow(const PGresult* result, RawBasicData& row) {
    row.id = std::atoi(PQgetvalue(result, 0, 0));
    const BasicDataColumn* columns = basicDataColumns();
    for (int i = 0; i < kColumns; ++i) {
      const char* text = PQgetvalue(result, 0, i + 1);
      if (columns[i].isInteger()) {
        row.integers[i] = std::atoi(text);
      } else {
        row.reals[i] = std::strtod(text, nullptr);
      }
    }
  }
  bool fail(std::string& error) {
    error = PQerrorMessage(m_conn);
    return false;
  }
  bool rollback(std::string& error) {
    fail(error);
    PQclear(PQexec(m_conn, "ROLLBACK"));
    return false;
  }

  PGconn* m_conn;
};

// ---- the shared set-up ---------------------------------------------------

// The server, made on first use and stopped at exit, with two databases:
// "framework" (for InstanceDataManager) and "raw" (for RawPostgres), each
// holding the basic-data row.
struct Servers {
  PostgresServer server;
  std::string frameworkUri;
  std::unique_ptr<RawPostgres> raw;
  RawBasicData rawRecord{};
  int storedId = 0;

  Servers() {
    server.createDatabase("framework");
    server.createDatabase("raw");
    frameworkUri = server.uri("framework").text();
    // Made by whichever PostgreSQL benchmark runs first, the raw ones
    // included: the manager is given back as it was found (the SQLite
    // benchmarks may have it open on their file).
    const std::string previous = InstanceDataManager::instance()->path();
    ResultMsg opened = InstanceDataManager::instance()->open(frameworkUri);
    if (!opened.ok()) throw std::runtime_error(opened.msg);
    BasicDataDAO record;
    fillRecord(record);
    ResultMsg saved = record.save(0);
    if (!saved.ok()) throw std::runtime_error(saved.msg);
    storedId = record.id;
    ResultMsg back = previous.empty() ? InstanceDataManager::instance()->close()
                                      : InstanceDataManager::instance()->open(previous);
    if (!back.ok()) throw std::runtime_error(back.msg);

    raw = std::make_unique<RawPostgres>(server.uri("raw").text());
    rawRecord.id = 1;
    const BasicDataColumn* columns = basicDataColumns();
    for (int i = 0; i < kColumns; ++i) {
      if (columns[i].isInteger()) {
        rawRecord.integers[i] = record.*columns[i].intMember;
      } else {
        rawRecord.reals[i] = record.*columns[i].realMember;
      }
    }
    std::string error;
    if (!raw->save(rawRecord, error)) throw std::runtime_error(error);
  }
};

Servers& servers() {
  static Servers instance;
  return instance;
}

// The process has one InstanceDataManager, which the SQLite benchmarks
// keep open on their file: a PostgreSQL benchmark opens the server's
// database for its run and gives the manager back as it found it.
class OnServer {
 public:
  explicit OnServer(benchmark::State& state) : m_previous(InstanceDataManager::instance()->path()) {
    ResultMsg opened = InstanceDataManager::instance()->open(servers().frameworkUri);
    if (!opened.ok()) state.SkipWithError(opened.msg.c_str());
  }
  // The benchmarks after this one measure the manager as it was: when it
  // cannot be given back, none of them may run on.
  ~OnServer() {
    ResultMsg back = m_previous.empty() ? InstanceDataManager::instance()->close()
                                        : InstanceDataManager::instance()->open(m_previous);
    if (!back.ok()) {
      std::fprintf(stderr, "postgres_bench: %s\n", back.msg.c_str());
      std::abort();
    }
  }

 private:
  std::string m_previous;
};

void BM_Postgres_save_BasicDataDAO(benchmark::State& state) {
  Servers& s = servers();
  OnServer on(state);
  saveEditedRecords(state, s.storedId);
}
BENCHMARK(BM_Postgres_save_BasicDataDAO)->UseRealTime();

void BM_Postgres_save_RawLibpq(benchmark::State& state) {
  Servers& s = servers();
  RawBasicData record = s.rawRecord;
  std::size_t n = 0;
  std::string error;
  for (auto _ : state) {
    record.reals[kDesignSpeedColumn] = editedSpeed(n++);
    if (!s.raw->save(record, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Postgres_save_RawLibpq)->UseRealTime();

void BM_Postgres_FindByID_BasicDataDAO(benchmark::State& state) {
  Servers& s = servers();
  OnServer on(state);
  findStoredRecords(state, s.storedId);
}
BENCHMARK(BM_Postgres_FindByID_BasicDataDAO)->UseRealTime();

void BM_Postgres_FindByID_RawLibpq(benchmark::State& state) {
  Servers& s = servers();
  RawBasicData row;
  for (auto _ : state) {
    if (!s.raw->findById(s.rawRecord.id, row)) {
      state.SkipWithError("the stored row was not found");
      break;
    }
    benchmark::DoNotOptimize(row);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Postgres_FindByID_RawLibpq)->UseRealTime();

}  // namespace
