// The record's row as the persistence benchmarks fill it and as their
// hand-written peers hold it, for both stores' benchmarks.
#ifndef CORVANT_BENCH_BASIC_DATA_ROWS_H
#define CORVANT_BENCH_BASIC_DATA_ROWS_H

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
