// string2int, string2long: atoi's parse in the "C" locale, clamped to 32 bits.

#include "string_helper/integer_reader.h"

#include <climits>
#include <cstdint>
#include <string>

#include "string_helper/StringHelper.h"
#include "string_helper/number_scan.h"

namespace CorvantSpace {
namespace internal {

int readInt32(const char* p, const char* last) {
  if (p != last && static_cast<unsigned char>(*p) <= ' ') {
    while (p != last && isCSpace(static_cast<unsigned char>(*p))) ++p;
  }
  bool negative = false;
  if (p != last && (*p == '-' || *p == '+')) {
    negative = (*p == '-');
    ++p;
  }
  while (p != last && *p == '0') ++p;  // leading zeros
  // Ten significant digits cannot overflow 64 bits; an eleventh means a
  // magnitude of at least 10^10, beyond either limit.
  const char* const tenth = last - p > 10 ? p + 10 : last;
  std::uint64_t magnitude = 0;
  for (; p != tenth; ++p) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (d > 9) break;
    magnitude = magnitude * 10 + d;
  }
  constexpr std::uint64_t kLimit = 2147483648ull;  // |INT_MIN|
  if (p != last && isDecimalDigit(static_cast<unsigned char>(*p))) magnitude = kLimit;
  if (negative) return magnitude >= kLimit ? INT_MIN : -static_cast<int>(magnitude);
  return magnitude >= kLimit ? INT_MAX : static_cast<int>(magnitude);
}

}  // namespace internal

int StringHelper::string2int(std::string text) {
  return internal::readInt32(text.data(), text.data() + text.size());
}

long StringHelper::string2long(std::string text) {
  return internal::readInt32(text.data(), text.data() + text.size());
}

}  // namespace CorvantSpace
