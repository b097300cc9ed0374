// The 44 columns of a ship's basic data, in the record's member order.
//
// Everything that walks the record's values (the mapper, the basicdata
// tool, tests, benchmarks) walks this one table.
#ifndef CORVANT_BASIC_DATA_BASICDATACOLUMNS_H
#define CORVANT_BASIC_DATA_BASICDATACOLUMNS_H

#include <cstddef>

#include "basic_data/BasicDataDAO.h"
#include "library_entry/export.h"

namespace CorvantSpace {

struct BasicDataColumn {
  const char* name;   // the column and member name, "CAWL_49"
  int typeCode;       // 1 integer, 3 real (framework/Mapper.h)
  int BasicDataDAO::*intMember;        // set when typeCode is 1
  double BasicDataDAO::*realMember;    // set when typeCode is 3

  bool isInteger() const { return typeCode == 1; }
};

constexpr std::size_t kBasicDataColumnCount = 44;
constexpr const char* kBasicDataTableName = "T_BasicData_1";
constexpr const char* kBasicDataClassName = "BasicDataDAO";

// The table of columns: kBasicDataColumnCount entries, slot order.
CORVANT_BASICDATA_API const BasicDataColumn* basicDataColumns();
// The column named `name` exactly, or null.
CORVANT_BASICDATA_API const BasicDataColumn* findBasicDataColumn(const char* name);

}  // namespace CorvantSpace

#endif  // CORVANT_BASIC_DATA_BASICDATACOLUMNS_H
