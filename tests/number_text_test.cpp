// Number and text conversion: int2String, long2String, doubleTostring,
// string2int, string2long, stringTodouble.
//
// Tables of edge cases, then differential tests against the C library in the
// "C" locale (snprintf "%.15g", strtoll clamped to 32 bits, strtod) over
// millions of random inputs, again after the host switched to a locale with a
// decimal comma, and stringTodouble against an outside corpus of decimal
// texts with the float64 bits of their nearest value.

#include <gtest/gtest.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include "string_helper/StringHelper.h"
#include "tests/test_support/test_helpers.h"

using CorvantSpace::StringHelper;
using CorvantSpace::testing::bitsOf;

namespace {

double fromBits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string hexText(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a (%016" PRIx64 ")", v, bitsOf(v));
  return buffer;
}

// The same double, or both NaN with the same sign (strtod may carry a
// payload from "nan(...)" that is not part of the contract).
bool sameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  }
  return bitsOf(a) == bitsOf(b);
}

// ---- Oracles: the C library; call them while the "C" locale is set ----------

// "%.15g". The text of a NaN is the platform's: the GNU C library writes
// "nan" or, with the sign bit set, "-nan", which is what doubleTostring
// writes everywhere; elsewhere that choice stands in for the C library's.
std::string printfOracle(double v) {
#if !defined(__GLIBC__)
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
#endif
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return std::string(buffer, static_cast<std::size_t>(n));
}

