// Number and text conversion: int2String, long2String, doubleTostring,
// string2int, string2long, stringTodouble.
//
// Nothing here consults the C or C++ locale: formatting and parsing are our
// own code, with std::to_chars / std::from_chars (which are locale-free too)
// for the rare inputs that the fast paths cannot decide. So a host that
// switched to a locale with a decimal comma still gets "0.5" and reads "0.5"
// as 0.5. Results are built in a stack buffer and become a std::string once.
//
// doubleTostring writes what "%.15g" writes in the "C" locale. The value is
// scaled by a power of ten into [10^14, 10^15) with a 128-bit approximation
// of that power (powers_of_five.h); the error of the product is far below
// one part in 2^64 of the last digit, so the rounding to 15 digits is decided
// from the fraction bits unless they lie within two units of one half. Then,
// and only then, the exact formatter of the standard library decides.
//
// stringTodouble reads strtod's grammar. A decimal significand of up to 19
// digits is converted exactly: by one correctly rounded multiplication or
// division when significand and power of ten are both exact doubles, and
// otherwise with the 128-bit power of five (the Eisel-Lemire method). More
// digits, hexadecimal significands, "inf" and "nan", and the rare products
// that the 128 bits cannot decide go to std::from_chars.

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

#include "string_helper/StringHelper.h"
#include "string_helper/powers_of_five.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

// The parsers are small; inlined into each member they save a call.
#if defined(__GNUC__) || defined(__clang__)
#define CORVANT_NUMBER_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define CORVANT_NUMBER_INLINE __forceinline
#else
#define CORVANT_NUMBER_INLINE inline
#endif

namespace CorvantSpace {
namespace {

using number_text::kPowersOfFive;
using number_text::kSmallestPowerOfFive;

// ---- Small arithmetic helpers ----------------------------------------------

struct U128 {
  std::uint64_t high;
  std::uint64_t low;
};

inline U128 multiply(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#elif defined(_MSC_VER) && defined(_M_X64)
  std::uint64_t high;
  const std::uint64_t low = _umul128(a, b, &high);
  return {high, low};
#else
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t ll = aLow * bLow, lh = aLow * bHigh, hl = aHigh * bLow, hh = aHigh * bHigh;
  const std::uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xFFFFFFFFu)};
#endif
}

inline int leadingZeros(std::uint64_t v) {  // v != 0
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_clzll(v);
#else
  int n = 0;
  while ((v & (std::uint64_t{1} << 63)) == 0) {
    v <<= 1;
    ++n;
  }
  return n;
#endif
}

// floor(q * log2(5)), exact for |q| <= 1000.
inline int floorLog2Pow5(int q) { return (q * 1217359) >> 19; }
// floor(e * log10(2)), exact for |e| <= 1650.
inline int floorLog10Pow2(int e) { return (e * 78913) >> 18; }

inline std::uint64_t bitsOf(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

inline double fromBits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// ---- Character classes of the "C" locale -------------------------------------

// The white space of atoi and strtod: " \t\n\v\f\r".
inline bool isCSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool isDigit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10u; }

inline int hexValue(unsigned char c) {
  if (isDigit(c)) return c - '0';
  const unsigned lower = c | 0x20u;
  if (lower >= 'a' && lower <= 'f') return static_cast<int>(lower - 'a' + 10);
  return -1;
}

inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// ---- Decimal digits ------------------------------------------------------------

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void writePair(char* out, unsigned v) { std::memcpy(out, kDigitPairs + 2 * v, 2); }

