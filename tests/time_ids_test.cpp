// createGUID, currTimeStr and dateTo through the shipped library, against the
// system's own clock and the C library's conversions, in several time zones.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "string_helper/StringHelper.h"
#include "tests/test_support/FailingCout.h"
#include "tests/test_support/local_zone.h"
#include "tests/test_support/StreamCapture.h"

namespace {

using CorvantSpace::StringHelper;
using CorvantSpace::testing::OracleNow;
using CorvantSpace::testing::oracleDate;

// Selectors 1 to 7 each have a case of their own in expectedTimeText; the other values here, on
// both sides of that range and at the two ends of int, must all fall through to its default shape.
const int kSelectors[] = {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, INT_MAX};

// The test's own text for `selector` at the local time `t` and `ms`, from
// strftime formats and std::to_string.
std::string expectedTimeText(int selector, const std::tm& t, int ms) {
  using CorvantSpace::testing::oracleFormat;
  switch (selector) {
    case 1:
      return oracleFormat(t, "%Y%m%d%H%M%S");
    case 2:
      return oracleFormat(t, "%Y-%m-%d-%H-%M-%S");
    case 3:
      return oracleFormat(t, "%Y%m%d");
    case 4:
      return oracleFormat(t, "%y%m%d%H%M%S");
    case 5:
      return oracleFormat(t, "%m%d%H%M%S");
    case 6:
      // None of the three numbers is padded, so the length varies: 09:05:07 with 42 milliseconds
      // gives "5", "7" and "42", that is "5742".
      return std::to_string(t.tm_min) + std::to_string(t.tm_sec) + std::to_string(ms);
    case 7:
      return oracleFormat(t, "%Y-%m-%d %H:%M:%S") + "." + std::to_string(ms);
    default:
      return oracleFormat(t, "%Y-%m-%d %H:%M:%S");
  }
}

// Whether `text` is the text of `selector` at some millisecond between the
// readings `before` and `after` of the system clock.
bool timeTextFits(int selector, const std::string& text, OracleNow before, OracleNow after) {
  // Both readings become milliseconds since the epoch, and the search includes both ends, because
  // the call under test may have read the clock in the same millisecond as either of them.
  const std::int64_t from = before.seconds * 1000 + before.milliseconds;
  const std::int64_t to = after.seconds * 1000 + after.milliseconds;
  for (std::int64_t at = from; at <= to; ++at) {
    std::int64_t s = at / 1000;
    std::int64_t ms = at % 1000;
    // Division truncates towards zero, so an instant before the epoch leaves a negative remainder:
    // -1 gives s = 0 and ms = -1, which this turns into s = -1 and ms = 999.
    if (ms < 0) {
      ms += 1000;
      --s;
    }
    std::tm t{};
    if (CorvantSpace::testing::oracleLocalTime(s, t) && expectedTimeText(selector, t, static_cast<int>(ms)) == text) {
      return true;
    }
  }
  return false;
}

// A date depends only on the whole second, so stepping by seconds is enough. If midnight passes
// between the two readings, the date on either side of it is accepted.
bool dateFits(int days, const std::string& text, OracleNow before, OracleNow after) {
  for (std::int64_t s = before.seconds; s <= after.seconds; ++s) {
    if (oracleDate(s, days) == text) {
      return true;
    }
  }
  return false;
}

TEST(CurrTimeStr, EveryShapeAgainstTheSystemClockInEachZone) {
  for (const std::string& z : CorvantSpace::testing::testZones()) {
    if (!CorvantSpace::testing::zoneAvailable(z)) {
      // A missing zone fails the test but the loop goes on, so the remaining zones are still
      // checked; an ASSERT would leave the test here.
      ADD_FAILURE() << "time-zone database lacks " << z;
      continue;
    }
    CorvantSpace::testing::ZoneScope zone(z);
    for (int selector : kSelectors) {
      for (int i = 0; i < 300; ++i) {
        const OracleNow before = CorvantSpace::testing::oracleNow();
        const std::string text = StringHelper::currTimeStr(selector);
        const OracleNow after = CorvantSpace::testing::oracleNow();
        ASSERT_TRUE(timeTextFits(selector, text, before, after)) << z << " selector " << selector << ": " << text;
      }
    }
  }
}

// Calls on both sides of second boundaries: every text, its seconds and its
// milliseconds together, names an instant between the test's two readings.
TEST(CurrTimeStr, AcrossSecondBoundariesFieldsComeFromOneReading) {
  int boundaries = 0;
  std::int64_t lastSecond = CorvantSpace::testing::oracleNow().seconds;
  // The limit runs on the steady clock, so setting the system clock cannot stretch or shorten it.
  // Two changes of second normally need little more than two seconds at most.
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (boundaries < 2 && std::chrono::steady_clock::now() < stop) {
    // These are the two shapes that carry milliseconds, so they reveal a mixed reading: second 10
    // from 10.999 joined with millisecond 0 from 11.000 would name 10.000, long before the first
    // reading.
    for (int selector : {6, 7}) {
      const OracleNow before = CorvantSpace::testing::oracleNow();
      const std::string text = StringHelper::currTimeStr(selector);
      const OracleNow after = CorvantSpace::testing::oracleNow();
      ASSERT_TRUE(timeTextFits(selector, text, before, after)) << "selector " << selector << ": " << text;
      if (after.seconds != lastSecond) {
        ++boundaries;
        lastSecond = after.seconds;
      }
    }
  }
  EXPECT_EQ(boundaries, 2);
}

TEST(CurrTimeStr, ShapesAgreeWithEachOtherWithinOneSecond) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const OracleNow before = CorvantSpace::testing::oracleNow();
    const std::string one = StringHelper::currTimeStr(1);
    const std::string three = StringHelper::currTimeStr(3);
    const std::string four = StringHelper::currTimeStr(4);
    const std::string zero = StringHelper::currTimeStr(0);
    const std::string date = StringHelper::dateTo(0);
    const OracleNow after = CorvantSpace::testing::oracleNow();
    // The five texts come from separate calls and can be compared only if no second passed between
    // them; otherwise the whole set is taken again.
    if (before.seconds != after.seconds) {
      continue;
    }
    // With "20250307090507" as the first shape, dropping the century gives "250307090507" and the
    // first eight characters give "20250307".
    EXPECT_EQ(four, one.substr(2));
    EXPECT_EQ(three, one.substr(0, 8));
    EXPECT_EQ(date, three);
    ASSERT_EQ(zero.size(), 19u);
    EXPECT_EQ(zero[10], ' ');
    return;
  }
  FAIL() << "the second changed in every attempt";
}

