// From the server's SQLSTATE to the framework's result codes.
//
// Internal to the PostgreSQL store.
#ifndef CORVANT_FRAMEWORK_POSTGRES_POSTGRES_CODES_H
#define CORVANT_FRAMEWORK_POSTGRES_POSTGRES_CODES_H

#include <cstdint>
#include <string_view>

namespace CorvantSpace {
namespace internal {

// The ResultCode of a failure with the five-character `sqlstate`: an entry
// of the table for the code itself, else one for its class (its first two
// characters), else ResultCode::kError. An empty `sqlstate` (a failure of
// the client, or a lost connection) is given as ResultCode::kCannotOpen
// when `connectionLost`, else ResultCode::kError.
std::int32_t resultCodeOfSqlState(std::string_view sqlstate, bool connectionLost);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_POSTGRES_POSTGRES_CODES_H