int intOracle(const std::string& text) {
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// strtod. When it converts nothing, the C standard gives zero; the GNU C
// library gives positive zero, as stringTodouble does, while some C
// libraries keep the sign of a lone "-".
double doubleOracle(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? 0.0 : v;
}

// ---- Random inputs ---------------------------------------------------------

// Values of few significant digits, as engineering data has them: 180.5,
// 0.82, 32.25, 1e-05, 7850, sometimes scaled far out.
double engineeringValue(std::mt19937_64& rng) {
  static const double kPow10[] = {1,   1e1, 1e2, 1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const int digits = 1 + static_cast<int>(rng() % 15);
  const std::uint64_t mantissa = rng() % static_cast<std::uint64_t>(kPow10[digits]);
  double v = static_cast<double>(mantissa);
  const int scale = static_cast<int>(rng() % 16);
  switch (rng() % 4) {
    case 0: v /= kPow10[scale]; break;
    case 1: v *= kPow10[scale]; break;
    case 2: v = v / kPow10[scale] / kPow10[scale % 8 + 8]; break;  // small magnitudes
    default: v = v / kPow10[scale % 7]; break;
  }
  if (rng() & 1) v = -v;
  return v;
}

double randomBitsValue(std::mt19937_64& rng) { return fromBits(rng()); }

// Values where the rounding to 15 digits is delicate: exact ties at the 16th
// digit (integers and halves), neighbours of powers of ten, subnormals.
double delicateValue(std::mt19937_64& rng) {
  static const double kPow10[] = {1e-300, 1e-20, 1e-5, 1e-4, 1e-1, 1, 1e14, 1e15, 1e16, 1e22, 1e100, 1e308};
  switch (rng() % 5) {
    case 0:  // 16-digit integers, exactly representable below 2^53, ties among them
      return static_cast<double>(1000000000000000ull + rng() % 8007199254740992ull);
    case 1:  // 15-digit integers and a half: exact ties
      return static_cast<double>(100000000000000ull + rng() % 900000000000000ull) + 0.5;
    case 2: {  // a few ulps around a power of ten
      double v = kPow10[rng() % (sizeof kPow10 / sizeof kPow10[0])];
      const int steps = static_cast<int>(rng() % 9) - 4;
      for (int i = 0; i < steps; ++i) v = std::nextafter(v, HUGE_VAL);
      for (int i = 0; i > steps; --i) v = std::nextafter(v, 0.0);
      return v;
    }
    case 3:  // subnormals
      return fromBits(rng() & ((std::uint64_t{1} << 52) - 1)) * ((rng() & 1) ? 1 : -1);
    default:  // 999999999999999.5 and its kin at every scale
      return 999999999999999.5 * std::pow(10.0, static_cast<int>(rng() % 40) - 20);
  }
}

// Texts assembled from pieces that the parsers treat specially.
std::string randomNumberText(std::mt19937_64& rng) {
  static const char* const kPieces[] = {
      "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "00", "12", "987654321",
      "2147483647", "2147483648", "4294967296", "9223372036854775808", "99999999999999999999",
      "179769313486231570", "4.9", "2.2250738585072014", "5", "+", "-", "-", "+", " ", " ",
      "\t", "\n", "\v", "\f", "\r", ".", ".", ",", "e", "E", "e-", "e+", "e3", "e308", "e-308",
      "e-324", "e400", "e-400", "e99999999999", "x", "X", "0x", "0X", "p", "P", "p-1074", "p+3",
      "a", "b", "f", "F", "inf", "INF", "Inf", "infinity", "INFINITY", "infinit", "nan", "NaN",
      "NAN", "nan(", ")", "(", "_", "abc", "1e", "0x1.8p3", "0x.8", "1.5", "kg", "\xa0",
      "p+-", "p-+", "e+-", "e-+", "0x1p", "0x.8p", "0x1.", "1e-", "p-1080", "p1024",
      "\xc2\xa0", "1,5", "ff", "g"};
  constexpr std::size_t kCount = sizeof kPieces / sizeof kPieces[0];
  const int pieces = 1 + static_cast<int>(rng() % 7);
  std::string text;
  for (int i = 0; i < pieces; ++i) text += kPieces[rng() % kCount];
  return text;
}

// ---- Locale switching --------------------------------------------------------

// Switches the process (C and C++ global locale) to a locale whose decimal
// point is a comma, and back to "C" when it ends. active() is false when the
// machine has no such locale.
class CommaLocale {
 public:
  CommaLocale() {
    static const char* const kNames[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8",
                                         "fr_FR.utf8", "ru_RU.UTF-8", "nl_NL.UTF-8", "it_IT.UTF-8"};
    for (const char* name : kNames) {
      if (std::setlocale(LC_ALL, name) == nullptr) continue;
      if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
        std::setlocale(LC_ALL, "C");
        continue;
      }
      try {
        std::locale::global(std::locale(name));
      } catch (const std::runtime_error&) {
        // The C locale alone still shows whether the C library is consulted.
      }
      m_name = name;
      return;
    }
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool active() const { return !m_name.empty(); }
  const std::string& name() const { return m_name; }

 private:
  std::string m_name;
};

// ---- Tables of edge cases ------------------------------------------------------

TEST(Int2String, Table) {
  const struct {
    int value;
    const char* text;
  } cases[] = {
      {0, "0"}, {7, "7"}, {-7, "-7"}, {10, "10"}, {-1, "-1"}, {123456789, "123456789"},
      {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}, {1000000000, "1000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringHelper::int2String(c.value), c.text) << c.value;
    EXPECT_EQ(StringHelper::long2String(c.value), c.text) << c.value;
  }
}

TEST(Long2String, WritesAnyLong) {
  EXPECT_EQ(StringHelper::long2String(std::numeric_limits<long>::min()),
            std::to_string(std::numeric_limits<long>::min()));
  EXPECT_EQ(StringHelper::long2String(std::numeric_limits<long>::max()),
            std::to_string(std::numeric_limits<long>::max()));
  if (sizeof(long) == 8) {
    EXPECT_EQ(StringHelper::long2String(std::numeric_limits<long>::min()), "-9223372036854775808");
    EXPECT_EQ(StringHelper::long2String(std::numeric_limits<long>::max()), "9223372036854775807");
  }
}

TEST(IntegerText, RoundTripsAndMatchesPrintf) {
  std::mt19937_64 rng(20261222);
  std::vector<long long> values = {0, 1, -1, 9, 10, 99, 100, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};
  for (long long p = 1; p <= 1000000000LL; p *= 10) {
    for (long long d : {-1LL, 0LL, 1LL}) values.push_back(p + d), values.push_back(-(p + d));
  }
  for (int i = 0; i < 200000; ++i) {
    const int shift = static_cast<int>(rng() % 32);
    values.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(rng()) >> shift));
  }
  for (const long long wide : values) {
    const int v = static_cast<int>(wide);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%d", v);
    const std::string text = StringHelper::int2String(v);
    ASSERT_EQ(text, expected);
    ASSERT_EQ(StringHelper::long2String(v), expected);
    ASSERT_EQ(StringHelper::string2int(text), v);
    ASSERT_EQ(StringHelper::string2long(text), v);
  }
  for (int i = 0; i < 200000; ++i) {
    const auto magnitude = static_cast<unsigned long>(rng() >> (rng() % 64));
    const long v = static_cast<long>((rng() & 1) ? magnitude : 0ul - magnitude);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%ld", v);
    ASSERT_EQ(StringHelper::long2String(v), expected);
  }
}

TEST(DoubleTostring, Table) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {100.0, "100"},
      {-2.5, "-2.5"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346e+15"},
      {1e15, "1e+15"},
      {999999999999999.9, "1e+15"},
      {99999999999999.99, "100000000000000"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.000123456789012345678, "0.000123456789012346"},
      {1e100, "1e+100"},
      {1e-100, "1e-100"},
      {0.1 + 0.2, "0.3"},
      {9007199254740992.0, "9.00719925474099e+15"},
      {180.5, "180.5"},
      {0.82, "0.82"},
      {32.25, "32.25"},
      {std::numeric_limits<double>::max(), "1.79769313486232e+308"},
      {-std::numeric_limits<double>::max(), "-1.79769313486232e+308"},
      {std::numeric_limits<double>::min(), "2.2250738585072e-308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
      {-std::numeric_limits<double>::denorm_min(), "-4.94065645841247e-324"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
      {0.5, "0.5"},
      {1e21, "1e+21"},
      {5e-324 * 3, "1.48219693752374e-323"},
      // Exact ties at the 16th digit round to even.
      {1000000000000005.0, "1e+15"},
      {1000000000000015.0, "1.00000000000002e+15"},
      {123456789012345.5, "123456789012346"},
      {123456789012344.5, "123456789012344"},
      {-123456789012344.5, "-123456789012344"},
      {1e-4, "0.0001"},
      {9.99999999999999e-5, "9.99999999999999e-05"},
      {9.999999999999995e-5, "0.0001"},
      {1e14, "100000000000000"},
      {123.456, "123.456"},
      {1e-300, "1e-300"},
      {1.5e300, "1.5e+300"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringHelper::doubleTostring(c.value), c.text) << hexText(c.value);
  }
}

TEST(DoubleTostring, LargestMagnitudesReadBackAsInfinity) {
  double v = std::numeric_limits<double>::max();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(StringHelper::doubleTostring(v), "1.79769313486232e+308");
    EXPECT_EQ(StringHelper::doubleTostring(-v), "-1.79769313486232e+308");
    EXPECT_EQ(StringHelper::stringTodouble(StringHelper::doubleTostring(v)),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(StringHelper::stringTodouble(StringHelper::doubleTostring(-v)),
              -std::numeric_limits<double>::infinity());
    v = std::nextafter(v, 0.0);
  }
  EXPECT_EQ(StringHelper::doubleTostring(v), "1.79769313486231e+308");
}

TEST(StringToInteger, Table) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"", 0},
      {"42", 42},
      {"  -17abc", -17},
      {"+8", 8},
      {"3.99", 3},
      {"1e3", 1},
      {"0x1F", 0},
      {"abc", 0},
      {"   ", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"99999999999999999999999999999999999999", INT_MAX},
      {"-99999999999999999999999999999999999999", INT_MIN},
      {"000000000000000000000000000000000000042", 42},
      {"-0", 0},
      {"+-5", 0},
      {"--5", 0},
      {"- 5", 0},
      {" \t\n\v\f\r9", 9},
      {"\xa0" "5", 0},
      {"12 34", 12},
      {"1,5", 1},
      {"-", 0},
      {"+", 0},
      {"\xef\xbc\x95", 0},  // a full-width digit is not a digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringHelper::string2int(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(StringHelper::string2long(c.text), c.value) << '"' << c.text << '"';
  }
  // Reading stops at an embedded NUL, as it does in a C string.
  EXPECT_EQ(StringHelper::string2int(std::string("12\0" "34", 5)), 12);
  EXPECT_EQ(StringHelper::string2long(std::string("\0" "7", 2)), 0);
}

