// The shaping behind createGUID, currTimeStr and dateTo, fed with fixed
// clock readings, fixed instants and GUID sources of the test's own; and the
// clock and identifier sections of the platform seam.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "string_helper/platform/platform.h"
#include "string_helper/time_ids.h"
#include "tests/test_support/local_zone.h"
#include "tests/test_support/StreamCapture.h"

namespace {

using CorvantSpace::internal::platform::GuidFields;
using CorvantSpace::internal::platform::ClockReading;
using CorvantSpace::internal::createGuidFrom;
using CorvantSpace::internal::currTimeFrom;
using CorvantSpace::internal::dateFrom;
using CorvantSpace::internal::guidText;
using CorvantSpace::internal::shapeTimeText;
using CorvantSpace::testing::oracleDate;

std::tm brokenDown(int year, int month, int day, int hour, int minute, int second) {
  std::tm t = CorvantSpace::testing::calendarTime(year, month, day, hour, minute, second, 0);
  // Day of week and of year, as a breakdown would give them.
  std::tm probe = t;
  probe.tm_isdst = -1;
  CorvantSpace::testing::oracleMakeTime(probe);
  return t;
}

struct ShapeCase {
  int selector;
  const char* expected;
};

// ---- Time texts from fixed readings -----------------------------------

TEST(TimeTextShape, SeventhOfMarchWith42Milliseconds) {
  const std::tm t = brokenDown(2025, 3, 7, 9, 5, 7);
  const ShapeCase cases[] = {
      {1, "20250307090507"},
      {2, "2025-03-07-09-05-07"},
      {3, "20250307"},
      {4, "250307090507"},
      {5, "0307090507"},
      {6, "5742"},
      {7, "2025-03-07 09:05:07.42"},
      {0, "2025-03-07 09:05:07"},
      {-1, "2025-03-07 09:05:07"},
      {8, "2025-03-07 09:05:07"},
      {9, "2025-03-07 09:05:07"},
      {100, "2025-03-07 09:05:07"},
      {INT_MAX, "2025-03-07 09:05:07"},
      {INT_MIN, "2025-03-07 09:05:07"},
  };
  for (const ShapeCase& c : cases) {
    EXPECT_EQ(shapeTimeText(c.selector, t, 42), c.expected) << "selector " << c.selector;
  }
}

TEST(TimeTextShape, LastMillisecondOfAnHour) {
  const std::tm t = brokenDown(2025, 3, 7, 10, 59, 59);
  const ShapeCase cases[] = {
      {1, "20250307105959"}, {2, "2025-03-07-10-59-59"}, {3, "20250307"},
      {4, "250307105959"},   {5, "0307105959"},          {6, "5959999"},
      {7, "2025-03-07 10:59:59.999"}, {0, "2025-03-07 10:59:59"},
  };
  for (const ShapeCase& c : cases) {
    EXPECT_EQ(shapeTimeText(c.selector, t, 999), c.expected) << "selector " << c.selector;
  }
}

TEST(TimeTextShape, MidnightOfThirtyFirstDecember) {
  const std::tm t = brokenDown(2024, 12, 31, 0, 0, 0);
  const ShapeCase cases[] = {
      {1, "20241231000000"}, {2, "2024-12-31-00-00-00"}, {3, "20241231"},
      {4, "241231000000"},   {5, "1231000000"},          {6, "000"},
      {7, "2024-12-31 00:00:00.0"}, {-1, "2024-12-31 00:00:00"},
  };
  for (const ShapeCase& c : cases) {
    EXPECT_EQ(shapeTimeText(c.selector, t, 0), c.expected) << "selector " << c.selector;
  }
}

TEST(TimeTextShape, TopOfTheHourGivesThreeZeros) {
  EXPECT_EQ(shapeTimeText(6, brokenDown(2025, 3, 7, 10, 0, 0), 0), "000");
}

TEST(TimeTextShape, MillisecondsCarryNoLeadingZeros) {
  const std::tm t = brokenDown(2025, 3, 7, 9, 5, 7);
  EXPECT_EQ(shapeTimeText(7, t, 5), "2025-03-07 09:05:07.5");
  EXPECT_EQ(shapeTimeText(7, t, 420), "2025-03-07 09:05:07.420");
  EXPECT_EQ(shapeTimeText(7, t, 50), "2025-03-07 09:05:07.50");
  EXPECT_EQ(shapeTimeText(6, t, 5), "575");
  EXPECT_EQ(shapeTimeText(6, t, 420), "57420");
}

// Selectors 6 and 7 for every minute, second and millisecond pattern, against
// a plain reference written from the rules.
TEST(TimeTextShape, MinuteSecondMillisecondsAgainstPlainReference) {
  for (int minute = 0; minute < 60; minute += 7) {
    for (int second = 0; second < 60; ++second) {
      const std::tm t = brokenDown(2025, 3, 7, 23, minute, second);
      for (int ms = 0; ms < 1000; ms += (second % 2 == 0 ? 1 : 37)) {
        const std::string six = std::to_string(minute) + std::to_string(second) + std::to_string(ms);
        ASSERT_EQ(shapeTimeText(6, t, ms), six);
        const std::string seven = CorvantSpace::testing::oracleFormat(t, "%Y-%m-%d %H:%M:%S") + "." + std::to_string(ms);
        ASSERT_EQ(shapeTimeText(7, t, ms), seven);
        ASSERT_GE(seven.size(), 21u);
        ASSERT_LE(seven.size(), 23u);
        ASSERT_GE(six.size(), 3u);
        ASSERT_LE(six.size(), 7u);
      }
    }
  }
}

// The other shapes for a spread of dates and times, against strftime with
// formats of the test's own.
TEST(TimeTextShape, DateShapesAgainstStrftime) {
  std::mt19937 random(20250307);
  for (int i = 0; i < 2000; ++i) {
    const int year = 1970 + static_cast<int>(random() % 1030);
    const std::tm t = brokenDown(year, 1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28),
                                 static_cast<int>(random() % 24), static_cast<int>(random() % 60),
                                 static_cast<int>(random() % 60));
    const int ms = static_cast<int>(random() % 1000);
    ASSERT_EQ(shapeTimeText(1, t, ms), CorvantSpace::testing::oracleFormat(t, "%Y%m%d%H%M%S"));
    ASSERT_EQ(shapeTimeText(2, t, ms), CorvantSpace::testing::oracleFormat(t, "%Y-%m-%d-%H-%M-%S"));
    ASSERT_EQ(shapeTimeText(3, t, ms), CorvantSpace::testing::oracleFormat(t, "%Y%m%d"));
    ASSERT_EQ(shapeTimeText(4, t, ms), CorvantSpace::testing::oracleFormat(t, "%y%m%d%H%M%S"));
    ASSERT_EQ(shapeTimeText(5, t, ms), CorvantSpace::testing::oracleFormat(t, "%m%d%H%M%S"));
    ASSERT_EQ(shapeTimeText(0, t, ms), CorvantSpace::testing::oracleFormat(t, "%Y-%m-%d %H:%M:%S"));
  }
}