constexpr std::uint64_t kPowersOfTen[] = {1ull,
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

// Number of decimal digits of v, without a loop: from the bit length.
inline int decimalLength(std::uint64_t v) {
  const int guess = ((64 - leadingZeros(v | 1)) * 1233) >> 12;  // floor(bits * log10(2))
  return guess + 1 - ((v | 1) < kPowersOfTen[guess] ? 1 : 0);
}

// Exactly eight digits of v (< 10^8) at out[0..8).
inline void writeEightDigits(std::uint32_t v, char* out) {
  const std::uint32_t high = v / 10000u;
  const std::uint32_t low = v % 10000u;
  writePair(out, high / 100u);
  writePair(out + 2, high % 100u);
  writePair(out + 4, low / 100u);
  writePair(out + 6, low % 100u);
}

// The decimal digits of v, ending just before `end`; returns where they
// begin. Always writes the 20 bytes before `end` (leading zeros beyond the
// digits), so that the work does not depend on the length.
inline char* writeDecimal(std::uint64_t v, char* end) {
  if (v <= 0xFFFFFFFFu) {
    const auto v32 = static_cast<std::uint32_t>(v);
    writePair(end - 10, v32 / 100000000u);
    writeEightDigits(v32 % 100000000u, end - 8);
  } else {
    const std::uint64_t high = v / 100000000u;  // at most 12 digits
    writeEightDigits(static_cast<std::uint32_t>(v % 100000000u), end - 8);
    writeEightDigits(static_cast<std::uint32_t>(high % 100000000u), end - 16);
    const auto top = static_cast<std::uint32_t>(high / 100000000u);  // at most 1844
    writePair(end - 20, top / 100u);
    writePair(end - 18, top % 100u);
  }
  return end - decimalLength(v);
}

template <typename Signed>
std::string integerText(Signed value) {
  using Unsigned = typename std::make_unsigned<Signed>::type;
  static_assert(sizeof(Unsigned) <= 8, "at most 64 bits");
  char buffer[24];
  char* const end = buffer + sizeof buffer;
  Unsigned magnitude = static_cast<Unsigned>(value);
  if (value < 0) magnitude = static_cast<Unsigned>(Unsigned{0} - magnitude);
  char* begin = writeDecimal(magnitude, end);
  if (value < 0) *--begin = '-';
  return std::string(begin, end);
}

// Exactly 15 digits of n (10^14 <= n < 10^15) at out[0..15).
inline void writeFifteenDigits(std::uint64_t n, char* out) {
  const auto high = static_cast<std::uint32_t>(n / 100000000u);  // 7 digits
  const auto low = static_cast<std::uint32_t>(n % 100000000u);   // 8 digits
  out[0] = static_cast<char>('0' + high / 1000000u);
  const std::uint32_t h = high % 1000000u;
  writePair(out + 1, h / 10000u);
  writePair(out + 3, (h / 100u) % 100u);
  writePair(out + 5, h % 100u);
  writePair(out + 7, low / 1000000u);
  writePair(out + 9, (low / 10000u) % 100u);
  writePair(out + 11, (low / 100u) % 100u);
  writePair(out + 13, low % 100u);
}

// ---- doubleTostring ----------------------------------------------------------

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
  writePair(out, magnitude);
  return out + 2;
}

// "%.15g" in the "C" locale; returns the end of the text. `buffer` holds at
// least 48 bytes. A NaN is "nan", or "-nan" when its sign bit is set, as the
// GNU C library prints it.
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
  const int lz = leadingZeros(m);
  if (char* end = formatFifteenDigits(m << lz, q - lz, out)) return end;
  // Exact formatting for the values whose 16th digit and beyond lie within a
  // hair of a half: std::to_chars with a precision is "%.*g" in the "C" locale.
  return std::to_chars(buffer, buffer + 48, value, std::chars_format::general, 15).ptr;
}

// ---- string2int, string2long -------------------------------------------------

// atoi's parse in the "C" locale, clamped to [INT_MIN, INT_MAX]. A long run
// of digits clamps instead of overflowing: reading stops once the magnitude
// exceeds 2^31, since the result is then known.
CORVANT_NUMBER_INLINE int parseInt32(const char* p, const char* end) {
  while (p != end && isCSpace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = (*p == '-');
    ++p;
  }
  constexpr std::uint64_t kLimit = 2147483648ull;  // |INT_MIN|
  std::uint64_t magnitude = 0;
  while (p != end && isDigit(static_cast<unsigned char>(*p))) {
    magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
    ++p;
    if (magnitude > kLimit) return negative ? INT_MIN : INT_MAX;
  }
  if (negative) {
    return magnitude == kLimit ? INT_MIN : -static_cast<int>(magnitude);
  }
  return magnitude >= kLimit ? INT_MAX : static_cast<int>(magnitude);
}

// ---- stringTodouble ----------------------------------------------------------

