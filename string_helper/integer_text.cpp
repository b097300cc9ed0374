// int2String, long2String: "%d" and "%ld". The digits are written two at a
// time from a table, always the same number of them (10, or 20 for a 64-bit
// value), and the length comes from the bit length; one std::string is made
// from the stack buffer.

#include "string_helper/integer_text.h"

#include <cstdint>
#include <string>
#include <type_traits>

#include "common/decimal_tables.h"
#include "string_helper/StringHelper.h"
#include "string_helper/wide_arithmetic.h"

namespace CorvantSpace {
namespace internal {
namespace {

// Number of decimal digits of v, without a loop: from the bit length.
inline int decimalLength(std::uint64_t v) {
  const int guess = ((64 - leadingZeros(v | 1)) * 1233) >> 12;  // floor(bits * log10(2))
  return guess + 1 - ((v | 1) < kPowersOfTen[guess] ? 1 : 0);
}

// Exactly eight digits of v (< 10^8) at out[0..8).
inline void writeEightDigits(std::uint32_t v, char* out) {
  const std::uint32_t high = v / 10000u;
  const std::uint32_t low = v % 10000u;
  writeDigitPair(out, high / 100u);
  writeDigitPair(out + 2, high % 100u);
  writeDigitPair(out + 4, low / 100u);
  writeDigitPair(out + 6, low % 100u);
}

// The decimal digits of v, ending just before `end`; returns where they
// begin. Always writes the 20 bytes before `end` (leading zeros beyond the
// digits), so that the work does not depend on the length.
CORVANT_NUMBER_INLINE char* writeDecimal(std::uint64_t v, char* end) {
  if (v <= 0xFFFFFFFFu) {
    const auto v32 = static_cast<std::uint32_t>(v);
    writeDigitPair(end - 10, v32 / 100000000u);
    writeEightDigits(v32 % 100000000u, end - 8);
  } else {
    const std::uint64_t high = v / 100000000u;  // at most 12 digits
    writeEightDigits(static_cast<std::uint32_t>(v % 100000000u), end - 8);
    writeEightDigits(static_cast<std::uint32_t>(high % 100000000u), end - 16);
    const auto top = static_cast<std::uint32_t>(high / 100000000u);  // at most 1844
    writeDigitPair(end - 20, top / 100u);
    writeDigitPair(end - 18, top % 100u);
  }
  return end - decimalLength(v);
}

template <typename Signed>
CORVANT_NUMBER_INLINE char* writeSigned(Signed value, char* end) {
  using Unsigned = typename std::make_unsigned<Signed>::type;
  static_assert(sizeof(Unsigned) <= 8, "at most 64 bits");
  Unsigned magnitude = static_cast<Unsigned>(value);
  if (value < 0) magnitude = static_cast<Unsigned>(Unsigned{0} - magnitude);
  char* begin = writeDecimal(magnitude, end);
  if (value < 0) *--begin = '-';
  return begin;
}

template <typename Signed>
std::string integerText(Signed value) {
  char buffer[kIntegerTextCapacity];
  char* const end = buffer + sizeof buffer;
  return std::string(writeSigned(value, end), end);
}

}  // namespace

char* writeIntegerText(long long value, char* buffer) {
  return writeSigned(value, buffer + kIntegerTextCapacity);
}

}  // namespace internal

std::string StringHelper::int2String(int value) { return internal::integerText(value); }

std::string StringHelper::long2String(long value) { return internal::integerText(value); }

}  // namespace CorvantSpace
