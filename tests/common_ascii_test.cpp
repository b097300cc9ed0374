// common/ascii.h against the C library in the "C" locale, for every byte.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>

#include "common/ascii.h"

namespace {

using CorvantSpace::internal::asciiEqualIgnoringCase;
using CorvantSpace::internal::asciiLowerInPlace;
using CorvantSpace::internal::asciiToLower;
using CorvantSpace::internal::asciiToUpper;
using CorvantSpace::internal::asciiUpperInPlace;

TEST(CommonAsciiTest, EveryByteAsTheCLocale) {
  // std::tolower and std::toupper follow the process's current locale; in "C" they change the
  // letters A-Z and a-z alone.
  std::setlocale(LC_ALL, "C");
  std::string all;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // The library gets the int b, since a negative char is outside its domain; the cast back makes
    // 0xC1 compare as 193, not -63, where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(asciiToLower(c)), std::tolower(b)) << b;
    EXPECT_EQ(static_cast<unsigned char>(asciiToUpper(c)), std::toupper(b)) << b;
    all.push_back(c);
  }
  // Byte b sits at index b, zero byte first, so a conversion that stopped at a zero would leave
  // 'A' at index 65 unchanged and fail below.
  std::string lower = all;
  std::string upper = all;
  asciiLowerInPlace(lower);
  asciiUpperInPlace(upper);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(static_cast<unsigned char>(lower[b]), std::tolower(b)) << b;
    EXPECT_EQ(static_cast<unsigned char>(upper[b]), std::toupper(b)) << b;
  }
  std::string empty;
  asciiLowerInPlace(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(CommonAsciiTest, EqualIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // "CLPP_" is a bare prefix, so length must count; '@' and '[' are the neighbours just outside
  // A-Z.
  const Case cases[] = {
      {"", "", true},
      {"CLPP_1", "clpp_1", true},
      {"CLPP_1", "CLPP_1", true},
      {"CLPP_1", "CLPP_", false},
      {"CLPP_1", "CLPQ_1", false},
      {"@", "`", false},          // 0x40 and 0x60 differ by the case bit but are not letters
      {"[", "{", false},
      {"\xC1", "\xE1", false},    // nor are bytes above 0x7F
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asciiEqualIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
}

}  // namespace
