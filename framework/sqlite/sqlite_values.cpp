#include "framework/sqlite/sqlite_values.h"

#include <sqlite3.h>

#include <charconv>
#include <string_view>
#include <system_error>

#include "framework/Mapper.h"
#include "framework/real_text.h"

namespace CorvantSpace {
namespace internal {

namespace {

// Whether `text` is a NaN as bindValueText stores one: its text, which
// SQLite keeps as a text whatever the column's declared type.
bool isStoredNaN(std::string_view text) { return text == "nan" || text == "-nan"; }

}  // namespace

int bindValueText(sqlite3_stmt* statement, int index, int typeCode, const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (typeCode == kColumnInteger || typeCode == kColumnReal) {
    if (text.empty()) return sqlite3_bind_null(statement, index);
    if (typeCode == kColumnInteger) {
      long long value = 0;
      auto [end, ec] = std::from_chars(first, last, value);
      // The whole text must parse: "12abc" stops early and "9223372036854775808" is out of range,
      // so both fall through to the text bind at the end.
      if (ec == std::errc() && end == last) return sqlite3_bind_int64(statement, index, value);
    } else {
      double value = 0;
      if (readRealText(first, last, value)) {
        // SQLite stores a NaN as NULL, which reads back as 0; its text
        // ("nan", "-nan") is stored instead, and read back as a real.
        if (value != value) {
          return sqlite3_bind_text(statement, index, first, static_cast<int>(text.size()), SQLITE_STATIC);
        }
        return sqlite3_bind_double(statement, index, value);
      }
    }
  }
  if (typeCode == kColumnBlob) {
    // data() is not null even for an empty string, so an empty blob is bound as a zero-length
    // blob, not as NULL.
    return sqlite3_bind_blob(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void readValueText(sqlite3_stmt* statement, int column, int& typeCode, std::string& text) {
  char buffer[kRealTextCapacity > 64 ? kRealTextCapacity : 64];
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: {
      typeCode = kColumnInteger;
      auto result = std::to_chars(buffer, buffer + sizeof buffer,
                                  static_cast<long long>(sqlite3_column_int64(statement, column)));
      assignSlotText(text, buffer, static_cast<std::size_t>(result.ptr - buffer));
      break;
    }
    case SQLITE_FLOAT: {
      typeCode = kColumnReal;
      assignRealText(text, sqlite3_column_double(statement, column));
      break;
    }
    case SQLITE_TEXT: {
      const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      // A stored NaN is read as the real it was.
      typeCode = isStoredNaN(std::string_view(bytes, size)) ? kColumnReal : kColumnText;
      assignSlotText(text, bytes, size);
      break;
    }
    case SQLITE_BLOB: {
      typeCode = kColumnBlob;
      const void* bytes = sqlite3_column_blob(statement, column);
      std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      if (size == 0) {
        text.clear();
      } else {
        text.assign(static_cast<const char*>(bytes), size);
      }
      break;
    }
    default:
      typeCode = kColumnNull;
      text.clear();
      break;
  }
}

}  // namespace internal
}  // namespace CorvantSpace
