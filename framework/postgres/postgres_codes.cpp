#include "framework/postgres/postgres_codes.h"

#include "framework/ResultCodes.h"

namespace CorvantSpace {
namespace internal {

namespace {

struct SqlStateCode {
  std::string_view sqlstate;  // five characters: one code; two: its whole class
  std::int32_t code;
};

// The one table of the mapping (Appendix A of the PostgreSQL manual). A
// code's own entry wins over its class's.
constexpr SqlStateCode kSqlStateCodes[] = {
    // Busy: another writer holds what this one waits for.
    {"55P03", ResultCode::kBusy},  // lock_not_available (lock_timeout ran out)
    {"40001", ResultCode::kBusy},  // serialization_failure
    {"40P01", ResultCode::kBusy},  // deadlock_detected
    {"57014", ResultCode::kBusy},  // query_canceled (statement_timeout)
    // Read-only: a standby, or default_transaction_read_only.
    {"25006", ResultCode::kReadOnly},  // read_only_sql_transaction
    // Full.
    {"53100", ResultCode::kFull},  // disk_full
    {"53200", ResultCode::kFull},  // out_of_memory
    // Cannot connect: the server is not there, not ready, or refuses more.
    {"08", ResultCode::kCannotOpen},     // connection_exception
    {"53300", ResultCode::kCannotOpen},  // too_many_connections
    {"57P01", ResultCode::kCannotOpen},  // admin_shutdown
    {"57P02", ResultCode::kCannotOpen},  // crash_shutdown
    {"57P03", ResultCode::kCannotOpen},  // cannot_connect_now (starting up, shutting down)
    {"3D000", ResultCode::kCannotOpen},  // invalid_catalog_name (no such database)
    {"3F000", ResultCode::kCannotOpen},  // invalid_schema_name (search_path names no schema)
    // Not authorised.
    {"28", ResultCode::kNotAuthorised},     // invalid_authorization_specification, invalid_password
    {"42501", ResultCode::kNotAuthorised},  // insufficient_privilege
    // A value out of range.
    {"22003", ResultCode::kRange},  // numeric_value_out_of_range
};

}  // namespace

std::int32_t resultCodeOfSqlState(std::string_view sqlstate, bool connectionLost) {
  if (sqlstate.size() != 5) return connectionLost ? ResultCode::kCannotOpen : ResultCode::kError;
  for (const SqlStateCode& entry : kSqlStateCodes) {
    if (entry.sqlstate == sqlstate) return entry.code;
  }
  const std::string_view sqlClass = sqlstate.substr(0, 2);
  for (const SqlStateCode& entry : kSqlStateCodes) {
    if (entry.sqlstate == sqlClass) return entry.code;
  }
  return ResultCode::kError;
}

}  // namespace internal
}  // namespace CorvantSpace
