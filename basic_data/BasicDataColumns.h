// The 44 columns of a ship's basic data, in the record's member order, with
// what each one means: its group, its unit and a one-line description.
//
// Everything that walks the record's values (the mapper, the basicdata
// tool, its check, drawing and data sheet, tests, benchmarks) walks this one
// table; nobody writes the names, units or groups a second time.
#ifndef CORVANT_BASIC_DATA_BASICDATACOLUMNS_H
#define CORVANT_BASIC_DATA_BASICDATACOLUMNS_H

#include <cstddef>

#include "basic_data/BasicDataDAO.h"
#include "framework/Mapper.h"
#include "library_entry/basicdata_api.h"

namespace CorvantSpace {

// The groups a naval architect reads the basic data in, in reading order.
enum class BasicDataGroup : int {
  MainDimensions = 0,
  Draughts,
  HullForm,
  WeightsAndDisplacement,
  Speed,
  RuleData,
  CodesAndFlags,
};
constexpr std::size_t kBasicDataGroupCount = 7;

struct BasicDataColumn {
  const char* name;   // the column and member name, "CAWL_49"
  int typeCode;       // kColumnInteger or kColumnReal (framework/Mapper.h)
  int BasicDataDAO::*intMember;        // set when typeCode is kColumnInteger
  double BasicDataDAO::*realMember;    // set when typeCode is kColumnReal
  BasicDataGroup group;
  // "m", "t", "kn", "mm" (plate thicknesses), or "" for a pure number, a
  // code or a flag, and where the unit is not known.
  const char* unit;
  // One line, as a naval architect reads the name. Where the meaning is
  // not certain it says so ("as the platform uses it").
  const char* description;

  bool isInteger() const { return typeCode == kColumnInteger; }
};

constexpr std::size_t kBasicDataColumnCount = 44;
constexpr const char* kBasicDataTableName = "T_BasicData_1";
constexpr const char* kBasicDataClassName = "BasicDataDAO";

// The table of columns: kBasicDataColumnCount entries, slot order.
CORVANT_BASICDATA_API const BasicDataColumn* basicDataColumns();
// The column named `name` exactly, or null.
CORVANT_BASICDATA_API const BasicDataColumn* findBasicDataColumn(const char* name);
// The column of a real or integer member, or null for a pointer that is not
// one of the 44 (never the case for a member of BasicDataDAO's table).
CORVANT_BASICDATA_API const BasicDataColumn* basicDataColumnOf(double BasicDataDAO::*member);
CORVANT_BASICDATA_API const BasicDataColumn* basicDataColumnOf(int BasicDataDAO::*member);
// The group's name in lower case, as it is printed: "main dimensions",
// "draughts", "hull form", "weights and displacement", "speed", "rule data",
// "codes and flags".
CORVANT_BASICDATA_API const char* basicDataGroupName(BasicDataGroup group);

}  // namespace CorvantSpace

#endif  // CORVANT_BASIC_DATA_BASICDATACOLUMNS_H
