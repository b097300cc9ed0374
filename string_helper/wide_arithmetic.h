// 64 x 64 -> 128-bit products and bit counts, for the number writer and
// reader. Portable C++ where the compiler offers no 128-bit type.
#ifndef CORVANT_STRING_HELPER_WIDE_ARITHMETIC_H
#define CORVANT_STRING_HELPER_WIDE_ARITHMETIC_H

#include <cstdint>
#include <cstring>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

// The number conversions are small; inlined into each member they save a
// call. Their rare paths stay out of line, so that the common one keeps its
// values in registers.
#if defined(__GNUC__) || defined(__clang__)
#define CORVANT_NUMBER_INLINE inline __attribute__((always_inline))
#define CORVANT_NUMBER_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define CORVANT_NUMBER_INLINE __forceinline
#define CORVANT_NUMBER_NOINLINE __declspec(noinline)
#else
#define CORVANT_NUMBER_INLINE inline
#define CORVANT_NUMBER_NOINLINE
#endif

namespace CorvantSpace {
namespace internal {

struct U128 {
  std::uint64_t high;
  std::uint64_t low;
};

// The full product a * b.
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

// The number of zero bits above the highest set bit of v; v != 0.
inline int leadingZeros(std::uint64_t v) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_clzll(v);
#elif defined(_MSC_VER) && defined(_M_X64)
  unsigned long index;
  _BitScanReverse64(&index, v);
  return 63 - static_cast<int>(index);
#else
  int n = 0;
  while ((v & (std::uint64_t{1} << 63)) == 0) {
    v <<= 1;
    ++n;
  }
  return n;
#endif
}

// The number of zero bits below the lowest set bit of v; v != 0.
inline int trailingZeros(std::uint64_t v) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_ctzll(v);
#elif defined(_MSC_VER) && defined(_M_X64)
  unsigned long index;
  _BitScanForward64(&index, v);
  return static_cast<int>(index);
#else
  int n = 0;
  while ((v & 1u) == 0) {
    v >>= 1;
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

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_WIDE_ARITHMETIC_H
