#include "framework/postgres/postgres_values.h"

#include <libpq-fe.h>

#include "framework/Mapper.h"
#include "framework/real_text.h"

namespace CorvantSpace {
namespace internal {

namespace {

// Type OIDs of the built-in types (fixed by the server's catalogue).
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

}  // namespace

void addValueParameter(PostgresParameters& parameters, int typeCode, const std::string& text) {
  if ((typeCode == kColumnInteger || typeCode == kColumnReal) && text.empty()) {
    parameters.add(nullptr, 0, 0);
  } else if (typeCode == kColumnBlob) {
    parameters.add(text.data(), static_cast<int>(text.size()), 1);
  } else {
    parameters.add(text.c_str(), static_cast<int>(text.size()), 0);
  }
}

void readValueText(const pg_result* result, int row, int column, int& typeCode, std::string& text) {
  if (PQgetisnull(result, row, column)) {
    typeCode = kColumnNull;
    text.clear();
    return;
  }
  const char* value = PQgetvalue(result, row, column);
  const std::size_t length = static_cast<std::size_t>(PQgetlength(result, row, column));
  switch (PQftype(result, column)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
      typeCode = kColumnInteger;
      assignSlotText(text, value, length);
      return;
    case kBool:
      typeCode = kColumnInteger;
      text.assign(length && value[0] == 't' ? "1" : "0");
      return;
    case kFloat4:
    case kFloat8: {
      // The server writes the shortest digits that read back to the double
      // (extra_float_digits > 0): read them, and write the double as the
      // SQLite store does, so that both give one text for one value.
      typeCode = kColumnReal;
      double number = 0;
      if (readRealText(value, value + length, number)) {
        assignRealText(text, number);
      } else {
        assignSlotText(text, value, length);
      }
      return;
    }
    case kNumeric:
      typeCode = kColumnReal;
      text.assign(value, length);
      return;
    case kBytea: {
      typeCode = kColumnBlob;
      std::size_t size = 0;
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &size);
      if (bytes) {
        text.assign(reinterpret_cast<const char*>(bytes), size);
        PQfreemem(bytes);
      } else {
        text.clear();
      }
      return;
    }
    default:
      typeCode = kColumnText;
      assignSlotText(text, value, length);
      return;
  }
}

}  // namespace internal
}  // namespace CorvantSpace