TEST(StringToDouble, Table) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"", 0.0},
      {" 1e3", 1000.0},
      {"12.5kg", 12.5},
      {"1,5", 1.0},
      {"abc", 0.0},
      {"1e999", inf},
      {"-1e999", -inf},
      {"inf", inf},
      {"INF", inf},
      {"-Infinity", -inf},
      {"infinit", inf},
      {"+inf", inf},
      {"0.5", 0.5},
      {"-0.5", -0.5},
      {"-0", -0.0},
      {".5", 0.5},
      {"5.", 5.0},
      {".", 0.0},
      {"-.", 0.0},
      {"e5", 0.0},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"1e-", 1.0},
      {"1.5e-3x", 0.0015},
      {"\t\n\v\f\r 2", 2.0},
      {"\xa0" "2", 0.0},
      {"+-2", 0.0},
      {"--2", 0.0},
      {"0x1.8p3", 12.0},
      {"0X1.8P3", 12.0},
      {"-0x10", -16.0},
      {"0x", 0.0},
      {"-0x", -0.0},
      {"0xg", 0.0},
      {"0x.8", 0.5},
      {"0x.", 0.0},
      {"0x.p1", 0.0},
      {"0x-1", 0.0},
      {"0x 1", 0.0},
      {"0x1p", 1.0},
      {"0x.797p+-1869", 0x.797p0},
      {"0x1p+-5", 1.0},
      {"0x1p-+5", 1.0},
      {"0x1p+ 5", 1.0},
      {"1e+-5", 1.0},
      {"1e-+5", 1.0},
      {"0x1p-", 1.0},
      {"0x1p-1074", std::numeric_limits<double>::denorm_min()},
      {"0x1p-1075", 0.0},
      {"-0x1p-1080", -0.0},
      {"0x1p1024", inf},
      {"-0x1p99999999999999999999", -inf},
      {"0x1.fffffffffffffp1023", std::numeric_limits<double>::max()},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"2.4e-324", 0.0},
      {"2.5e-324", std::numeric_limits<double>::denorm_min()},
      {"1e-310", 1e-310},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"1.7976931348623159e308", inf},
      {"1.79769313486232e+308", inf},
      {"0.000000000000000000000000000000000000000000001e400", inf},
      {"100000000000000000000000000000000000000000000000e-400", 0.0},
      {"1e99999999999999999999999", inf},
      {"1e-99999999999999999999999", 0.0},
      {"0e99999", 0.0},
      {"0.1", 0.1},
      {"123.456", 123.456},
      {"1e-05", 1e-05},
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740993.0000000000000000000000000001", 9007199254740994.0},
      {"\0" "5", 0.0},
  };
  for (const auto& c : cases) {
    const double got = StringHelper::stringTodouble(c.text);
    EXPECT_TRUE(sameDouble(got, c.value))
        << '"' << c.text << "\" gave " << hexText(got) << ", expected " << hexText(c.value);
  }
  for (const char* text : {"nan", "NaN", "NAN", "nan(123)", "nan(abc_XYZ)", "nan(", "nanx", "  +nan"}) {
    const double got = StringHelper::stringTodouble(text);
    EXPECT_TRUE(std::isnan(got) && !std::signbit(got)) << text << ' ' << hexText(got);
    EXPECT_EQ(bitsOf(got), bitsOf(std::numeric_limits<double>::quiet_NaN())) << text;
  }
  for (const char* text : {"-nan", "-NaN(7)", " -nAn"}) {
    const double got = StringHelper::stringTodouble(text);
    EXPECT_TRUE(std::isnan(got) && std::signbit(got)) << text << ' ' << hexText(got);
  }
  EXPECT_EQ(StringHelper::stringTodouble(std::string("1.5\0" "e3", 6)), 1.5);
}

