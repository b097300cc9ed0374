// The strtod grammar on its own (string_helper/number_scan.h): which form a
// text begins with, where the number ends, and the significand and exponent
// it describes. A table of cases, then the end of the number against
// strtod's end pointer on random texts in the "C" locale.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "string_helper/number_scan.h"

namespace {

using CorvantSpace::internal::NumberForm;
using CorvantSpace::internal::ScannedNumber;
using CorvantSpace::internal::scanNumber;

ScannedNumber scan(const std::string& text) { return scanNumber(text.data(), text.data() + text.size()); }

const char* formName(NumberForm form) {
  switch (form) {
    case NumberForm::kNone: return "none";
    case NumberForm::kDecimal: return "decimal";
    case NumberForm::kHexadecimal: return "hexadecimal";
    case NumberForm::kInfinity: return "infinity";
    case NumberForm::kNan: return "nan";
  }
  return "?";
}

TEST(NumberScan, Table) {
  // begin and end are offsets into the text; significand and exponent are
  // checked for the decimal and hexadecimal forms only.
  const struct {
    const char* text;
    NumberForm form;
    bool negative;
    std::size_t begin, end;
    std::uint64_t significand;
    long long exponent;
    bool truncated;
  } kCases[] = {
      // No number: positions stay at the start.
      {"", NumberForm::kNone, false, 0, 0, 0, 0, false},
      {"   ", NumberForm::kNone, false, 0, 0, 0, 0, false},
      {"-", NumberForm::kNone, false, 0, 0, 0, 0, false},
      {"+-2", NumberForm::kNone, false, 0, 0, 0, 0, false},
      {".", NumberForm::kNone, false, 0, 0, 0, 0, false},
      {".e5", NumberForm::kNone, false, 0, 0, 0, 0, false},
      {"abc", NumberForm::kNone, false, 0, 0, 0, 0, false},
      {"in", NumberForm::kNone, false, 0, 0, 0, 0, false},
      {"na", NumberForm::kNone, false, 0, 0, 0, 0, false},
      {"\xc2\xa0" "1", NumberForm::kNone, false, 0, 0, 0, 0, false},  // a no-break space is no white space
      // Decimal numbers: significand without leading zeros, exponent of its last digit.
      {"180.5", NumberForm::kDecimal, false, 0, 5, 1805, -1, false},
      {" \t\n\v\f\r-0.0082kg", NumberForm::kDecimal, true, 7, 13, 82, -4, false},
      {"+8", NumberForm::kDecimal, false, 1, 2, 8, 0, false},
      {"00012.340", NumberForm::kDecimal, false, 0, 9, 12340, -3, false},
      {"12.", NumberForm::kDecimal, false, 0, 3, 12, 0, false},
      {".5", NumberForm::kDecimal, false, 0, 2, 5, -1, false},
      {"0", NumberForm::kDecimal, false, 0, 1, 0, 0, false},
      {"-0.000", NumberForm::kDecimal, true, 1, 6, 0, 0, false},
      {"1e3", NumberForm::kDecimal, false, 0, 3, 1, 3, false},
      {"1E+3x", NumberForm::kDecimal, false, 0, 4, 1, 3, false},
      {"2.5e-3", NumberForm::kDecimal, false, 0, 6, 25, -4, false},
      {"1e", NumberForm::kDecimal, false, 0, 1, 1, 0, false},
      {"1e+", NumberForm::kDecimal, false, 0, 1, 1, 0, false},
      {"1e+-5", NumberForm::kDecimal, false, 0, 1, 1, 0, false},
      {"1,5", NumberForm::kDecimal, false, 0, 1, 1, 0, false},
      {"123456789012345678", NumberForm::kDecimal, false, 0, 18, 123456789012345678ull, 0, false},
      {"12345678.12345678", NumberForm::kDecimal, false, 0, 17, 1234567812345678ull, -8, false},
      {"1e99999999999999999999", NumberForm::kDecimal, false, 0, 22, 1, 100000000000LL, false},
      // More than 19 significant digits: the first 19, and whether a non-zero one was dropped.
      {"12345678901234567890123", NumberForm::kDecimal, false, 0, 23, 1234567890123456789ull, 4, true},
      {"1000000000000000000000", NumberForm::kDecimal, false, 0, 22, 1000000000000000000ull, 3, false},
      {"0.000123456789012345678901e5", NumberForm::kDecimal, false, 0, 28, 1234567890123456789ull, -17, true},
      // Hexadecimal: digits after "0x", exponent in bits.
      {"0x1.8p3", NumberForm::kHexadecimal, false, 2, 7, 0x18, -1, false},
      {"-0X.8", NumberForm::kHexadecimal, true, 3, 5, 8, -4, false},
      {"0x1p", NumberForm::kHexadecimal, false, 2, 3, 1, 0, false},
      {"0x1p+-5", NumberForm::kHexadecimal, false, 2, 3, 1, 0, false},
      {"0x00ff", NumberForm::kHexadecimal, false, 2, 6, 0xff, 0, false},
      {"0x123456789abcdef01", NumberForm::kHexadecimal, false, 2, 19, 0x123456789abcdef0ull, 4, true},
      // "0x" without a digit is the "0" before it.
      {"0x", NumberForm::kDecimal, false, 0, 1, 0, 0, false},
      {"0xg", NumberForm::kDecimal, false, 0, 1, 0, 0, false},
      {"0x.p1", NumberForm::kDecimal, false, 0, 1, 0, 0, false},
      // Infinity and NaN in any case; a payload only with its closing parenthesis.
      {"inf", NumberForm::kInfinity, false, 0, 3, 0, 0, false},
      {"-INFINITY", NumberForm::kInfinity, true, 1, 9, 0, 0, false},
      {"Infinit", NumberForm::kInfinity, false, 0, 3, 0, 0, false},
      {"nan", NumberForm::kNan, false, 0, 3, 0, 0, false},
      {"-NaN(abc_12)x", NumberForm::kNan, true, 1, 12, 0, 0, false},
      {"nan(abc", NumberForm::kNan, false, 0, 3, 0, 0, false},
      {"nan(a-b)", NumberForm::kNan, false, 0, 3, 0, 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    const std::string text = c.text;
    const ScannedNumber n = scan(text);
    EXPECT_STREQ(formName(n.form), formName(c.form));
    EXPECT_EQ(n.begin - text.data(), static_cast<std::ptrdiff_t>(c.begin));
    EXPECT_EQ(n.end - text.data(), static_cast<std::ptrdiff_t>(c.end));
    if (c.form == NumberForm::kNone) continue;
    EXPECT_EQ(n.negative, c.negative);
    if (c.form == NumberForm::kDecimal || c.form == NumberForm::kHexadecimal) {
      EXPECT_EQ(n.significand, c.significand);
      EXPECT_EQ(n.exponent, c.exponent);
      EXPECT_EQ(n.truncated, c.truncated);
    }
  }
}

// Texts from pieces the grammar treats specially.
std::string randomText(std::mt19937_64& rng) {
  static const char* const kPieces[] = {
      "0",   "1",   "7",  "9",    "00",  "123456789", "99999999999999999999", "+",   "-",  " ",
      "\t",  ".",   ".",  "e",    "E",   "e-",        "e+",                   "e5",  "x",  "X",
      "0x",  "0X",  "p",  "P",    "p-3", "a",         "f",                    "F",   "g",  "inf",
      "INF", "inity", "nan", "NaN", "(",  ")",         "_",                    "ab1", ",",  "\xa0"};
  constexpr std::size_t kCount = sizeof kPieces / sizeof kPieces[0];
  const int pieces = 1 + static_cast<int>(rng() % 8);
  std::string text;
  for (int i = 0; i < pieces; ++i) text += kPieces[rng() % kCount];
  return text;
}

TEST(NumberScan, EndsWhereStrtodEnds) {
#ifdef _WIN32
  // Its oracle is the C library's strtod, and the Windows runtime's reads
  // any text inside "nan(...)" ("nan(+)" whole), where C allows letters,
  // digits and '_' only.
  GTEST_SKIP() << "the Windows runtime's strtod is no oracle for nan(...)";
#endif
  // The test runs in the "C" locale, as every program starts.
  std::mt19937_64 rng(1717);
  for (int i = 0; i < 300000; ++i) {
    const std::string text = randomText(rng);
    char* strtodEnd = nullptr;
    const double value = std::strtod(text.c_str(), &strtodEnd);
    const ScannedNumber n = scan(text);
    ASSERT_EQ(n.end - text.data(), strtodEnd - text.c_str()) << "text \"" << text << "\"";
    if (n.form == NumberForm::kNone) continue;
    ASSERT_EQ(n.negative, std::signbit(value)) << "text \"" << text << "\"";
    // Small exact cases: the description gives strtod's value.
    if (n.form == NumberForm::kDecimal && !n.truncated && n.significand < (1u << 20) && n.exponent >= 0 &&
        n.exponent <= 10) {
      ASSERT_EQ(static_cast<double>(n.significand) * std::pow(10.0, static_cast<double>(n.exponent)),
                std::fabs(value))
          << "text \"" << text << "\"";
    }
  }
}

}  // namespace
