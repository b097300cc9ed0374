#include "framework/sqlite/RealText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace CorvantSpace {

namespace {

// The powers of ten that a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxDecimals = 22;
// Digit strings below 2^50: the double next to a value n / 10^k is then less
// than a quarter of 10^-k away, so at most one k-decimal text reads back to
// it, and that text is the one the shortest-digits rule picks.
constexpr double kDigitLimit = 1125899906842624.0;  // 2^50

int digitCount(std::uint64_t n) {
  int count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// value == sign * digits * 10^exponent, digits without trailing zeros:
// the form std::to_chars picks, fixed unless scientific is shorter.
char* format(char* out, bool negative, std::uint64_t digits, int exponent) {
  char text[20];
  const int count = digitCount(digits);
  for (int i = count - 1; i >= 0; --i) {
    text[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  const int sciExponent = exponent + count - 1;
  const int sciExponentAbs = sciExponent < 0 ? -sciExponent : sciExponent;
  const int sciLength = count + (count > 1 ? 1 : 0) + 2 + (sciExponentAbs >= 100 ? 3 : 2);
  int fixedLength;
  if (exponent >= 0) {
    fixedLength = count + exponent;
  } else if (count + exponent > 0) {
    fixedLength = count + 1;
  } else {
    fixedLength = 2 - exponent;
  }

  if (negative) *out++ = '-';
  if (fixedLength <= sciLength) {
    if (exponent >= 0) {
      for (int i = 0; i < count; ++i) *out++ = text[i];
      for (int i = 0; i < exponent; ++i) *out++ = '0';
    } else if (count + exponent > 0) {
      const int integerDigits = count + exponent;
      for (int i = 0; i < integerDigits; ++i) *out++ = text[i];
      *out++ = '.';
      for (int i = integerDigits; i < count; ++i) *out++ = text[i];
    } else {
      *out++ = '0';
      *out++ = '.';
      for (int i = 0; i < -exponent - count; ++i) *out++ = '0';
      for (int i = 0; i < count; ++i) *out++ = text[i];
    }
    return out;
  }
  *out++ = text[0];
  if (count > 1) {
    *out++ = '.';
    for (int i = 1; i < count; ++i) *out++ = text[i];
  }
  *out++ = 'e';
  *out++ = sciExponent < 0 ? '-' : '+';
  if (sciExponentAbs >= 100) *out++ = static_cast<char>('0' + sciExponentAbs / 100);
  *out++ = static_cast<char>('0' + sciExponentAbs / 10 % 10);
  *out++ = static_cast<char>('0' + sciExponentAbs % 10);
  return out;
}

}  // namespace

char* writeRealText(char* first, double value) {
  if (value != 0 && std::isfinite(value)) {
    const bool negative = std::signbit(value);
    const double magnitude = negative ? -value : value;
    // The most decimals k for which magnitude * 10^k stays below 2^50. A
    // text with fewer decimals that reads back to the value is, with zeros
    // appended, also a text with k decimals, and there is at most one of
    // those: so one test at k tells whether any short text exists, and its
    // digits without the trailing zeros are the shortest digits.
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binaryExponent = static_cast<int>(bits >> 52) - 1023;  // -1023 for subnormals
    int k = static_cast<int>((49 - binaryExponent) * 0.30103);
    if (k > kMaxDecimals) k = kMaxDecimals;
    // Magnitudes of 2^53 and more have no decimals to test; the scan below
    // must not index kPow10 below 0.
    if (k < -1) k = -1;
    while (k >= 0 && magnitude * kPow10[k] >= kDigitLimit) --k;
    while (k < kMaxDecimals && magnitude * kPow10[k + 1] < kDigitLimit) ++k;
    if (k >= 0) {
      // A text n / 10^k reads back to the value exactly when the correctly
      // rounded quotient of the exact doubles n and 10^k equals it; such an
      // n lies within a quarter of the product computed here.
      const double scaled = magnitude * kPow10[k];
      const std::int64_t n = static_cast<std::int64_t>(scaled + 0.5);
      if (n != 0 && static_cast<double>(n) / kPow10[k] == magnitude) {
        std::uint64_t digits = static_cast<std::uint64_t>(n);
        int exponent = -k;
        while (digits % 10000 == 0) {
          digits /= 10000;
          exponent += 4;
        }
        while (digits % 10 == 0) {
          digits /= 10;
          ++exponent;
        }
        return format(first, negative, digits, exponent);
      }
    }
  }
  return std::to_chars(first, first + kRealTextCapacity, value).ptr;
}

}  // namespace CorvantSpace
