#include "framework/real_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "common/decimal_tables.h"

namespace CorvantSpace::internal {

namespace {

using internal::decimalDigitCount;
using internal::kExactPowersOfTen;
using internal::kLargestExactPowerOfTen;
using internal::writeDigitsBefore;

// Digit strings below 2^50: the double next to a value n / 10^k is then less
// than a quarter of 10^-k away, so at most one k-decimal text reads back to
// it, and that text is the one the shortest-digits rule picks.
constexpr double kDigitLimit = 1125899906842624.0;  // 2^50

// The decimals tried one by one before the general test.
constexpr int kQuickDecimals = 5;

// value == sign * digits * 10^exponent, digits without trailing zeros:
// the form std::to_chars picks, fixed unless scientific is shorter.
char* format(char* out, bool negative, std::uint64_t digits, int exponent) {
  const int count = decimalDigitCount(digits);
  const int sciExponent = exponent + count - 1;
  const int sciExponentAbs = sciExponent < 0 ? -sciExponent : sciExponent;
  const int sciLength = count + (count > 1 ? 1 : 0) + 2 + (sciExponentAbs >= 100 ? 3 : 2);
  const int integerDigits = count + exponent;  // digits before the point in fixed form
  int fixedLength;
  if (exponent >= 0) {
    fixedLength = integerDigits;
  } else if (integerDigits > 0) {
    fixedLength = count + 1;
  } else {
    fixedLength = 2 - exponent;
  }

  if (negative) *out++ = '-';
  if (fixedLength <= sciLength) {
    if (exponent >= 0) {
      writeDigitsBefore(out + count, digits, count);
      std::memset(out + count, '0', static_cast<std::size_t>(exponent));
    } else if (integerDigits > 0) {
      // One pass over the digits from the last: the fraction's, the point,
      // then what is left of them, the integer's.
      const std::uint64_t integer = writeDigitsBefore(out + count + 1, digits, -exponent);
      out[integerDigits] = '.';
      writeDigitsBefore(out + integerDigits, integer, integerDigits);
    } else {
      out[0] = '0';
      out[1] = '.';
      std::memset(out + 2, '0', static_cast<std::size_t>(-integerDigits));
      writeDigitsBefore(out + fixedLength, digits, count);
    }
    return out + fixedLength;
  }
  if (count > 1) {
    // As above: the digits after the point, then the first one.
    const std::uint64_t first = writeDigitsBefore(out + count + 1, digits, count - 1);
    out[1] = '.';
    out[0] = static_cast<char>('0' + first);
    out += count + 1;
  } else {
    *out++ = static_cast<char>('0' + digits);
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
  if (value == 0) {
    // As std::to_chars writes a zero: "0", "-0".
    char* out = first;
    if (std::signbit(value)) *out++ = '-';
    *out++ = '0';
    return out;
  }
  if (char* end = writeShortRealText(first, value)) return end;
  return std::to_chars(first, first + kRealTextCapacity, value).ptr;
}

void assignRealText(std::string& text, double value) {
  char buffer[kRealTextCapacity];
  assignSlotText(text, buffer, static_cast<std::size_t>(writeRealText(buffer, value) - buffer));
}

bool readRealText(const char* first, const char* last, double& value) {
  // [-]digits[.digits], 15 digits at most: the digits n are below 10^15 and
  // so an exact double, as is 10^k, and the quotient n / 10^k, rounded
  // once, is the double nearest the text, which std::from_chars reads.
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  std::uint64_t digits = 0;
  int count = 0;
  int decimals = -1;  // -1: no point yet
  for (; p != last; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit < 10) {
      digits = digits * 10 + digit;
      ++count;
      if (decimals >= 0) ++decimals;
    } else if (*p == '.' && decimals < 0 && count > 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  if (p == last && count > 0 && count <= 15 && decimals != 0) {
    const double magnitude =
        decimals > 0 ? static_cast<double>(digits) / kExactPowersOfTen[decimals] : static_cast<double>(digits);
    value = negative ? -magnitude : magnitude;
    return true;
  }
  double read = 0;
  const auto [end, ec] = std::from_chars(first, last, read);
  if (ec != std::errc() || end != last) return false;
  value = read;
  return true;
}

char* writeShortRealText(char* first, double value) {
  if (value != 0 && std::isfinite(value)) {
    const bool negative = std::signbit(value);
    const double magnitude = negative ? -value : value;
    // The most decimals k for which magnitude * 10^k stays below 2^50. A
    // text with fewer decimals that reads back to the value is, with zeros
    // appended, also a text with k decimals, and there is at most one of
    // those: so one test at k tells whether any short text exists, and its
    // digits without the trailing zeros are the shortest digits.
    // Few decimals first, as most engineering values have: the first k
    // whose k-decimal text reads back holds the shortest digits, since a
    // text with fewer decimals would have read back at a smaller k (each
    // test below is exact for digits below 2^50, see further down). Its
    // digits then end in a nonzero digit, unless k is 0.
    for (int k = 0; k <= kQuickDecimals; ++k) {
      const double scaled = magnitude * kExactPowersOfTen[k];
      if (scaled >= kDigitLimit) break;
      const std::int64_t n = static_cast<std::int64_t>(scaled + 0.5);
      if (n != 0 && static_cast<double>(n) / kExactPowersOfTen[k] == magnitude) {
        std::uint64_t digits = static_cast<std::uint64_t>(n);
        int exponent = -k;
        if (k == 0) {
          while (digits % 10 == 0) {
            digits /= 10;
            ++exponent;
          }
        }
        return format(first, negative, digits, exponent);
      }
    }
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binaryExponent = static_cast<int>(bits >> 52) - 1023;  // -1023 for subnormals
    int k = static_cast<int>((49 - binaryExponent) * 0.30103);
    if (k > kLargestExactPowerOfTen) k = kLargestExactPowerOfTen;
    // Magnitudes of 2^53 and more have no decimals to test; the scan below
    // must not index kPow10 below 0.
    if (k < -1) k = -1;
    while (k >= 0 && magnitude * kExactPowersOfTen[k] >= kDigitLimit) --k;
    while (k < kLargestExactPowerOfTen && magnitude * kExactPowersOfTen[k + 1] < kDigitLimit) ++k;
    if (k >= 0) {
      // A text n / 10^k reads back to the value exactly when the correctly
      // rounded quotient of the exact doubles n and 10^k equals it; such an
      // n lies within a quarter of the product computed here.
      const double scaled = magnitude * kExactPowersOfTen[k];
      const std::int64_t n = static_cast<std::int64_t>(scaled + 0.5);
      if (n != 0 && static_cast<double>(n) / kExactPowersOfTen[k] == magnitude) {
        std::uint64_t digits = static_cast<std::uint64_t>(n);
        int exponent = -k;
        // Trailing zeros off, in steps of 8, 4, 2 and 1 digits (constant
        // divisors, which compile to multiplications).
        while (digits % 100000000 == 0) {
          digits /= 100000000;
          exponent += 8;
        }
        if (digits % 10000 == 0) {
          digits /= 10000;
          exponent += 4;
        }
        if (digits % 100 == 0) {
          digits /= 100;
          exponent += 2;
        }
        if (digits % 10 == 0) {
          digits /= 10;
          exponent += 1;
        }
        return format(first, negative, digits, exponent);
      }
    }
  }
  return nullptr;
}

}  // namespace CorvantSpace::internal
