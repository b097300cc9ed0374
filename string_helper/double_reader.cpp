// stringTodouble: strtod's value of the number that number_scan.h finds.
//
// A decimal significand of up to 19 digits is converted exactly here: by one
// correctly rounded multiplication or division when the significand and the
// power of ten are both exact doubles (every engineering value such as 180.5
// or 0.82), otherwise from a 128-bit approximation of the power of five (the
// Eisel-Lemire method, ties to even, subnormals, overflow to infinity).
// Longer significands, hexadecimal numbers and the rare products that 128
// bits cannot decide go to std::from_chars (locale-free), handed exactly the
// characters the grammar took; when it finds the value out of range, the
// scanned exponent decides between infinity and zero.

#include "string_helper/double_reader.h"

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "common/decimal_tables.h"
#include "string_helper/StringHelper.h"
#include "string_helper/number_scan.h"
#include "string_helper/powers_of_five.h"
#include "string_helper/wide_arithmetic.h"

namespace CorvantSpace {
namespace internal {
namespace {

// Whether double arithmetic rounds each operation to binary64 (no wider
// intermediate precision, as with the x87 unit), which the one-operation path
// needs.
constexpr bool kExactDoubleArithmetic = FLT_EVAL_METHOD == 0;

// w * 10^q (w != 0) rounded to nearest, ties to even, as the bits of a
// binary64 magnitude; false when the 128-bit product cannot decide.
CORVANT_NUMBER_INLINE bool eiselLemire(std::uint64_t w, long long q, std::uint64_t& bits) {
  if (q < kSmallestPowerOfFive) {  // below 2^-1076: zero
    bits = 0;
    return true;
  }
  if (q > 308) {  // at least 10^309: infinity
    bits = std::uint64_t{0x7FF} << 52;
    return true;
  }
  const int lz = leadingZeros(w);
  w <<= lz;
  const std::uint64_t* entry = kPowersOfFive + 2 * (q - kSmallestPowerOfFive);
  U128 product = multiply(w, entry[0]);
  // 55 bits are needed (52 stored, the implicit one, a rounding bit and one
  // for the position of the top bit); when the bits below them are all ones
  // the low half of the power can still carry into them.
  constexpr std::uint64_t kPrecisionMask = ~std::uint64_t{0} >> 55;
  if ((product.high & kPrecisionMask) == kPrecisionMask) {
    const U128 second = multiply(w, entry[1]);
    product.low += second.high;
    if (second.high > product.low) ++product.high;
    if (product.low == ~std::uint64_t{0} && (q < -27 || q > 55)) return false;
  }
  const int upperBit = static_cast<int>(product.high >> 63);
  std::uint64_t mantissa = product.high >> (upperBit + 9);
  // floor(q * log2(10)) + 63 + upperBit - lz, biased by 1023.
  int power2 = static_cast<int>((((152170 + 65536) * q) >> 16) + 63 + upperBit - lz + 1023);
  if (power2 <= 0) {  // subnormal, or zero
    if (-power2 + 1 >= 64) {
      bits = 0;
      return true;
    }
    mantissa >>= -power2 + 1;
    mantissa += mantissa & 1;
    mantissa >>= 1;
    // Rounding may carry into the smallest normal exponent.
    power2 = mantissa < (std::uint64_t{1} << 52) ? 0 : 1;
    bits = (mantissa & ((std::uint64_t{1} << 52) - 1)) | (static_cast<std::uint64_t>(power2) << 52);
    return true;
  }
  // Exactly half-way between two doubles: round to even, not up. Only powers
  // of ten from 10^-4 to 10^23 can give an exact half.
  if (product.low <= 1 && q >= -4 && q <= 23 && (mantissa & 3) == 1 &&
      (mantissa << (upperBit + 9)) == product.high) {
    mantissa &= ~std::uint64_t{1};
  }
  mantissa += mantissa & 1;
  mantissa >>= 1;
  if (mantissa >= (std::uint64_t{2} << 52)) {
    mantissa = std::uint64_t{1} << 52;
    ++power2;
  }
  mantissa &= ~(std::uint64_t{1} << 52);
  if (power2 >= 0x7FF) {
    bits = std::uint64_t{0x7FF} << 52;
    return true;
  }
  bits = mantissa | (static_cast<std::uint64_t>(power2) << 52);
  return true;
}

// The number of binary or decimal digits of v != 0.
int digitCount(std::uint64_t v, bool binary) {
  return binary ? 64 - leadingZeros(v) : decimalDigitCount(v);
}

// The standard library's exact reader on the number's own characters. When
// it finds the value out of range (and leaves it alone), the value is at
// least 1 exactly when its first significant digit stands at or above the
// units: then it overflowed to infinity, otherwise it underflowed to zero.
// Out of line, and handed the fields rather than the description, so that
// the fast paths keep the description in registers.
CORVANT_NUMBER_NOINLINE double exactMagnitude(const char* begin, const char* end, std::uint64_t significand,
                                              long long exponent, std::chars_format format) {
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(begin, end, value, format);
  if (result.ec == std::errc::result_out_of_range) {
    const bool hex = format == std::chars_format::hex;
    const bool atLeastOne = significand != 0 && digitCount(significand, hex) + exponent >= 1;
    return atLeastOne ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}

CORVANT_NUMBER_INLINE double decimalMagnitude(const ScannedNumber& n) {
  const std::uint64_t w = n.significand;
  const long long q = n.exponent;
  if (!n.truncated) {
    if (kExactDoubleArithmetic && q >= -kLargestExactPowerOfTen && q <= kLargestExactPowerOfTen &&
        w <= (std::uint64_t{1} << 53)) {
      // Both operands exact: one correctly rounded operation (zero included).
      const double significand = static_cast<double>(w);
      return q < 0 ? significand / kExactPowersOfTen[-q] : significand * kExactPowersOfTen[q];
    }
    if (w == 0) return 0.0;
    std::uint64_t bits;
    if (eiselLemire(w, q, bits)) return fromBits(bits);
  }
  return exactMagnitude(n.begin, n.end, n.significand, n.exponent, std::chars_format::general);
}

CORVANT_NUMBER_INLINE double parseDouble(const char* first, const char* last) {
  const ScannedNumber n = scanNumber(first, last);
  double magnitude;
  switch (n.form) {
    case NumberForm::kDecimal:
      magnitude = decimalMagnitude(n);
      break;
    case NumberForm::kHexadecimal:
      magnitude = exactMagnitude(n.begin, n.end, n.significand, n.exponent, std::chars_format::hex);
      break;
    case NumberForm::kInfinity:
      magnitude = std::numeric_limits<double>::infinity();
      break;
    case NumberForm::kNan:
      // Whatever payload the parentheses held, a NaN is the quiet one.
      magnitude = std::numeric_limits<double>::quiet_NaN();
      break;
    case NumberForm::kNone:
    default:
      return 0.0;  // strtod's "no conversion": positive zero
  }
  return n.negative ? -magnitude : magnitude;
}

}  // namespace

double readDouble(const char* first, const char* last) { return parseDouble(first, last); }

}  // namespace internal

double StringHelper::stringTodouble(std::string text) {
  return internal::parseDouble(text.data(), text.data() + text.size());
}

}  // namespace CorvantSpace