TEST(DoubleText, ShortDecimalsRoundTripUnchanged) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    // At most 15 significant digits, any exponent.
    char text[64];
    const std::uint64_t mantissa = rng() % 1000000000000000ull;
    const int exponent = static_cast<int>(rng() % 600) - 300;
    std::snprintf(text, sizeof text, "%" PRIu64 "e%d", mantissa, exponent);
    const double v = StringHelper::stringTodouble(text);
    ASSERT_EQ(bitsOf(StringHelper::stringTodouble(StringHelper::doubleTostring(v))), bitsOf(v))
        << text;
  }
  for (long long i = -1000000; i <= 1000000; i += 7) {
    const double v = static_cast<double>(i) * 1e9 + 12345.0;  // integers below 10^15
    ASSERT_EQ(StringHelper::stringTodouble(StringHelper::doubleTostring(v)), v);
  }
}

// ---- Differential tests against the C library ------------------------------------

struct DoubleCase {
  double value;
  std::string expected;
};
struct ParseCase {
  std::string text;
  int integer;
  double real;
};

std::vector<DoubleCase> makeDoubleCases(std::uint64_t corpusKey, std::size_t count) {
  std::mt19937_64 rng(corpusKey);
  std::vector<DoubleCase> cases;
  cases.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double v = (i % 3 == 0)   ? engineeringValue(rng)
                     : (i % 3 == 1) ? randomBitsValue(rng)
                                    : delicateValue(rng);
    cases.push_back({v, printfOracle(v)});
  }
  return cases;
}