// ---- GUID text ----------------------------------------------------------

GuidFields fields(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, std::vector<std::uint8_t> d4) {
  GuidFields g{};
  g.data1 = d1;
  g.data2 = d2;
  g.data3 = d3;
  for (int i = 0; i < 8; ++i) {
    g.data4[i] = d4[static_cast<std::size_t>(i)];
  }
  return g;
}

TEST(GuidText, ExamplesAndExtremes) {
  EXPECT_EQ(guidText(fields(0x9A3C04F1, 0x7B2E, 0x4CAD, {0xA1, 0x5B, 0x00, 0xC4, 0x3E, 0x9F, 0x72, 0x1D})),
            "9A3C04F1-7B2E-4cad-A15B-00C43E9F721D");
  EXPECT_EQ(guidText(fields(0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0})), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(guidText(fields(0xFFFFFFFF, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255, 255, 255})),
            "FFFFFFFF-FFFF-ffff-FFFF-FFFFFFFFFFFF");
  EXPECT_EQ(guidText(fields(0x00ABCDEF, 0x000A, 0x00B0, {0x0C, 0xD0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB})),
            "00ABCDEF-000A-00b0-0CD0-0123456789AB");
}

TEST(GuidText, MatchesTheCLibraryFormat) {
  std::mt19937 random(42);
  for (int i = 0; i < 20000; ++i) {
    const GuidFields g = fields(static_cast<std::uint32_t>(random()), static_cast<std::uint16_t>(random()),
                                static_cast<std::uint16_t>(random()),
                                {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                 static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                 static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                 static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())});
    char expected[64];
    std::snprintf(expected, sizeof expected, "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(g.data1), static_cast<unsigned>(g.data2), static_cast<unsigned>(g.data3),
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    ASSERT_EQ(guidText(g), expected);
  }
}