std::vector<int> dayCounts() {
  std::vector<int> days;
  // Every day of a year and more either way: each zone's changes of
  // daylight saving fall inside.
  for (int d = -400; d <= 400; ++d) {
    days.push_back(d);
  }
  // 24855 days are 2,147,472,000 seconds, which still fit a signed 32-bit integer; 24856 days are
  // 2,147,558,400, which do not. The pairs around that edge and the ends of int would show a
  // product taken in 32 bits.
  for (int d : {1000, -1000, 3652, -3652, 10000, -10000, 20000, -20000, 24855, 24856, -24855, -24856, 100000,
                -100000, INT_MAX, INT_MIN}) {
    days.push_back(d);
  }
  return days;
}

TEST(DateTo, DayCountsAgainstTheSystemClockInEachZone) {
  const std::vector<int> days = dayCounts();
  for (const std::string& z : CorvantSpace::testing::testZones()) {
    if (!CorvantSpace::testing::zoneAvailable(z)) {
      ADD_FAILURE() << "time-zone database lacks " << z;
      continue;
    }
    CorvantSpace::testing::ZoneScope zone(z);
    for (int d : days) {
      const OracleNow before = CorvantSpace::testing::oracleNow();
      const std::string text = StringHelper::dateTo(d);
      const OracleNow after = CorvantSpace::testing::oracleNow();
      ASSERT_TRUE(dateFits(d, text, before, after)) << z << " " << d << " days: " << text;
      // dateFits accepts an empty text whenever the oracle has none either, so day counts from
      // -19999 to 24855 must also give a full eight characters.
      if (d > -24856 && d < 24856 && d > -20000) {
        ASSERT_EQ(text.size(), 8u) << z << " " << d << " days: " << text;
      }
    }
  }
}

// Separate ranges for each case, because isxdigit accepts both and could not tell the lower-case
// third group from the others.
bool isUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