// Decimal texts of 1 to 19 significant digits with a point anywhere and an
// exponent anywhere from far below the subnormals to far above overflow.
std::string randomDecimalText(std::mt19937_64& rng) {
  const int digits = 1 + static_cast<int>(rng() % 19);
  std::string text;
  text += static_cast<char>('1' + rng() % 9);
  for (int i = 1; i < digits; ++i) text += static_cast<char>('0' + rng() % 10);
  const std::size_t point = rng() % (text.size() + 1);
  if (rng() & 1) text.insert(point, ".");
  if (rng() % 4 != 0) text += "e" + std::to_string(static_cast<int>(rng() % 700) - 360);
  return text;
}

// Texts exactly half-way between two neighbouring doubles (ties to even):
// integers between 2^54 and 10^19, and the same scaled by a power of ten.
std::string halfwayText(std::mt19937_64& rng) {
  const int bits = 54 + static_cast<int>(rng() % 9);  // doubles spaced 2^(bits-53) apart
  const std::uint64_t spacing = std::uint64_t{1} << (bits - 53);
  std::uint64_t v = (std::uint64_t{1} << bits) + (rng() % (std::uint64_t{1} << bits));
  v = (v & ~(spacing - 1)) + spacing / 2;
  std::string text = std::to_string(v);
  if (rng() & 1) text += "e" + std::to_string(static_cast<int>(rng() % 10) - 5);
  return text;
}

std::vector<ParseCase> makeParseCases(std::uint64_t corpusKey, std::size_t count) {
  std::mt19937_64 rng(corpusKey);
  std::vector<ParseCase> cases;
  cases.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string text;
    switch (i % 8) {
      case 0: text = printfOracle(engineeringValue(rng)); break;
      case 1: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, (i & 8) ? "%.17g" : "%a", randomBitsValue(rng));
        text = buffer;
        break;
      }
      case 2: text = printfOracle(randomBitsValue(rng)); break;
      case 3: text = randomDecimalText(rng); break;
      case 4: text = halfwayText(rng); break;
      default: text = randomNumberText(rng); break;
    }
    cases.push_back({text, intOracle(text), doubleOracle(text)});
  }
  return cases;
}

