// The text of REAL column values against std::to_chars, its definition.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "framework/real_text.h"

using CorvantSpace::internal::kRealTextCapacity;
using CorvantSpace::internal::readRealText;
using CorvantSpace::internal::writeRealText;
using CorvantSpace::internal::writeShortRealText;

namespace {

std::string ours(double value) {
  char buffer[kRealTextCapacity];
  char* end = writeRealText(buffer, value);
  return std::string(buffer, end);
}

std::string reference(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Counts the values whose texts differ and reports the first few.
struct Differential {
  long checked = 0;
  long differing = 0;
  void check(double value) {
    ++checked;
    std::string a = ours(value);
    std::string b = reference(value);
    if (a != b && ++differing <= 10) {
      ADD_FAILURE() << "value " << std::hexfloat << value << ": wrote \"" << a << "\", std::to_chars \"" << b << "\"";
    }
  }
  void checkAround(double value) {
    check(value);
    check(-value);
    check(std::nextafter(value, 0.0));
    check(std::nextafter(value, HUGE_VAL));
  }
};

TEST(RealText, KnownTexts) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {180.5, "180.5"},  {0.82, "0.82"},     {32.25, "32.25"},   {-0.0125, "-0.0125"}, {57000, "57000"},
      {1e15, "1e+15"},   {1e-5, "1e-05"},    {0.0001, "1e-04"}, {0.001, "0.001"},      {123456789012345.0, "123456789012345"},
      {0.1 + 0.2, "0.30000000000000004"},    {0.0, "0"},          {-0.0, "-0"},          {1e22, "1e+22"},
      {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(ours(c.value), c.text) << c.text;
  EXPECT_EQ(ours(HUGE_VAL), reference(HUGE_VAL));
  EXPECT_EQ(ours(-HUGE_VAL), reference(-HUGE_VAL));
  EXPECT_EQ(ours(std::nan("")), reference(std::nan("")));
}

// Values of few decimals, the quick path's own ground, and their neighbours,
// which are not short and must come out as std::to_chars writes them.
TEST(RealText, ShortDecimalsMatchToChars) {
  Differential d;
  for (int k = 0; k <= 24; ++k) {
    const double scale = std::pow(10.0, k);
    for (long i = 1; i < 20000; ++i) {
      d.checkAround(static_cast<double>(i) / scale);
      d.check(static_cast<double>(i) * scale);
    }
  }
  EXPECT_EQ(d.differing, 0) << "of " << d.checked;
}

// Texts of 1 to 17 significant digits with any exponent, read with strtod.
TEST(RealText, RandomDecimalTextsMatchToChars) {
  Differential d;
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 400000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::uint64_t limit = 1;
    for (int j = 0; j < digits; ++j) limit *= 10;
    const unsigned long long mantissa = random() % limit;
    const int exponent = static_cast<int>(random() % 60) - 35;
    char text[64];
    std::snprintf(text, sizeof text, "%llue%d", mantissa, exponent);
    d.checkAround(std::strtod(text, nullptr));
  }
  EXPECT_EQ(d.differing, 0) << "of " << d.checked;
}

// Values of 1 to 15 significant digits across the decimal exponents that
// the quick path serves (n / 10^k with k up to 22, and whole numbers below
// 10^15): each must take the quick path, and its text must be std::to_chars'.
// Random bit patterns almost never do, and so test std::to_chars against
// itself; these test the quick path.
TEST(RealText, ValuesOfUpToFifteenDigitsTakeTheQuickPath) {
  Differential d;
  long quick = 0;
  long drawn = 0;
  std::mt19937_64 random(20261224);
  for (int i = 0; i < 400000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 15);
    std::uint64_t limit = 1;
    for (int j = 0; j < digits; ++j) limit *= 10;
    const unsigned long long mantissa = 1 + random() % (limit - 1);
    // Decimals 0 to 22, or a whole number with zeros appended while it
    // keeps 15 digits at most.
    const int shift = static_cast<int>(random() % (23 + 15 - digits)) - (15 - digits);
    char text[64];
    std::snprintf(text, sizeof text, "%s%llue%d", random() % 2 ? "-" : "", mantissa, -shift);
    const double value = std::strtod(text, nullptr);
    ++drawn;
    char buffer[kRealTextCapacity];
    char* end = writeShortRealText(buffer, value);
    if (end) {
      ++quick;
      EXPECT_EQ(std::string(buffer, end), reference(value)) << text;
    } else {
      ADD_FAILURE() << text << " did not take the quick path";
    }
    d.check(value);
  }
  EXPECT_EQ(quick, drawn);
  EXPECT_EQ(d.differing, 0) << "of " << d.checked;
}