bool failingSource(GuidFields&) { return false; }

bool exampleSource(GuidFields& out) {
  out = fields(0x9A3C04F1, 0x7B2E, 0x4CAD, {0xA1, 0x5B, 0x00, 0xC4, 0x3E, 0x9F, 0x72, 0x1D});
  return true;
}

TEST(CreateGuid, FailingSourceGivesErrorAndOneLineOnStandardError) {
  CorvantSpace::testing::StreamCapture out(stdout);
  CorvantSpace::testing::StreamCapture err(stderr);
  const std::string result = createGuidFrom(&failingSource);
  const std::string errText = err.finish();
  const std::string outText = out.finish();
  EXPECT_EQ(result, "error");
  EXPECT_EQ(errText, "create guid error\n");
  EXPECT_EQ(outText, "");
}

TEST(CreateGuid, SuccessfulSourceEchoesTheTextOnStandardOutput) {
  CorvantSpace::testing::StreamCapture out(stdout);
  CorvantSpace::testing::StreamCapture err(stderr);
  const std::string result = createGuidFrom(&exampleSource);
  const std::string errText = err.finish();
  const std::string outText = out.finish();
  EXPECT_EQ(result, "9A3C04F1-7B2E-4cad-A15B-00C43E9F721D");
  EXPECT_EQ(outText, "guid: 9A3C04F1-7B2E-4cad-A15B-00C43E9F721D\n");
  EXPECT_EQ(errText, "");
}

TEST(GuidSeam, VersionFourVariantTenAndDistinct) {
  std::set<std::string> seen;
  int bitsSet[128] = {};
  const int count = 4000;
  for (int i = 0; i < count; ++i) {
    GuidFields g{};
    ASSERT_TRUE(CorvantSpace::internal::platform::newGuid(g));
    EXPECT_EQ(g.data3 >> 12, 4) << "version nibble";
    EXPECT_EQ(g.data4[0] >> 6, 2) << "variant bits";
    ASSERT_TRUE(seen.insert(guidText(g)).second);
    const std::uint64_t hi = (std::uint64_t{g.data1} << 32) | (std::uint64_t{g.data2} << 16) | g.data3;
    for (int b = 0; b < 64; ++b) {
      bitsSet[b] += static_cast<int>((hi >> b) & 1u);
    }
    for (int k = 0; k < 8; ++k) {
      for (int b = 0; b < 8; ++b) {
        bitsSet[64 + k * 8 + b] += (g.data4[k] >> b) & 1;
      }
    }
  }
  // Every bit that is not fixed by the version or the variant is random: set
  // in roughly half the identifiers (4000 draws: 2000 +- 6 standard
  // deviations is 1810 to 2190).
  for (int b = 0; b < 128; ++b) {
    const bool versionBit = b >= 12 && b < 16;
    const bool variantBit = b == 64 + 6 || b == 64 + 7;
    if (versionBit || variantBit) {
      continue;
    }
    EXPECT_GT(bitsSet[b], 1810) << "bit " << b;
    EXPECT_LT(bitsSet[b], 2190) << "bit " << b;
  }
}

// ---- Clock seam ---------------------------------------------------------

// A clock at the last millisecond of second 10 whose next reading is 11.000:
// a text made from two readings mixes them, whichever field comes first.
int g_edgeClockReads = 0;
ClockReading edgeClock() {
  return ++g_edgeClockReads == 1 ? ClockReading{10, 999} : ClockReading{11, 0};
}

TEST(CurrTimeFrom, EveryFieldComesFromOneReadingAtTheEdgeOfASecond) {
  CorvantSpace::testing::ZoneScope zone("UTC");
  const struct {
    int selector;
    const char* expected;
  } cases[] = {
      {0, "1970-01-01 00:00:10"}, {1, "19700101000010"}, {2, "1970-01-01-00-00-10"},
      {3, "19700101"},            {4, "700101000010"},   {5, "0101000010"},
      {6, "010999"},              {7, "1970-01-01 00:00:10.999"},
  };
  for (const auto& c : cases) {
    g_edgeClockReads = 0;
    EXPECT_EQ(currTimeFrom(c.selector, &edgeClock), c.expected) << "selector " << c.selector;
    EXPECT_EQ(g_edgeClockReads, 1) << "selector " << c.selector << " read the clock more than once";
  }
}

