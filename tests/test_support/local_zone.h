// The test side of local time: setting the process's time zone for a scope,
// and the C library's own conversions, used as the oracle that the library's
// time texts are checked against.
#ifndef CORVANT_TESTS_TEST_SUPPORT_LOCAL_ZONE_H
#define CORVANT_TESTS_TEST_SUPPORT_LOCAL_ZONE_H

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace CorvantSpace::testing {

// Sets TZ (and runs tzset) until the end of the scope, then puts back what
// was there before.
class ZoneScope {
 public:
  explicit ZoneScope(const std::string& zone) {
#if defined(_MSC_VER)
    char* old = nullptr;
    std::size_t length = 0;
    if (_dupenv_s(&old, &length, "TZ") == 0 && old != nullptr) {
      m_hadOld = true;
      m_old = old;
    }
    std::free(old);
#else
    const char* old = std::getenv("TZ");
    m_hadOld = old != nullptr;
    if (m_hadOld) {
      m_old = old;
    }
#endif
    set(zone.c_str());
  }
  ~ZoneScope() {
    if (m_hadOld) {
      set(m_old.c_str());
    } else {
#if defined(_WIN32)
      _putenv_s("TZ", "");
      _tzset();
#else
      unsetenv("TZ");
      tzset();
#endif
    }
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  static void set(const char* zone) {
#if defined(_WIN32)
    _putenv_s("TZ", zone);
    _tzset();
#else
    setenv("TZ", zone, 1);
    tzset();
#endif
  }
  bool m_hadOld = false;
  std::string m_old;
};

// The zones that the time tests run in. POSIX: names of the time-zone
// database (whole-hour, no and half-hour daylight saving); Windows: the
// runtime's own TZ forms.
inline std::vector<std::string> testZones() {
#if defined(_WIN32)
  return {"UTC0", "CST-8", "EST5EDT"};
#else
  return {"UTC", "Asia/Shanghai", "America/New_York", "Australia/Lord_Howe"};
#endif
}

// Whether the time-zone database has `zone` (without it the C library
// silently falls back to UTC, which would make a zone test hollow).
inline bool zoneAvailable(const std::string& zone) {
#if defined(_WIN32)
  (void)zone;
  return true;
#else
  if (zone == "UTC") {
    return true;
  }
  struct stat st {};
  return stat(("/usr/share/zoneinfo/" + zone).c_str(), &st) == 0;
#endif
}

inline bool oracleLocalTime(std::int64_t seconds, std::tm& out) {
#if defined(_WIN32)
  const __time64_t t = seconds;
  return _localtime64_s(&out, &t) == 0;
#else
  const std::time_t t = static_cast<std::time_t>(seconds);
  return localtime_r(&t, &out) != nullptr;
#endif
}

inline std::int64_t oracleMakeTime(std::tm local) {
#if defined(_WIN32)
  return _mktime64(&local);
#else
  return static_cast<std::int64_t>(std::mktime(&local));
#endif
}

inline std::string oracleFormat(const std::tm& local, const char* format) {
  char buffer[128];
  const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}

// The C library's own answer for the date `days` whole days from the instant
// `now` ("%Y%m%d"): break down, turn back, add, break down, format; "" when
// the C library cannot.
inline std::string oracleDate(std::int64_t now, std::int64_t days) {
  std::tm t{};
  if (!oracleLocalTime(now, t)) {
    return "";
  }
  const std::int64_t base = oracleMakeTime(t);
  if (!oracleLocalTime(base + days * 86400, t)) {
    return "";
  }
  return oracleFormat(t, "%Y%m%d");
}

// Calendar seconds and milliseconds now, from the C++ system clock.
struct OracleNow {
  std::int64_t seconds;
  int milliseconds;
};
inline OracleNow oracleNow() {
  using namespace std::chrono;
  const std::int64_t ms =
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  std::int64_t s = ms / 1000;
  std::int64_t rest = ms % 1000;
  if (rest < 0) {
    rest += 1000;
    --s;
  }
  return OracleNow{s, static_cast<int>(rest)};
}

// A std::tm of a calendar date and time, with the given daylight-saving
// flag; the days of the week and of the year are left 0.
inline std::tm calendarTime(int year, int month, int day, int hour, int minute, int second, int isdst) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = isdst;
  return t;
}

// The instant of a local date and time in the current zone (tm_isdst -1:
// the zone decides).
inline std::int64_t localInstant(int year, int month, int day, int hour, int minute, int second) {
  std::tm t = calendarTime(year, month, day, hour, minute, second, -1);
  return oracleMakeTime(t);
}

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TESTS_TEST_SUPPORT_LOCAL_ZONE_H