// The quick path declines what it cannot serve, and writes nothing then.
TEST(RealText, QuickPathDeclinesLongAndSpecialValues) {
  const double declined[] = {0.0, -0.0, 0.1 + 0.2, 1.0 / 3.0, 1e300, 5e-324, 1.7976931348623157e308,
                             HUGE_VAL, std::nan(""), 12345678901234567.0};
  for (double value : declined) {
    char buffer[kRealTextCapacity];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(writeShortRealText(buffer, value), nullptr) << std::hexfloat << value;
    EXPECT_EQ(buffer[0], 'x');
  }
}

// Any bit pattern: mostly values of 17 digits, subnormals, infinities, NaNs.
TEST(RealText, RandomBitPatternsMatchToChars) {
  Differential d;
  std::mt19937_64 random(7);
  for (int i = 0; i < 400000; ++i) {
    std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    d.check(value);
  }
  EXPECT_EQ(d.differing, 0) << "of " << d.checked;
}

// Powers of ten and of two, where the form and the digit count change, and
// the 2^50 bound of the quick path.
TEST(RealText, BoundariesMatchToChars) {
  Differential d;
  for (int e = -330; e <= 310; ++e) d.checkAround(std::pow(10.0, e));
  for (int e = -1074; e <= 1023; ++e) d.checkAround(std::ldexp(1.0, e));
  for (long delta = -2000; delta <= 2000; ++delta) {
    d.checkAround(1125899906842624.0 + static_cast<double>(delta));
    d.checkAround((1125899906842624.0 + static_cast<double>(delta)) / 1e7);
  }
  EXPECT_EQ(d.differing, 0) << "of " << d.checked;
}

// readRealText against std::from_chars, which defines it: the same texts
// accepted, read to the same double (bit for bit, the sign of zero too).
void expectReadsAsFromChars(const std::string& text) {
  double theirs = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), theirs);
  const bool accepted = ec == std::errc() && end == text.data() + text.size();
  double mine = 12345.0;
  ASSERT_EQ(readRealText(text.data(), text.data() + text.size(), mine), accepted) << '"' << text << '"';
  if (!accepted) return;
  std::uint64_t a;
  std::uint64_t b;
  std::memcpy(&a, &mine, sizeof a);
  std::memcpy(&b, &theirs, sizeof b);
  if (std::isnan(theirs)) {
    EXPECT_TRUE(std::isnan(mine)) << '"' << text << '"';
  } else {
    EXPECT_EQ(a, b) << '"' << text << "\" read as " << std::hexfloat << mine << ", std::from_chars " << theirs;
  }
}

TEST(RealText, ReadsTextsAsFromChars) {
  const char* const cases[] = {
      "0",      "-0",      "0.0",     "-0.0",   "180.5",   "0.0125",   "-0.0125",  "57000",   "007.50",
      "5.",     ".5",      "-",       "",       "-.5",     "1.2.3",    "1e5",      "1.5e-3",  "+1",
      " 1",     "1 ",      "inf",     "-inf",   "nan",     "0x10",     "1,5",      "--1",     "123456789012345",
      "1234567890123456",  "12345678901234567890", "0.1234567890123456789", "99999999999999.9",
      "999999999999999",   "0.000000000000001",    "1.79769313486231e+308",  "4.9e-324", "1e400",
  };
  for (const char* text : cases) expectReadsAsFromChars(text);
}

TEST(RealText, RandomShortDecimalTextsReadAsFromChars) {
  std::mt19937_64 random(20261224);
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    if (random() % 4 == 0) text += '-';
    const int digits = 1 + static_cast<int>(random() % 18);
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2));  // digits + 1: none
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    expectReadsAsFromChars(text);
  }
  // The texts that writeRealText writes read back to their values.
  for (int i = 0; i < 100000; ++i) {
    const double value = static_cast<double>(random() % 100000000) / std::pow(10.0, static_cast<double>(random() % 9));
    char buffer[kRealTextCapacity];
    const std::string text(buffer, writeRealText(buffer, value));
    double read = -1;
    ASSERT_TRUE(readRealText(text.data(), text.data() + text.size(), read)) << text;
    EXPECT_EQ(read, value) << text;
  }
}

}  // namespace