TEST(ClockSeam, OneReadingLiesBetweenTwoOfTheSystemClock) {
  for (int i = 0; i < 2000; ++i) {
    const CorvantSpace::testing::OracleNow before = CorvantSpace::testing::oracleNow();
    const CorvantSpace::internal::platform::ClockReading r = CorvantSpace::internal::platform::readClock();
    const CorvantSpace::testing::OracleNow after = CorvantSpace::testing::oracleNow();
    ASSERT_GE(r.milliseconds, 0);
    ASSERT_LE(r.milliseconds, 999);
    const std::int64_t at = r.seconds * 1000 + r.milliseconds;
    ASSERT_GE(at, before.seconds * 1000 + before.milliseconds);
    ASSERT_LE(at, after.seconds * 1000 + after.milliseconds);
  }
}

// Not on Windows: its runtime's _localtime64 and _mktime64 refuse instants
// before 1970, so there is no second before the epoch to turn back.
#if !defined(_WIN32)
TEST(ClockSeam, LastSecondBeforeTheEpochTurnsBack) {
  CorvantSpace::testing::ZoneScope zone("UTC");
  std::tm t{};
  ASSERT_TRUE(CorvantSpace::internal::platform::toLocalTime(-1, t));
  EXPECT_EQ(t.tm_year, 69);
  EXPECT_EQ(t.tm_mon, 11);
  EXPECT_EQ(t.tm_mday, 31);
  EXPECT_EQ(t.tm_hour, 23);
  std::int64_t back = 0;
  ASSERT_TRUE(CorvantSpace::internal::platform::fromLocalTime(t, back));
  EXPECT_EQ(back, -1);
}
#endif

// ---- Dates a number of days away, from fixed instants ------------------

struct DateCase {
  int year, month, day, hour, minute;
  int days;
  const char* expected;
};

void checkDates(const std::string& zoneName, const std::vector<DateCase>& cases) {
  if (!CorvantSpace::testing::zoneAvailable(zoneName)) {
    GTEST_SKIP() << "time-zone database lacks " << zoneName;
  }
  CorvantSpace::testing::ZoneScope zone(zoneName);
  for (const DateCase& c : cases) {
    const std::int64_t now = CorvantSpace::testing::localInstant(c.year, c.month, c.day, c.hour, c.minute, 0);
    EXPECT_EQ(dateFrom(now, c.days), c.expected)
        << zoneName << " " << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute
        << " + " << c.days << " days";
  }
}

// The calendar examples hold in every zone, at a time of day far from
// midnight.
TEST(DateFrom, CalendarExamplesInEveryZone) {
  const std::vector<DateCase> cases = {
      {2025, 3, 7, 9, 5, 0, "20250307"},    {2025, 3, 7, 9, 5, 1, "20250308"},
      {2025, 3, 7, 9, 5, 30, "20250406"},   {2025, 3, 7, 9, 5, -7, "20250228"},
      {2024, 12, 31, 12, 0, 1, "20250101"}, {2024, 3, 1, 12, 0, -1, "20240229"},
      {2023, 3, 1, 12, 0, -1, "20230228"},  {2024, 2, 28, 12, 0, 1, "20240229"},
      {2100, 2, 28, 12, 0, 1, "21000301"},  {2000, 2, 28, 12, 0, 1, "20000229"},
      {2025, 1, 1, 12, 0, -1, "20241231"},  {2025, 3, 7, 12, 0, 365, "20260307"},
      {2024, 3, 7, 12, 0, 366, "20250308"},
  };
  for (const std::string& z : CorvantSpace::testing::testZones()) {
    checkDates(z, cases);
  }
}

