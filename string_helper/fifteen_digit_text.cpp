// doubleTostring: "%.15g" in the "C" locale.
//
// The value is scaled by a power of ten into [10^14, 10^15) with a 128-bit
// approximation of that power (powers_of_five.h); the error of the product is
// far below one part in 2^64 of the last digit, so the rounding to 15 digits
// is decided from the fraction bits unless they lie within two units of one
// half. Then, and only then, the exact formatter of the standard library
// (std::to_chars with a precision, which is "%.*g" and locale-free) decides.
// The %g layout follows: fixed notation for decimal exponents -4 to 14,
// otherwise d.dddde+XX, trailing zeros removed.

#include "string_helper/fifteen_digit_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/decimal_tables.h"
#include "string_helper/StringHelper.h"
#include "string_helper/powers_of_five.h"
#include "string_helper/wide_arithmetic.h"

namespace CorvantSpace {
namespace internal {
namespace {

// Exactly 15 digits of n (10^14 <= n < 10^15) at out[0..15).
inline void writeFifteenDigits(std::uint64_t n, char* out) {
  const auto high = static_cast<std::uint32_t>(n / 100000000u);  // 7 digits
  const auto low = static_cast<std::uint32_t>(n % 100000000u);   // 8 digits
  out[0] = static_cast<char>('0' + high / 1000000u);
  const std::uint32_t h = high % 1000000u;
  writeDigitPair(out + 1, h / 10000u);
  writeDigitPair(out + 3, (h / 100u) % 100u);
  writeDigitPair(out + 5, h % 100u);
  writeDigitPair(out + 7, low / 1000000u);
  writeDigitPair(out + 9, (low / 10000u) % 100u);
  writeDigitPair(out + 11, (low / 100u) % 100u);
  writeDigitPair(out + 13, low % 100u);
}

constexpr std::uint64_t kTenPow14 = 100000000000000ull;
constexpr std::uint64_t kTenPow15 = 1000000000000000ull;

// m * 2^q * 10^p, with m normalised (bit 63 set), as an integer part and the
// top 64 bits of its fraction, both truncated. False when the result does
// not have the expected magnitude (it then is not used).
inline bool scaleByPowerOfTen(std::uint64_t m, int q, int p, std::uint64_t& integer,
                              std::uint64_t& fraction) {
  const std::uint64_t* entry = kPowersOfFive + 2 * (p - kSmallestPowerOfFive);
  const U128 low = multiply(m, entry[1]);
  const U128 high = multiply(m, entry[0]);
  const std::uint64_t w1 = high.low + low.high;
  const std::uint64_t w2 = high.high + (w1 < high.low ? 1 : 0);
  // m * T * 2^(q + p + floorLog2Pow5(p) - 127) with the 192-bit m * T =
  // w2:w1:w0; the point lies `shift` bits below the top of w1.
  const int shift = -(q + p + floorLog2Pow5(p) - 127) - 128;
  if (shift < 1 || shift > 63) return false;
  integer = w2 >> shift;
  fraction = (w2 << (64 - shift)) | (w1 >> shift);
  return true;
}

// "%.15g" of a finite, non-zero magnitude 2^q * m (m normalised) into out;
// nullptr when the fast path cannot decide the rounding.
CORVANT_NUMBER_INLINE char* formatFifteenDigits(std::uint64_t m, int q, char* out) {
  int exponent = floorLog10Pow2(q + 63);  // the decimal exponent, or one less
  std::uint64_t n;
  std::uint64_t fraction;
  if (!scaleByPowerOfTen(m, q, 14 - exponent, n, fraction)) return nullptr;
  if (n >= kTenPow15) {
    ++exponent;
    if (!scaleByPowerOfTen(m, q, 14 - exponent, n, fraction)) return nullptr;
  }
  if (n < kTenPow14 || n >= kTenPow15) return nullptr;
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  if (fraction > kHalf) {
    ++n;
  } else if (fraction >= kHalf - 1) {
    return nullptr;  // too close to a tie to tell from these bits
  }
  if (n == kTenPow15) {
    n = kTenPow14;
    ++exponent;
  }

  char digits[16];
  writeFifteenDigits(n, digits);
  int length = 15;
  while (digits[length - 1] == '0') --length;

  if (exponent >= -4 && exponent <= 14) {
    if (exponent >= 0) {
      const int integerDigits = exponent + 1;
      std::memcpy(out, digits, 15);
      if (length <= integerDigits) return out + integerDigits;
      out += integerDigits;
      *out = '.';
      std::memcpy(out + 1, digits + integerDigits, 15 - static_cast<std::size_t>(integerDigits));
      return out + 1 + (length - integerDigits);
    }
    std::memcpy(out, "0.0000", 6);
    out += 1 - exponent;  // "0." and -exponent - 1 zeros
    std::memcpy(out, digits, 15);
    return out + length;
  }
  *out = digits[0];
  if (length > 1) {
    out[1] = '.';
    std::memcpy(out + 2, digits + 1, 14);
    out += length + 1;
  } else {
    out += 1;
  }
  *out++ = 'e';
  unsigned magnitude;
  if (exponent < 0) {
    *out++ = '-';
    magnitude = static_cast<unsigned>(-exponent);
  } else {
    *out++ = '+';
    magnitude = static_cast<unsigned>(exponent);
  }
  if (magnitude >= 100) {
    *out++ = static_cast<char>('0' + magnitude / 100);
    magnitude %= 100;
  }
  writeDigitPair(out, magnitude);
  return out + 2;
}

// Whether double arithmetic rounds each operation to binary64, which the
// exactness test below needs.
constexpr bool kExactDoubleArithmetic = FLT_EVAL_METHOD == 0;
// The decimals tried by the short path: engineering values have few.
constexpr int kShortDecimals = 6;

// "%.15g" of a magnitude in [1e-4, 1e15) that is the nearest double to a
// decimal n / 10^k with k <= kShortDecimals and n < 10^15 (180.5, 0.82,
// 57000): that decimal has at most 15 significant digits, so it is the
// 15-digit rounding, and %g writes it in fixed notation without trailing
// zeros. nullptr when the magnitude is no such decimal.
CORVANT_NUMBER_INLINE char* formatShortDecimal(double magnitude, char* out) {
  for (int k = 0; k <= kShortDecimals; ++k) {
    const double scaled = magnitude * kExactPowersOfTen[k];
    if (scaled >= 1e15) return nullptr;
    const auto n = static_cast<std::uint64_t>(scaled + 0.5);
    // n and 10^k are exact doubles, so the quotient is correctly rounded:
    // equal to the magnitude exactly when the magnitude is the double
    // nearest to n / 10^k. The smallest such k leaves no trailing zero.
    if (static_cast<double>(n) / kExactPowersOfTen[k] != magnitude) continue;
    const std::uint64_t integer = n / kPowersOfTen[k];
    char digits[24];
    const int integerLength = decimalDigitCount(integer);
    writeDigitsBefore(digits + integerLength, integer, integerLength);
    std::memcpy(out, digits, static_cast<std::size_t>(integerLength));
    out += integerLength;
    if (k == 0) return out;
    *out = '.';
    writeDigitsBefore(out + 1 + k, n - integer * kPowersOfTen[k], k);
    return out + 1 + k;
  }
  return nullptr;
}

// writeFifteenDigitText's work (fifteen_digit_text.h), inlined into the member.
CORVANT_NUMBER_INLINE char* formatDouble(double value, char* buffer) {
  const std::uint64_t bits = bitsOf(value);
  const std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  char* out = buffer;
  if (bits >> 63) *out++ = '-';
  if (biased == 0x7FF) {
    std::memcpy(out, significand == 0 ? "inf" : "nan", 3);
    return out + 3;
  }
  std::uint64_t m;
  int q;
  if (biased == 0) {
    if (significand == 0) {
      *out = '0';
      return out + 1;
    }
    m = significand;
    q = -1074;
  } else {
    m = significand | (std::uint64_t{1} << 52);
    q = biased - 1075;
  }
  if (kExactDoubleArithmetic) {
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-4 && magnitude < 1e15) {
      if (char* end = formatShortDecimal(magnitude, out)) return end;
    }
  }
  const int lz = leadingZeros(m);
  if (char* end = formatFifteenDigits(m << lz, q - lz, out)) return end;
  // Exact formatting for the values whose 16th digit and beyond lie within a
  // hair of a half: std::to_chars with a precision is "%.*g" in the "C" locale.
  return std::to_chars(buffer, buffer + kFifteenDigitTextCapacity, value, std::chars_format::general, 15).ptr;
}

}  // namespace

char* writeFifteenDigitText(double value, char* buffer) { return formatDouble(value, buffer); }

}  // namespace internal

std::string StringHelper::doubleTostring(double value) {
  char buffer[internal::kFifteenDigitTextCapacity];
  return std::string(buffer, internal::writeFifteenDigitText(value, buffer));
}

}  // namespace CorvantSpace
