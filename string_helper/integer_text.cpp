// int2String, long2String: "%d" and "%ld". A text of at most fifteen
// characters (every int) is made in two registers and stored straight into
// the returned string's small buffer (smallIntegerText); a longer one, only
// a 64-bit long, has its digits written two at a time from a table, always
// 20 of them, and one std::string is made from the stack buffer. The length
// comes from the bit length in both.

#include "string_helper/integer_text.h"

#include <cstdint>
#include <cstring>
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

// The eight digits of v < 10^8 as ASCII bytes, the first in the lowest
// byte: the halves, quarters and eighths are split in lanes of one 64-bit
// value (v / 10^4 and v % 10^4 in 32-bit lanes, then / 100 in 16-bit and
// / 10 in 8-bit lanes, by multiplications that are exact in that range).
inline std::uint64_t eightDigitsAscii(std::uint32_t v) {
  const std::uint64_t x = (v / 10000u) | (static_cast<std::uint64_t>(v % 10000u) << 32);
  const std::uint64_t hundreds = ((x * 10486u) >> 20) & 0x0000007F0000007Fu;
  const std::uint64_t y = hundreds | ((x - hundreds * 100u) << 16);
  const std::uint64_t tens = ((y * 103u) >> 10) & 0x000F000F000F000Fu;
  const std::uint64_t z = tens | ((y - tens * 10u) << 8);
  return z + 0x3030303030303030u;
}

// The text of a magnitude of `length` digits, after a '-' when `negative`
// (length + sign at most 15), made in two registers and stored straight into
// the string's own room. `high` and `low` hold the magnitude's sixteen
// digits as ASCII bytes, leading zeros included, computed apart from the
// length so that the length (from the bit length) is found at the same time.
// The leading zeros are shifted out, the sign shifted in, and the string,
// made with fifteen characters (its small buffer, no allocation), is cut to
// the length: no branch on the digits, no copy through a stack buffer.
// kLongest: the most characters the caller's texts have (11 for 32 bits).
template <int kLongest>
std::string smallIntegerText(std::uint64_t high, std::uint64_t low, int length, bool negative) {
  static_assert(kLongest <= 15, "the small buffer holds 15 characters");
  static constexpr char kFifteen[] = "000000000000000";
  // Characters 0..7 of the digits in `first`, 8..14 in `second`.
  std::uint64_t first;
  std::uint64_t second;
  if (length <= 8) {
    first = low >> (8 * (8 - length));
    second = 0;
  } else {
    const int cut = 8 * (16 - length);  // 8 to 56
    first = (high >> cut) | (low << (64 - cut));
    second = low >> cut;
  }
  const unsigned signBits = negative ? 8u : 0u;
  second = (second << signBits) | (first >> (63 - signBits) >> 1);
  first = (first << signBits) | (negative ? std::uint64_t{'-'} : 0u);
  std::string text(kFifteen, sizeof kFifteen - 1);
  char* const out = &text[0];
  std::memcpy(out, &first, 8);
  const auto middle = static_cast<std::uint32_t>(second);  // characters 8..11
  std::memcpy(out + 8, &middle, 4);
  if constexpr (kLongest > 12) {
    const auto last = static_cast<std::uint32_t>(second >> 24);  // characters 11..14
    std::memcpy(out + 11, &last, 4);
  }
  text.erase(static_cast<std::size_t>(length) + (negative ? 1u : 0u));
  return text;
}

// "%d" of a 32-bit value: at most ten digits and a sign.
std::string int32Text(std::int32_t value) {
  const bool negative = value < 0;
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (negative) magnitude = 0u - magnitude;
  const int length = decimalLength(magnitude);
  const std::uint32_t top = magnitude / 100000000u;  // at most 21
  const std::uint32_t topTens = (top * 103u) >> 10;
  // Six '0' and the two digits of `top`.
  const std::uint64_t topAscii = (topTens | ((top - topTens * 10u) << 8)) + 0x3030u;
  const std::uint64_t high = 0x0000303030303030u | (topAscii << 48);
  return smallIntegerText<11>(high, eightDigitsAscii(magnitude % 100000000u), length, negative);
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
  if constexpr (sizeof(Signed) == 4) {
    return int32Text(static_cast<std::int32_t>(value));
  } else {
    // A text of at most fifteen characters fits the string's small buffer
    // and is made there; a longer one is allocated anyway.
    const bool negative = value < 0;
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (negative) magnitude = 0u - magnitude;
    const int length = decimalLength(magnitude);
    if (length + (negative ? 1 : 0) <= 15) {
      const auto top = static_cast<std::uint32_t>(magnitude / 100000000u);  // below 10^7
      return smallIntegerText<15>(eightDigitsAscii(top), eightDigitsAscii(static_cast<std::uint32_t>(magnitude % 100000000u)),
                              length, negative);
    }
  }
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