// Whole 86,400-second periods, not calendar days: within an hour (Lord Howe:
// half an hour) of midnight, a change of daylight saving moves the date.
// Not on Windows: its runtime takes TZ only in the POSIX form "EST5EDT" with
// the United States' rules of 1987 to 2006, not zone names with their
// history, so these dates of 2025 in named zones have no Windows answer.
#if !defined(_WIN32)
TEST(DateFrom, DaylightSavingChangesNearMidnight) {
  checkDates("America/New_York", {
                                     // Clocks go forward at 02:00 on 9 March 2025.
                                     {2025, 3, 8, 23, 30, 1, "20250310"},
                                     {2025, 3, 8, 22, 30, 1, "20250309"},
                                     {2025, 3, 10, 0, 30, -1, "20250308"},
                                     // Clocks go back at 02:00 on 2 November 2025.
                                     {2025, 11, 2, 0, 30, 1, "20251102"},
                                     {2025, 11, 2, 1, 30, 1, "20251103"},
                                     {2025, 11, 2, 23, 30, -1, "20251102"},
                                 });
  checkDates("Australia/Lord_Howe", {
                                        // Forward half an hour at 02:00 on 5 October 2025.
                                        {2025, 10, 4, 23, 45, 1, "20251006"},
                                        {2025, 10, 4, 23, 15, 1, "20251005"},
                                        // Back half an hour at 02:00 on 6 April 2025.
                                        {2025, 4, 6, 0, 15, 1, "20250406"},
                                        {2025, 4, 6, 0, 45, 1, "20250407"},
                                    });
  checkDates("Asia/Shanghai", {
                                  {2025, 3, 8, 23, 30, 1, "20250309"},
                                  {2025, 11, 2, 0, 30, 1, "20251103"},
                              });
}
#endif

// Instants every 97 minutes through 2024 and 2025, a spread of day counts,
// against the C library in each zone.
TEST(DateFrom, AgainstTheCLibraryThroughTwoYears) {
  const int dayCounts[] = {0, 1, -1, 2, -2, 7, -7, 30, -30, 100, -100, 182, -183, 365, -366};
  for (const std::string& z : CorvantSpace::testing::testZones()) {
    if (!CorvantSpace::testing::zoneAvailable(z)) {
      continue;
    }
    CorvantSpace::testing::ZoneScope zone(z);
    const std::int64_t start = CorvantSpace::testing::localInstant(2024, 1, 1, 0, 0, 0);
    const std::int64_t end = CorvantSpace::testing::localInstant(2026, 1, 1, 0, 0, 0);
    for (std::int64_t now = start; now < end; now += 97 * 60) {
      for (int days : dayCounts) {
        ASSERT_EQ(dateFrom(now, days), oracleDate(now, days)) << z << " at " << now << " + " << days;
      }
    }
  }
}

// Days since 1970-01-01 to a proleptic Gregorian date, written plainly from
// the calendar's rules (400-year eras of 146,097 days).
void civilFromDays(std::int64_t z, std::int64_t& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

std::string civilText(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  if (seconds % 86400 < 0) {
    --days;
  }
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  civilFromDays(days, year, month, day);
  char md[32];
  std::snprintf(md, sizeof md, "%02d%02d", month, day);
  return std::to_string(year) + md;
}

// Far beyond the 32-bit product's 24,855 days: the calendar's answer in 64
// bits where the platform can break the instant down; on Windows, whose
// runtime serves 1970 to 3000 only, the empty text outside that range.
TEST(DateFrom, FarDayCountsInUtcGiveTheCalendarsAnswer) {
#if defined(_WIN32)
  CorvantSpace::testing::ZoneScope zone("UTC0");
#else
  CorvantSpace::testing::ZoneScope zone("UTC");
#endif
  const std::int64_t now = 1741338307;  // 2025-03-07 09:05:07 UTC
  const int counts[] = {24855, -20154, 24856, 30000, 100000, 356000, 356410, 356411,
                        -20155, -24855, -24856, -100000, -736000, -800000, INT_MAX, INT_MIN};
  for (int days : counts) {
    const std::int64_t target = now + static_cast<std::int64_t>(days) * 86400;
#if defined(_WIN32)
    const bool platformCan = target >= 0 && target <= 32535215999;
#else
    const bool platformCan = true;
#endif
    EXPECT_EQ(dateFrom(now, days), platformCan ? civilText(target) : std::string()) << days << " days";
  }
  EXPECT_EQ(dateFrom(now, 24855), "20930325");
  EXPECT_EQ(dateFrom(now, 24856), "20930326");
  EXPECT_EQ(dateFrom(now, -20154), "19700101");
  EXPECT_EQ(dateFrom(now, 356410), "30001231");
}

}  // namespace