void checkDoubleCases(const std::vector<DoubleCase>& cases) {
  std::size_t failures = 0;
  for (const DoubleCase& c : cases) {
    const std::string got = StringHelper::doubleTostring(c.value);
    if (got != c.expected && ++failures <= 20) {
      ADD_FAILURE() << hexText(c.value) << ": got \"" << got << "\", printf \"" << c.expected << '"';
    }
  }
  EXPECT_EQ(failures, 0u);
}

void checkParseCases(const std::vector<ParseCase>& cases) {
  std::size_t failures = 0;
  for (const ParseCase& c : cases) {
    const int i = StringHelper::string2int(c.text);
    const long l = StringHelper::string2long(c.text);
    const double d = StringHelper::stringTodouble(c.text);
    if ((i != c.integer || l != c.integer || !sameDouble(d, c.real)) && ++failures <= 20) {
      ADD_FAILURE() << '"' << c.text << "\": int " << i << " long " << l << " double "
                    << hexText(d) << "; C library " << c.integer << ", " << hexText(c.real);
    }
  }
  EXPECT_EQ(failures, 0u);
}

TEST(NumberTextDifferential, DoubleTostringMatchesPrintf) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  checkDoubleCases(makeDoubleCases(1, 2000000));
}

TEST(NumberTextDifferential, ParsersMatchStrtollAndStrtod) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  checkParseCases(makeParseCases(2, 2000000));
}

TEST(NumberTextDifferential, SameAfterHostSwitchesToDecimalComma) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  // The expected results come from the C library while the "C" locale is set.
  const std::vector<DoubleCase> doubles = makeDoubleCases(3, 300000);
  const std::vector<ParseCase> texts = makeParseCases(4, 300000);
  CommaLocale comma;
  if (!comma.active()) {
    GTEST_SKIP() << "no locale with a decimal comma (de_DE.UTF-8) on this machine";
  }
  // The switch is real: the C library now writes a comma.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
  ASSERT_STREQ(buffer, "0,5") << comma.name();
  EXPECT_EQ(StringHelper::doubleTostring(0.5), "0.5");
  EXPECT_EQ(StringHelper::stringTodouble("0.5"), 0.5);
  EXPECT_EQ(StringHelper::stringTodouble("0,5"), 0.0);
  checkDoubleCases(doubles);
  checkParseCases(texts);
}

// ---- Outside corpus: decimal texts with the bits of their nearest float64 -----

TEST(StringToDouble, OutsideCorpusOfDecimalTexts) {
  const std::string dir = std::string(CORVANT_TESTDATA_DIR) + "/parse-number-fxx";
  const char* const kFiles[] = {"freetype-2-7.txt", "google-wuffs.txt", "lemire-fast-float.txt",
                                "more-test-cases.txt", "tencent-rapidjson.txt"};
  // The folder is outside test data that CI keeps beside the project; when
  // it is there, every file of it is required.
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) GTEST_SKIP() << "no outside corpus folder at " << dir;
  std::size_t lines = 0;
  std::size_t failures = 0;
  for (const char* file : kFiles) {
    std::ifstream in(dir + "/" + file);
    if (!in) {
      ADD_FAILURE() << "cannot read " << dir << "/" << file;
      continue;
    }
    std::size_t fileLines = 0;
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 32) continue;
      ++fileLines;
      const std::uint64_t bits = std::strtoull(line.substr(14, 16).c_str(), nullptr, 16);
      const std::string text = line.substr(31);
      ++lines;
      const double got = StringHelper::stringTodouble(text);
      const double negated = StringHelper::stringTodouble(" -" + text);
      if ((bitsOf(got) != bits || bitsOf(negated) != (bits ^ 0x8000000000000000ull)) &&
          ++failures <= 20) {
        ADD_FAILURE() << file << ": \"" << text << "\" gave " << hexText(got) << ", expected "
                      << hexText(fromBits(bits));
      }
    }
    if (in.bad()) ADD_FAILURE() << "error while reading " << dir << "/" << file;
    EXPECT_GT(fileLines, 0u) << dir << "/" << file << " holds no number lines";
  }
  EXPECT_EQ(failures, 0u) << "of " << lines << " texts";
}

}  // namespace