// Saturating read of an exponent's digits (the sign handled by the caller).
long long readExponentDigits(const char* p, const char* end) {
  long long value = 0;
  while (p != end && isDigit(static_cast<unsigned char>(*p))) {
    if (value < 100000000000LL) value = value * 10 + (*p - '0');
    ++p;
  }
  return value;
}

// A number that std::from_chars found out of range (it then leaves the value
// alone): tells whether its magnitude is at least 1, i.e. it overflowed
// rather than underflowed. [p, end) is the text from_chars consumed, without
// sign and without a hexadecimal prefix; `hex` selects hexadecimal digits and
// a binary exponent ("p"), otherwise decimal digits and "e".
bool magnitudeAtLeastOne(const char* p, const char* end, bool hex) {
  const char exponentChar = hex ? 'p' : 'e';
  long long digitsBeforePoint = 0;
  long long index = 0;          // index of the current significand digit
  long long firstNonZero = -1;  // index of the first non-zero digit
  bool seenPoint = false;
  for (; p != end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '.') {
      seenPoint = true;
      continue;
    }
    const int d = hex ? hexValue(c) : (isDigit(c) ? c - '0' : -1);
    if (d < 0) break;
    if (d != 0 && firstNonZero < 0) firstNonZero = index;
    ++index;
    if (!seenPoint) ++digitsBeforePoint;
  }
  if (firstNonZero < 0) return false;
  // Power of the base (10 or 16) of the first non-zero digit.
  const long long leading = digitsBeforePoint - 1 - firstNonZero;
  long long exponent = 0;
  if (p != end && lowerAscii(*p) == exponentChar) {
    ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      negative = (*p == '-');
      ++p;
    }
    exponent = readExponentDigits(p, end);
    if (negative) exponent = -exponent;
  }
  // Hexadecimal: a digit is four bits, and the exponent counts bits.
  return (hex ? leading * 4 : leading) + exponent >= 0;
}

// The standard library's exact reader on [p, end) (no sign, no white space,
// no "0x"): strtod's value of that text in `value`; false when the text holds
// no number.
bool parseSlow(const char* p, const char* end, std::chars_format format, double& value) {
  const std::from_chars_result result = std::from_chars(p, end, value, format);
  if (result.ec == std::errc::result_out_of_range) {
    value = magnitudeAtLeastOne(p, result.ptr, format == std::chars_format::hex)
                ? std::numeric_limits<double>::infinity()
                : 0.0;
    return true;
  }
  return result.ec == std::errc();
}

