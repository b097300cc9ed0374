// Decimal digit and power-of-ten tables, and the digit writers built on
// them, for the number writers and readers of both libraries. Header-only;
// the tables are constexpr and take no initialisation.
#ifndef CORVANT_COMMON_DECIMAL_TABLES_H
#define CORVANT_COMMON_DECIMAL_TABLES_H

#include <cstdint>
#include <cstring>

namespace CorvantSpace {
namespace internal {

// "00" "01" ... "99": the two digits of v at kDigitPairs + 2 * v.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two decimal digits of v (< 100) at out[0..2).
inline void writeDigitPair(char* out, unsigned v) { std::memcpy(out, kDigitPairs + 2 * v, 2); }

// 10^0 ... 10^19, every power of ten that a 64-bit unsigned integer holds.
inline constexpr std::uint64_t kPowersOfTen[] = {1ull,
                                                 10ull,
                                                 100ull,
                                                 1000ull,
                                                 10000ull,
                                                 100000ull,
                                                 1000000ull,
                                                 10000000ull,
                                                 100000000ull,
                                                 1000000000ull,
                                                 10000000000ull,
                                                 100000000000ull,
                                                 1000000000000ull,
                                                 10000000000000ull,
                                                 100000000000000ull,
                                                 1000000000000000ull,
                                                 10000000000000000ull,
                                                 100000000000000000ull,
                                                 1000000000000000000ull,
                                                 10000000000000000000ull};

// 1e0 ... 1e22, every power of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int kLargestExactPowerOfTen = 22;

// The number of decimal digits of v (1 for 0).
inline int decimalDigitCount(std::uint64_t v) {
  int count = 1;
  while (count < 20 && v >= kPowersOfTen[count]) ++count;
  return count;
}

// Writes the last `count` decimal digits of v so that they end just before
// `end`, two at a time; returns v without them.
inline std::uint64_t writeDigitsBefore(char* end, std::uint64_t v, int count) {
  while (count >= 2) {
    end -= 2;
    writeDigitPair(end, static_cast<unsigned>(v % 100));
    v /= 100;
    count -= 2;
  }
  if (count) {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return v;
}

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_COMMON_DECIMAL_TABLES_H
