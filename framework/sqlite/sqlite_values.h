// Value texts in and out of SQLite statements.
//
// Internal to the persistence framework.
#ifndef CORVANT_FRAMEWORK_SQLITE_SQLITE_VALUES_H
#define CORVANT_FRAMEWORK_SQLITE_SQLITE_VALUES_H

#include <string>

struct sqlite3_stmt;

namespace CorvantSpace {
namespace internal {

// Binds one value text by its slot's type code: a text that is wholly a
// number of the column's kind is bound as that number, so that the stored
// value is exact; anything else is bound as the text itself (an empty text
// of a number column as NULL, a blob slot's bytes as a blob). Answers the
// SQLite result of the bind. A text or blob is bound where it lies, without
// a copy: `text` must stay as it is until the statement's use ends.
[[nodiscard]] int bindValueText(sqlite3_stmt* statement, int index, int typeCode, const std::string& text);

// The value of one result column as a TableRecord slot: its type code and
// its text (integers in plain decimal, reals as writeRealText writes them,
// and the text of a NaN, as bindValueText stores one, a real again).
void readValueText(sqlite3_stmt* statement, int column, int& typeCode, std::string& text);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_SQLITE_SQLITE_VALUES_H
