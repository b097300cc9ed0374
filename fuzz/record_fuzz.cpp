// BasicDataMapper::recordToDAO on fuzzed rows: any names, type codes, value
// texts and column counts, in any of the 80 slots. Each member must be what
// a plain reference lookup (first slot of the exact name, all 80 slots,
// whatever columnCount says) and the C library ("C" locale: strtoll clamped,
// strtod) give. The record is then written back with daoToRecord, whose
// texts must be "%d" and "%.15g" (a finite value never as a text that reads
// back infinite) and read back to the same values.
//
// Input: byte 0 is the column count the row claims; then entries of
// [slot byte][type byte][name selector][value length] and the value bytes.
// A selector below 45 names column "id" or one of the 44 columns; the others
// give near misses (another letter case, a trailing space, an empty name) or
// take the name from the input.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "basic_data/BasicDataColumns.h"
#include "common/ascii.h"
#include "basic_data/BasicDataDAO.h"
#include "basic_data/BasicDataMapper.h"
#include "framework/Mapper.h"
#include "fuzz/fuzz_check.h"

using namespace CorvantSpace;
using CorvantSpace::testing::escaped;

namespace {

std::string referenceLookup(const TableRecord& row, const std::string& name) {
  for (int i = 0; i < TableRecord::kMaxColumns; ++i) {
    if (row.columnNames[i] == name) return row.columnValues[i];
  }
  return "";
}

int referenceInt(const std::string& text) {
  if (text.empty()) return 0;
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool sameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string nameFor(unsigned selector, const std::string& raw) {
  const BasicDataColumn* columns = basicDataColumns();
  if (selector == 0) return "id";
  if (selector <= 44) return columns[selector - 1].name;
  std::string near = columns[selector % 44].name;
  switch (selector % 4) {
    case 0:
      CorvantSpace::internal::asciiLowerInPlace(near);
      return near;
    case 1:
      return near + " ";
    case 2:
      return "";
    default:
      return raw;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  auto row = std::make_unique<TableRecord>();
  row->tableName = "T_BasicData_1";
  row->columnCount = static_cast<signed char>(data[0]);  // any count, negative ones too
  std::size_t at = 1;
  while (at + 4 <= size) {
    const int slot = data[at] % TableRecord::kMaxColumns;
    const int type = static_cast<signed char>(data[at + 1]);
    const unsigned selector = data[at + 2] % 64;
    const std::size_t length = data[at + 3] % 32;
    at += 4;
    std::string value(reinterpret_cast<const char*>(data) + at, std::min(length, size - at));
    at += value.size();
    row->columnNames[slot] = nameFor(selector, value);
    row->columnTypes[slot] = type;
    row->columnValues[slot] = value;
  }

  BasicDataMapper mapper;
  std::unique_ptr<DAO> made(mapper.recordToDAO(*row));
  FUZZ_CHECK(made != nullptr, "recordToDAO made no record");
  BasicDataDAO* record = dynamic_cast<BasicDataDAO*>(made.get());
  FUZZ_CHECK(record != nullptr, "recordToDAO made a record of another class");

  const std::string idText = referenceLookup(*row, "id");
  FUZZ_CHECK(record->id == referenceInt(idText), "id from \"" + escaped(idText) + "\" is " + std::to_string(record->id));
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    const std::string text = referenceLookup(*row, column.name);
    if (column.isInteger()) {
      const int expected = referenceInt(text);
      FUZZ_CHECK(record->*column.intMember == expected, std::string(column.name) + " from \"" + escaped(text) +
                                                            "\" is " + std::to_string(record->*column.intMember) +
                                                            ", expected " + std::to_string(expected));
    } else {
      const double expected = std::strtod(text.c_str(), nullptr);
      FUZZ_CHECK(sameDouble(record->*column.realMember, expected),
                 std::string(column.name) + " from \"" + escaped(text) + "\" reads wrong");
    }
  }

  // Back into a row: 44 slots in member order, texts "%d" / "%.15g".
  auto written = std::make_unique<TableRecord>();
  FUZZ_CHECK(mapper.daoToRecord(*written, record) == 0, "daoToRecord refused a BasicDataDAO");
  FUZZ_CHECK(written->tableName == "T_BasicData_1" && written->columnCount == 44, "daoToRecord's table or count");
  auto again = std::unique_ptr<DAO>(mapper.recordToDAO(*written));
  auto* reread = dynamic_cast<BasicDataDAO*>(again.get());
  FUZZ_CHECK(reread != nullptr, "recordToDAO of a written row");
  char buffer[64];
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    FUZZ_CHECK(written->columnNames[i] == column.name && written->columnTypes[i] == column.typeCode,
               "slot " + std::to_string(i) + " is named " + written->columnNames[i]);
    if (column.isInteger()) {
      std::snprintf(buffer, sizeof buffer, "%d", record->*column.intMember);
      FUZZ_CHECK(written->columnValues[i] == buffer, std::string(column.name) + " written as \"" +
                                                          escaped(written->columnValues[i]) + "\"");
      FUZZ_CHECK(reread->*column.intMember == record->*column.intMember, std::string(column.name) + " round trip");
    } else {
      const double value = record->*column.realMember;
      if (std::isnan(value)) {
        FUZZ_CHECK(std::isnan(reread->*column.realMember), std::string(column.name) + " NaN round trip");
        continue;
      }
      std::snprintf(buffer, sizeof buffer, "%.15g", value);
      // A finite value whose 15-digit text reads back as infinity is written
      // as the largest 15-digit text that reads back finite.
      if (std::isfinite(value) && std::isinf(std::strtod(buffer, nullptr))) {
        std::snprintf(buffer, sizeof buffer, "%s", value < 0 ? "-1.79769313486231e+308" : "1.79769313486231e+308");
      }
      FUZZ_CHECK(written->columnValues[i] == buffer, std::string(column.name) + " written as \"" +
                                                          escaped(written->columnValues[i]) + "\", not \"" + buffer +
                                                          "\"");
      FUZZ_CHECK(sameDouble(reread->*column.realMember, std::strtod(buffer, nullptr)),
                 std::string(column.name) + " reads back wrong from \"" + std::string(buffer) + "\"");
    }
  }
  for (int i = 44; i < TableRecord::kMaxColumns; ++i) {
    FUZZ_CHECK(written->columnNames[i].empty() && written->columnValues[i].empty(), "daoToRecord touched slot 44+");
  }
  return 0;
}
