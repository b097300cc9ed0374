// Number and text conversion: int2String, long2String, doubleTostring,
// string2int, string2long, stringTodouble.
//
// Nothing here consults the C or C++ locale: formatting and parsing go
// through std::to_chars / std::from_chars and code of our own, so a host that
// switched to a locale with a decimal comma still gets "0.5" and reads "0.5"
// as 0.5. Results are built in a stack buffer and become a std::string once.

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "string_helper/StringHelper.h"

namespace CorvantSpace {
namespace {

// The white space of atoi and strtod in the "C" locale: " \t\n\v\f\r".
inline bool isCSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool isDigit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10u; }

inline int hexValue(unsigned char c) {
  if (isDigit(c)) return c - '0';
  const unsigned lower = c | 0x20u;
  if (lower >= 'a' && lower <= 'f') return static_cast<int>(lower - 'a' + 10);
  return -1;
}

inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// atoi's parse in the "C" locale, clamped to [INT_MIN, INT_MAX]. Digits past
// the point where the magnitude exceeds 2^31 are still consumed, so a long
// run of digits clamps instead of overflowing.
int parseInt32(const char* p, const char* end) {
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
    if (magnitude > kLimit) {
      return negative ? INT_MIN : INT_MAX;
    }
  }
  if (negative) {
    return magnitude == kLimit ? INT_MIN : -static_cast<int>(magnitude);
  }
  return magnitude >= kLimit ? INT_MAX : static_cast<int>(magnitude);
}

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
  long long index = 0;          // index of the current mantissa digit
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

// strtod's parse in the "C" locale.
double parseDouble(const char* p, const char* end) {
  while (p != end && isCSpace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = (*p == '-');
    ++p;
  }
  if (p == end) return 0.0;
  std::chars_format format = std::chars_format::general;
  const char* body = p;
  if (*p == '0' && end - p >= 2 && (p[1] | 0x20) == 'x') {
    // "0x" counts only when a hexadecimal digit follows it, possibly after
    // the point; otherwise the number is the "0" before the "x".
    const char* q = p + 2;
    const bool digitFollows =
        (q != end && hexValue(static_cast<unsigned char>(*q)) >= 0) ||
        (q != end && *q == '.' && q + 1 != end && hexValue(static_cast<unsigned char>(q[1])) >= 0);
    if (!digitFollows) return negative ? -0.0 : 0.0;
    format = std::chars_format::hex;
    body = q;
  } else {
    // from_chars would take a second sign; strtod does not.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!(isDigit(c) || c == '.' || (c | 0x20u) == 'i' || (c | 0x20u) == 'n')) return 0.0;
  }
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(body, end, value, format);
  if (result.ec == std::errc::result_out_of_range) {
    value = magnitudeAtLeastOne(body, result.ptr, format == std::chars_format::hex)
                ? std::numeric_limits<double>::infinity()
                : 0.0;
  } else if (result.ec != std::errc()) {
    return 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

std::string StringHelper::int2String(int value) {
  char buffer[16];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string StringHelper::long2String(long value) {
  char buffer[24];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string StringHelper::doubleTostring(double value) {
  // "%.15g": at most "-d.dddddddddddddde-308" (22 bytes), or "-nan".
  char buffer[32];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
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
