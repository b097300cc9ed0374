// Time stamps and identifiers behind StringHelper::createGUID, currTimeStr
// and dateTo: the shaping as plain functions of their inputs, so that tests
// can feed fixed clock readings, fixed instants and a failing GUID source.
#ifndef CORVANT_STRING_HELPER_TIME_IDS_H
#define CORVANT_STRING_HELPER_TIME_IDS_H

#include <cstdint>
#include <ctime>
#include <string>

#include "string_helper/platform/platform.h"

namespace CorvantSpace {
namespace internal {

// The currTimeStr text of `selector` for one reading: `local` is its
// broken-down local time, `milliseconds` (0 to 999) its part of a second.
// Every field comes from that one reading.
std::string shapeTimeText(int selector, const std::tm& local, int milliseconds);

// currTimeStr with its clock given: reads `clock` exactly once and shapes
// the text of `selector` from that reading (empty when the platform cannot
// break the reading down).
using ClockSource = platform::ClockReading (*)();
std::string currTimeFrom(int selector, ClockSource clock);

// The local date, "%Y%m%d", of the instant `now` (calendar seconds) moved by
// `days` whole periods of 86,400 seconds, computed in 64 bits. Empty when
// the platform cannot break an instant down (on Windows before 1970 or after
// the year 3000).
std::string dateFrom(std::int64_t now, int days);

// "XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX": upper-case hexadecimal digits but
// for the third group (data3), which is lower case.
std::string guidText(const platform::GuidFields& guid);

// createGUID with its GUID source given: on success writes "guid: TEXT\n"
// to standard output and returns TEXT; when `source` fails writes
// "create guid error\n" to standard error, nothing to standard output, and
// returns "error".
using GuidSource = bool (*)(platform::GuidFields&);
std::string createGuidFrom(GuidSource source);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_TIME_IDS_H
