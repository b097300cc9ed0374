// The record's row as the persistence benchmarks fill it and as their
// hand-written peers hold it, and the timed save and find of the record, for
// both stores' benchmarks.
#ifndef CORVANT_BENCH_BASIC_DATA_ROWS_H
#define CORVANT_BENCH_BASIC_DATA_ROWS_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"

namespace CorvantSpace::testing {

constexpr int kBenchColumns = static_cast<int>(kBasicDataColumnCount);

// Realistic values of a bulk carrier: few significant digits, as entered.
inline double realValue(int column) {
  static const double kValues[] = {180.5, 0.82,  32.25, 18.5, 12.0,  14.5, 9850.4, 57000.0,
                                   176.4, 12.8,  0.795, 6.35, 0.6,   3.2,  1.25,   0.0125};
  return kValues[column % (sizeof kValues / sizeof kValues[0])];
}

// Every member of `record` set: the integers to 0, 1, 2, ..., the reals
// to realValue.
inline void fillRecord(BasicDataDAO& record) {
  const BasicDataColumn* columns = basicDataColumns();
  for (int i = 0; i < kBenchColumns; ++i) {
    if (columns[i].isInteger()) {
      record.*columns[i].intMember = i % 3;
    } else {
      record.*columns[i].realMember = realValue(i);
    }
  }
}

// The row as a C program would hold it: the id and the 44 values in column
// order, each in the slot of its type.
struct RawBasicData {
  int id;
  int integers[kBenchColumns];
  double reals[kBenchColumns];
};

// Each save changes one value, as an edit in the host would: the design
// speed, one of eight values in turn.
inline double editedSpeed(std::size_t iteration) { return 14.5 + static_cast<double>(iteration % 8) * 0.25; }

// The design speed's place in the column order (and in RawBasicData).
inline const int kDesignSpeedColumn = [] {
  for (int i = 0; i < kBenchColumns; ++i) {
    if (std::string(basicDataColumns()[i].name) == "CDesignSpeed_1") return i;
  }
  return 0;
}();

// The timed loop of BasicDataDAO::save on the open project: a filled record,
// one value edited before each save. A failed save ends the run with its
// message; so does a save that did not keep the stored row `storedId`.
inline void saveEditedRecords(benchmark::State& state, int storedId) {
  BasicDataDAO record;
  fillRecord(record);
  std::size_t n = 0;
  for (auto _ : state) {
    record.CDesignSpeed_1 = editedSpeed(n++);
    ResultMsg result = record.save(0);
    if (!result.ok()) {
      state.SkipWithError(result.msg.c_str());
      break;
    }
  }
  if (record.id != storedId) state.SkipWithError("save did not keep the stored row");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The timed loop of BasicDataDAO::FindByID(storedId) on the open project,
// one value of each record read. A find that gives no record ends the run
// with the failure's message.
inline void findStoredRecords(benchmark::State& state, int storedId) {
  for (auto _ : state) {
    BasicDataDAO* found = nullptr;
    ResultMsg result = BasicDataDAO::FindByID(storedId, found);
    if (!found) {
      state.SkipWithError(result.ok() ? "the stored row was not found" : result.msg.c_str());
      break;
    }
    benchmark::DoNotOptimize(found->CDesignSpeed_1);
    delete found;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// "id" and the 44 column names, quoted, comma-separated.
inline std::string columnList() {
  std::string list = "\"id\"";
  for (int i = 0; i < kBenchColumns; ++i) {
    list += ", \"";
    list += basicDataColumns()[i].name;
    list += '"';
  }
  return list;
}

}  // namespace CorvantSpace::testing

#endif  // CORVANT_BENCH_BASIC_DATA_ROWS_H
