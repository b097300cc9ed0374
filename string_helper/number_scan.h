// The grammar of strtod in the "C" locale, apart from the conversion: what
// number a text begins with, described by a ScannedNumber. The readers
// (double_reader.cpp) convert from that description, never from the text
// again, except where the standard library's exact reader takes the
// number's own characters.
//
// The grammar: white space " \t\n\v\f\r"; one optional "+" or "-"; then
// - a decimal number: digits with at most one ".", at least one digit, then
//   optionally "e" or "E", an optional sign and at least one digit (an "e"
//   without digits after it is not part of the number);
// - a hexadecimal number: "0x" or "0X", hexadecimal digits with at most one
//   ".", at least one digit, then optionally "p" or "P", an optional sign and
//   decimal digits ("0x" without a digit is the number "0" before the "x");
// - "inf" or "infinity", in any case;
// - "nan" in any case, optionally followed by "(", letters, digits and "_",
//   and ")".
// Anything else, a second sign included, is no number.
#ifndef CORVANT_STRING_HELPER_NUMBER_SCAN_H
#define CORVANT_STRING_HELPER_NUMBER_SCAN_H

#include <cstdint>
#include <cstring>

#include "common/ascii.h"
#include "string_helper/wide_arithmetic.h"

namespace CorvantSpace {
namespace internal {

enum class NumberForm : std::uint8_t { kNone, kDecimal, kHexadecimal, kInfinity, kNan };

// What a text begins with. `begin` and `end` delimit the number's
// characters after its sign (and, for kHexadecimal, after "0x"); for kNone
// both are the start of the text.
//
// kDecimal: the value is significand * 10^exponent, exactly unless
// `truncated`. `significand` holds the first significant digits (leading
// zeros skipped), at most 19; with more of them `truncated` tells that a
// non-zero digit was dropped, and the value then lies strictly between
// significand * 10^exponent and (significand + 1) * 10^exponent.
// kHexadecimal: the same with at most 16 hexadecimal digits and a power of
// two. A written exponent saturates at kExponentLimit, far beyond any
// double's range.
constexpr long long kExponentLimit = 100000000000LL;

struct ScannedNumber {
  NumberForm form = NumberForm::kNone;
  bool negative = false;
  bool truncated = false;
  std::uint64_t significand = 0;
  long long exponent = 0;
  const char* begin = nullptr;
  const char* end = nullptr;
};

// The white space of atoi and strtod in the "C" locale: " \t\n\v\f\r".
inline bool isCSpace(unsigned char c) { return c == ' ' || static_cast<unsigned>(c - '\t') < 5u; }

inline bool isDecimalDigit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10u; }

// The value of a hexadecimal digit, or -1.
inline int hexDigitValue(unsigned char c) {
  if (isDecimalDigit(c)) return c - '0';
  const unsigned lower = c | 0x20u;
  if (lower >= 'a' && lower <= 'f') return static_cast<int>(lower - 'a' + 10);
  return -1;
}

namespace number_scan_detail {

// Eight digits at a time where the byte order allows it.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kEightAtOnce = false;
#else
constexpr bool kEightAtOnce = true;
#endif

inline std::uint64_t loadEight(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether all eight bytes of v are '0'..'9'.
inline bool allEightDigits(std::uint64_t v) {
  return (((v & 0xF0F0F0F0F0F0F0F0u) | (((v + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) ==
          0x3333333333333333u);
}

// The value of eight digits, the first at the lowest address.
inline std::uint32_t eightDigitsValue(std::uint64_t v) {
  constexpr std::uint64_t kMask = 0x000000FF000000FFu;
  constexpr std::uint64_t kMul1 = 0x000F424000000064u;  // 100 + (1000000 << 32)
  constexpr std::uint64_t kMul2 = 0x0000271000000001u;  // 1 + (10000 << 32)
  v -= 0x3030303030303030u;
  v = (v * 10) + (v >> 8);
  v = (((v & kMask) * kMul1) + (((v >> 16) & kMask) * kMul2)) >> 32;
  return static_cast<std::uint32_t>(v);
}

// A run of digits read eight at a time, and where it stopped.
struct EightDigitRuns {
  const char* end;
  std::uint64_t value;
};

// Appends the digits at p to w eight at a time while eight digits follow.
// Out of line: its constants would otherwise occupy registers on the path
// of every short number.
CORVANT_NUMBER_NOINLINE inline EightDigitRuns appendEightDigitRuns(const char* p, const char* last, std::uint64_t w) {
  while (last - p >= 8) {
    const std::uint64_t chunk = loadEight(p);
    if (!allEightDigits(chunk)) break;
    w = w * 100000000u + eightDigitsValue(chunk);
    p += 8;
  }
  return {p, w};
}

// Decimal digits at p appended to w (w = w * 10 + digit, modulo 2^64);
// returns the first character that is not a digit. `eightAtOnce` takes
// runs of eight digits at a time: worth it where long runs are common (a
// fraction), not before a point.
template <bool eightAtOnce>
CORVANT_NUMBER_INLINE const char* appendDigits(const char* p, const char* last, std::uint64_t& digits) {
  std::uint64_t w = digits;
  if (kEightAtOnce && eightAtOnce && last - p >= 8) {
    const EightDigitRuns runs = appendEightDigitRuns(p, last, w);
    p = runs.end;
    w = runs.value;
  }
  for (; p != last; ++p) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (d > 9) break;
    w = w * 10 + d;
  }
  digits = w;
  return p;
}

// The digits of an exponent at p (a digit there), saturating at
// kExponentLimit; returns the end of the run.
CORVANT_NUMBER_INLINE const char* readExponent(const char* p, const char* last, long long& value) {
  long long e = 0;
  do {
    e = e * 10 + (*p - '0');
    ++p;
  } while (p != last && isDecimalDigit(static_cast<unsigned char>(*p)) && e < kExponentLimit);
  while (p != last && isDecimalDigit(static_cast<unsigned char>(*p))) ++p;
  value = e < kExponentLimit ? e : kExponentLimit;
  return p;
}

// An exponent part at p, which points at its letter ("e" or "p"): adds its
// value to `exponent` and returns the end of the number, after the
// exponent's digits, or p itself when no digit follows the letter and its
// sign.
CORVANT_NUMBER_INLINE const char* scanExponentPart(const char* p, const char* last, long long& exponent) {
  const char* q = p + 1;
  bool negative = false;
  if (q != last && (*q == '-' || *q == '+')) {
    negative = (*q == '-');
    ++q;
  }
  if (q == last || !isDecimalDigit(static_cast<unsigned char>(*q))) return p;
  long long e;
  q = readExponent(q, last, e);
  exponent += negative ? -e : e;
  return q;
}

// The first `limit` significant digits of the run starting at `first`
// (significant: the first is not '0'; the run may hold one '.'), in base
// `base`, their count, and whether a non-zero digit beyond them exists
// before `last`.
struct LeadingDigits {
  std::uint64_t value;
  int taken;
  bool truncated;
};

CORVANT_NUMBER_INLINE LeadingDigits firstSignificantDigits(const char* first, const char* last,
                                                                    unsigned base, int limit) {
  LeadingDigits digits{0, 0, false};
  for (const char* p = first; p != last; ++p) {
    if (*p == '.') continue;
    const int d = base == 10 ? (*p - '0') : hexDigitValue(static_cast<unsigned char>(*p));
    if (digits.taken < limit) {
      digits.value = digits.value * base + static_cast<unsigned>(d);
      ++digits.taken;
    } else if (d != 0) {
      digits.truncated = true;
      break;
    }
  }
  return digits;
}

// A decimal number at p (a digit or "." there); false when it has no digit.
// Leading zeros are read like any digit (they add nothing to the
// significand), which keeps the common path free of branches that depend
// on the text; only a run of more than 19 digits is looked at again.
CORVANT_NUMBER_INLINE bool scanDecimal(const char* p, const char* last, ScannedNumber& n) {
  const char* const start = p;
  std::uint64_t w = 0;
  p = appendDigits<false>(p, last, w);
  long long digitCount = p - start;
  long long fractionDigits = 0;
  if (p != last && *p == '.') {
    ++p;
    const char* const fractionStart = p;
    p = appendDigits<true>(p, last, w);
    fractionDigits = p - fractionStart;
    digitCount += fractionDigits;
  }
  if (digitCount == 0) return false;
  const char* const digitsEnd = p;
  long long exponent = 0;
  if (p != last && (*p | 0x20) == 'e') p = scanExponentPart(p, last, exponent);
  exponent -= fractionDigits;
  n.form = NumberForm::kDecimal;
  n.begin = start;
  n.end = p;
  if (digitCount > 19) {
    // Rare: perhaps more significant digits than 64 bits hold. Leading
    // zeros (and the point among them) are not significant.
    const char* first = start;
    while (first != digitsEnd && (*first == '0' || *first == '.')) ++first;
    const char* point = first;
    while (point != digitsEnd && *point != '.') ++point;
    const long long significant = (digitsEnd - first) - (point != digitsEnd ? 1 : 0);
    if (significant > 19) {
      const LeadingDigits leading = firstSignificantDigits(first, digitsEnd, 10, 19);
      w = leading.value;
      n.truncated = leading.truncated;
      exponent += significant - 19;
    }
  }
  n.significand = w;
  n.exponent = w == 0 ? 0 : exponent;
  return true;
}

// A hexadecimal number at p, just after its "0x" (the caller has seen a
// digit there, or a "." and a digit).
CORVANT_NUMBER_INLINE ScannedNumber scanHexadecimal(const char* p, const char* last, bool negative) {
  const char* const start = p;
  while (p != last && *p == '0') ++p;
  const char* firstSignificant = p;
  while (p != last && hexDigitValue(static_cast<unsigned char>(*p)) >= 0) ++p;
  // Where the point stands, counted from the first significant digit.
  long long pointPosition = p - firstSignificant;
  if (p != last && *p == '.') {
    ++p;
    const char* const fractionStart = p;
    if (pointPosition == 0) {
      while (p != last && *p == '0') ++p;
      pointPosition = fractionStart - p;
      firstSignificant = p;
    }
    while (p != last && hexDigitValue(static_cast<unsigned char>(*p)) >= 0) ++p;
  }
  const char* const digitsEnd = p;
  long long exponent = 0;
  if (p != last && (*p | 0x20) == 'p') p = scanExponentPart(p, last, exponent);
  const LeadingDigits leading = firstSignificantDigits(firstSignificant, digitsEnd, 16, 16);
  ScannedNumber n;
  n.form = NumberForm::kHexadecimal;
  n.negative = negative;
  n.truncated = leading.truncated;
  n.begin = start;
  n.end = p;
  n.significand = leading.value;
  n.exponent = leading.value == 0 ? 0 : exponent + 4 * (pointPosition - leading.taken);
  return n;
}

// Whether [p, p + length) is `lower` when ASCII case is ignored.
inline bool matchesIgnoringCase(const char* p, const char* last, const char* lower, std::size_t length) {
  if (static_cast<std::size_t>(last - p) < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (asciiToLower(p[i]) != lower[i]) return false;
  }
  return true;
}

inline bool isNanPayloadChar(unsigned char c) {
  return isDecimalDigit(c) || static_cast<unsigned>((c | 0x20u) - 'a') < 26u || c == '_';
}

// "inf", "infinity" or "nan" with its payload at p, or no number.
CORVANT_NUMBER_INLINE ScannedNumber scanInfinityOrNan(const char* p, const char* last, bool negative) {
  ScannedNumber n;
  const char lower = asciiToLower(*p);
  if (lower == 'i' && matchesIgnoringCase(p + 1, last, "nf", 2)) {
    n.form = NumberForm::kInfinity;
    n.end = matchesIgnoringCase(p + 3, last, "inity", 5) ? p + 8 : p + 3;
  } else if (lower == 'n' && matchesIgnoringCase(p + 1, last, "an", 2)) {
    n.form = NumberForm::kNan;
    n.end = p + 3;
    if (n.end != last && *n.end == '(') {
      const char* q = n.end + 1;
      while (q != last && isNanPayloadChar(static_cast<unsigned char>(*q))) ++q;
      if (q != last && *q == ')') n.end = q + 1;
    }
  } else {
    return n;  // kNone
  }
  n.begin = p;
  n.negative = negative;
  return n;
}

}  // namespace number_scan_detail

// strtod's grammar on [first, last); see the top of this file.
CORVANT_NUMBER_INLINE ScannedNumber scanNumber(const char* first, const char* last) {
  using namespace number_scan_detail;
  ScannedNumber n;
  n.begin = n.end = first;
  const char* p = first;
  if (p != last && static_cast<unsigned char>(*p) <= ' ') {
    while (p != last && isCSpace(static_cast<unsigned char>(*p))) ++p;
  }
  bool negative = false;
  if (p != last && (*p == '-' || *p == '+')) {
    negative = (*p == '-');
    ++p;
  }
  if (p == last) return n;
  const unsigned char c = static_cast<unsigned char>(*p);
  if (isDecimalDigit(c) || c == '.') {
    // Tested "x" first: a text starting with "0" is common, "0x" is not.
    if (last - p >= 3 && (p[1] | 0x20) == 'x' && c == '0') {
      const char* q = p + 2;
      const bool digitFollows = hexDigitValue(static_cast<unsigned char>(*q)) >= 0 ||
                                (*q == '.' && q + 1 != last && hexDigitValue(static_cast<unsigned char>(q[1])) >= 0);
      if (digitFollows) {
        // The rare forms are scanned into a value of their own and copied in,
        // so that the description of a decimal number can stay in registers.
        const ScannedNumber hex = scanHexadecimal(q, last, negative);
        n = hex;
        return n;
      }
    }
    if (scanDecimal(p, last, n)) n.negative = negative;
    return n;
  }
  const ScannedNumber word = scanInfinityOrNan(p, last, negative);
  if (word.form != NumberForm::kNone) n = word;
  return n;
}

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_NUMBER_SCAN_H
