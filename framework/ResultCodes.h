// The codes of ResultMsg: one name for each number a host may see.
//
// The numbers are SQLite's primary result codes, which hosts already rely
// on; every store (the SQLite file, the PostgreSQL server) answers with
// these, so that a host sees the same number for the same kind of failure
// whichever store it opened.
#ifndef CORVANT_FRAMEWORK_RESULTCODES_H
#define CORVANT_FRAMEWORK_RESULTCODES_H

#include <cstdint>

namespace CorvantSpace {
namespace ResultCode {

constexpr std::int32_t kOk = 0;             // success
constexpr std::int32_t kError = 1;          // any failure without a code of its own
constexpr std::int32_t kBusy = 5;           // another writer holds the lock past the busy timeout
constexpr std::int32_t kLocked = 6;         // a call that a transaction in progress forbids (open, close)
constexpr std::int32_t kNoMemory = 7;       // memory ran out (the C interface's answer to std::bad_alloc)
constexpr std::int32_t kReadOnly = 8;       // the database cannot be written
constexpr std::int32_t kCorrupt = 11;       // the file is damaged: its pages fail SQLite's own checks
constexpr std::int32_t kFull = 13;          // the disk (or the server's memory) is full
constexpr std::int32_t kCannotOpen = 14;    // the file cannot be opened, the server cannot be reached
constexpr std::int32_t kMisuse = 21;        // no database is open, or a call out of order
constexpr std::int32_t kNotAuthorised = 23; // wrong password, no privilege
constexpr std::int32_t kRange = 25;         // a value out of range (an id beyond 32 bits)
constexpr std::int32_t kNotADatabase = 26;  // the file is not a database

}  // namespace ResultCode
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_RESULTCODES_H