// Whether double arithmetic rounds each operation to binary64 (no wider
// intermediate precision, as with the x87 unit), which the one-operation path
// below needs.
constexpr bool kExactDoubleArithmetic = FLT_EVAL_METHOD == 0;

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// w * 10^q (w != 0, w < 2^64) rounded to nearest, ties to even, as the bits
// of a binary64 magnitude; false when the 128-bit product cannot decide.
bool eiselLemire(std::uint64_t w, long long q, std::uint64_t& bits) {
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

// A decimal number at p (a digit or "." there): digits with at most one
// ".", then optionally "e" or "E", a sign and digits. Its magnitude in
// `value`; false when no digit is there ("." alone).
CORVANT_NUMBER_INLINE bool parseDecimal(const char* p, const char* end, double& value) {
  const char* const start = p;
  std::uint64_t w = 0;
  while (p != end && isDigit(static_cast<unsigned char>(*p))) {
    w = w * 10 + static_cast<unsigned>(*p - '0');
    ++p;
  }
  long long digits = p - start;
  long long exponent = 0;
  if (p != end && *p == '.') {
    ++p;
    const char* const fractionStart = p;
    while (p != end && isDigit(static_cast<unsigned char>(*p))) {
      w = w * 10 + static_cast<unsigned>(*p - '0');
      ++p;
    }
    exponent = fractionStart - p;
    digits -= exponent;
  }
  if (digits == 0) return false;
  if (p != end && (*p | 0x20) == 'e') {
    const char* q = p + 1;
    bool negative = false;
    if (q != end && (*q == '-' || *q == '+')) {
      negative = (*q == '-');
      ++q;
    }
    if (q != end && isDigit(static_cast<unsigned char>(*q))) {
      const long long e = readExponentDigits(q, end);
      exponent += negative ? -e : e;
      while (q != end && isDigit(static_cast<unsigned char>(*q))) ++q;
      p = q;
    }
  }
  // [start, p) is the number; the standard library's reader gets just that.
  if (digits > 19) {
    // The significand may not fit 64 bits (leading zeros aside); rare.
    return parseSlow(start, p, std::chars_format::general, value);
  }
  if (w == 0) {
    value = 0.0;
    return true;
  }
  if (kExactDoubleArithmetic && exponent >= -22 && exponent <= 22 && w <= (std::uint64_t{1} << 53)) {
    // Both operands exact: one correctly rounded operation.
    const double significand = static_cast<double>(w);
    value = exponent < 0 ? significand / kExactPowersOfTen[-exponent]
                         : significand * kExactPowersOfTen[exponent];
    return true;
  }
  std::uint64_t bits;
  if (eiselLemire(w, exponent, bits)) {
    value = fromBits(bits);
    return true;
  }
  return parseSlow(start, p, std::chars_format::general, value);
}

// The end of the hexadecimal number at p (after its "0x"): digits with at most
// one ".", then "p" or "P", an optional sign and decimal digits if digits are
// there. The standard library's reader is handed exactly this much, so that
// none of its own ideas about a malformed exponent ("p+-5") can matter.
const char* hexNumberEnd(const char* p, const char* end) {
  while (p != end && hexValue(static_cast<unsigned char>(*p)) >= 0) ++p;
  if (p != end && *p == '.') {
    ++p;
    while (p != end && hexValue(static_cast<unsigned char>(*p)) >= 0) ++p;
  }
  if (p != end && (*p | 0x20) == 'p') {
    const char* e = p + 1;
    if (e != end && (*e == '+' || *e == '-')) ++e;
    if (e != end && isDigit(static_cast<unsigned char>(*e))) {
      while (e != end && isDigit(static_cast<unsigned char>(*e))) ++e;
      p = e;
    }
  }
  return p;
}

// strtod's parse in the "C" locale.
CORVANT_NUMBER_INLINE double parseDouble(const char* p, const char* end) {
  while (p != end && isCSpace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = (*p == '-');
    ++p;
  }
  if (p == end) return 0.0;
  const unsigned char c = static_cast<unsigned char>(*p);
  double magnitude = 0.0;
  bool found = true;
  if (c == '0' && end - p >= 2 && (p[1] | 0x20) == 'x') {
    // "0x" counts only when a hexadecimal digit follows it, possibly after
    // the point; otherwise the number is the "0" before the "x".
    const char* q = p + 2;
    const bool digitFollows =
        q != end && (hexValue(static_cast<unsigned char>(*q)) >= 0 ||
                     (*q == '.' && q + 1 != end && hexValue(static_cast<unsigned char>(q[1])) >= 0));
    if (digitFollows) found = parseSlow(q, hexNumberEnd(q, end), std::chars_format::hex, magnitude);
  } else if (isDigit(c) || c == '.') {
    found = parseDecimal(p, end, magnitude);
  } else if ((c | 0x20u) == 'i' || (c | 0x20u) == 'n') {
    // "inf", "infinity", "nan", "nan(...)", in any case. Whatever a standard
    // library makes of a payload in the parentheses, a NaN is the quiet one.
    found = parseSlow(p, end, std::chars_format::general, magnitude);
    if (found && std::isnan(magnitude)) magnitude = std::numeric_limits<double>::quiet_NaN();
  } else {
    found = false;  // a second sign starts no number either
  }
  if (!found) return 0.0;  // strtod's "no conversion": positive zero
  return negative ? -magnitude : magnitude;
}

}  // namespace

std::string StringHelper::int2String(int value) { return integerText(value); }

std::string StringHelper::long2String(long value) { return integerText(value); }

std::string StringHelper::doubleTostring(double value) {
  char buffer[48];
  return std::string(buffer, formatDouble(value, buffer));
}

int StringHelper::string2int(std::string text) {
  return parseInt32(text.data(), text.data() + text.size());
}

long StringHelper::string2long(std::string text) {
  return parseInt32(text.data(), text.data() + text.size());
}

double StringHelper::stringTodouble(std::string text) {
  return parseDouble(text.data(), text.data() + text.size());
}

}  // namespace CorvantSpace
