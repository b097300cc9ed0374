// Value texts in and out of PostgreSQL statements.
//
// Internal to the PostgreSQL store.
#ifndef CORVANT_FRAMEWORK_POSTGRES_POSTGRES_VALUES_H
#define CORVANT_FRAMEWORK_POSTGRES_POSTGRES_VALUES_H

#include <string>

#include "framework/postgres/PostgresConnection.h"

struct pg_result;

namespace CorvantSpace {
namespace internal {

// Adds the parameter of one value text by its slot's type code: an empty
// text of a number column as NULL, a blob slot's bytes in binary, anything
// else as the text itself, which the statement casts to its column's type.
// `text` must outlive the parameters.
void addValueParameter(PostgresParameters& parameters, int typeCode, const std::string& text);

// The value of one result column of row `row` as a TableRecord slot: its
// type code by the column's type, and its text as the SQLite store gives
// it (integers in plain decimal, reals as writeRealText writes them, bytes
// of bytea as they are). The result must be in text format.
void readValueText(const pg_result* result, int row, int column, int& typeCode, std::string& text);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_POSTGRES_POSTGRES_VALUES_H