TEST(CreateGuid, ThousandsDistinctWellShapedAndEchoed) {
  const int count = 5000;
  std::vector<std::string> results;
  results.reserve(count);
  std::string out;
  std::string err;
  {
    // The loop only collects results while the streams are captured; googletest reports failures
    // on standard output, where they would mix with the echoed lines.
    CorvantSpace::testing::StreamCapture outCapture(stdout);
    CorvantSpace::testing::StreamCapture errCapture(stderr);
    for (int i = 0; i < count; ++i) {
      results.push_back(StringHelper::createGUID());
    }
    err = errCapture.finish();
    out = outCapture.finish();
  }
  EXPECT_EQ(err, "");
  std::set<std::string> distinct;
  for (const std::string& g : results) {
    // This must come first: the fixed positions 14 and 19 read below exist only in a text of full
    // length.
    ASSERT_EQ(g.size(), 36u) << g;
    for (std::size_t i = 0; i < g.size(); ++i) {
      if (i == 8 || i == 13 || i == 18 || i == 23) {
        ASSERT_EQ(g[i], '-') << g;
      } else if (i > 13 && i < 18) {
        ASSERT_TRUE(isLowerHex(g[i])) << g;
      } else {
        ASSERT_TRUE(isUpperHex(g[i])) << g;
      }
    }
    EXPECT_EQ(g[14], '4') << "version 4: " << g;
    // The top two bits of this digit are 10, which leaves 1000 to 1011 in binary, the digits 8, 9,
    // A and B.
    EXPECT_NE(std::string("89AB").find(g[19]), std::string::npos) << "variant 10: " << g;
    ASSERT_NE(g, "error");
    distinct.insert(g);
  }
  EXPECT_EQ(distinct.size(), results.size());
  std::string expected;
  for (const std::string& g : results) {
    expected += "guid: " + g + "\n";
  }
  // Comparing the whole capture proves one line for each call, in call order, and nothing else on
  // standard output.
  EXPECT_EQ(out, expected);
}

// A host whose std::cout throws on failure: the echo goes to the C stream
// and cannot throw; the GUID comes back whole.
TEST(CreateGuid, ThrowingCoutDoesNotReachIt) {
  std::string guid, out;
  {
    CorvantSpace::testing::StreamCapture outCapture(stdout);
    {
      // The inner scope ends the failing stream before the capture is finished and the results are
      // checked. Had the call thrown, guid would stay empty and the size check would fail as well.
      CorvantSpace::testing::FailingCout failing(std::ios_base::badbit | std::ios_base::failbit);
      EXPECT_NO_THROW(guid = StringHelper::createGUID());
    }
    out = outCapture.finish();
  }
  EXPECT_EQ(guid.size(), 36u) << guid;
  EXPECT_EQ(out, "guid: " + guid + "\n");
}

// Concurrent calls each format a broken-down time of their own.
TEST(TimeTexts, ConcurrentCallsKeepTheirOwnResults) {
  // A zone set before the threads start: with TZ unset, glibc's mktime
  // re-reads the zone on every call under a lock of its own that
  // ThreadSanitizer cannot see.
  const std::string zoneName = CorvantSpace::testing::testZones().back();
  CorvantSpace::testing::ZoneScope zone(zoneName);
  const int threads = 8;
  std::atomic<int> failures{0};
  std::vector<std::thread> pool;
  for (int k = 0; k < threads; ++k) {
    // k is copied because the loop changes it while the threads run; failures can be shared by
    // reference because every thread is joined before it goes out of scope.
    pool.emplace_back([k, &failures] {
      // The eight threads get day counts from -388 to 291 and selectors 0 to 7, all different, so
      // a result that leaked from another thread would have the wrong date or shape.
      const int days = (k - threads / 2) * 97;
      const int selector = k % 9;
      for (int i = 0; i < 3000; ++i) {
        OracleNow before = CorvantSpace::testing::oracleNow();
        const std::string date = StringHelper::dateTo(days);
        const std::string text = StringHelper::currTimeStr(selector);
        OracleNow after = CorvantSpace::testing::oracleNow();
        // One pair of readings brackets both calls. Workers only count mismatches, and the main
        // thread checks the total after the joins.
        if (!dateFits(days, date, before, after) || !timeTextFits(selector, text, before, after)) {
          failures.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& t : pool) {
    t.join();
  }
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
