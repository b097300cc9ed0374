// Sixty-four bytes classified at once, for the code page converters: each
// question gives one bit per byte, the byte at p[i] in bit i. SSE2 where the
// compiler targets it (every x86-64 compiler does), else eight 64-bit words.
#ifndef CORVANT_STRING_HELPER_BYTE_BLOCK_H
#define CORVANT_STRING_HELPER_BYTE_BLOCK_H

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define CORVANT_BYTE_BLOCK_SSE2 1
#include <emmintrin.h>
#endif

namespace CorvantSpace {
namespace internal {

#if defined(CORVANT_BYTE_BLOCK_SSE2)

class ByteBlock {
 public:
  // Reads [p, p + 64).
  explicit ByteBlock(const unsigned char* p) {
    for (int i = 0; i < 4; ++i) v_[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
  }
  // Bytes 0x80-0xFF.
  std::uint64_t high() const {
    return gather(_mm_movemask_epi8(v_[0]), _mm_movemask_epi8(v_[1]), _mm_movemask_epi8(v_[2]),
                  _mm_movemask_epi8(v_[3]));
  }
  // Bytes b with (b & mask) == value.
  std::uint64_t masked(unsigned char mask, unsigned char value) const {
    const __m128i m = _mm_set1_epi8(static_cast<char>(mask)), x = _mm_set1_epi8(static_cast<char>(value));
    int bits[4];
    for (int i = 0; i < 4; ++i) bits[i] = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v_[i], m), x));
    return gather(bits[0], bits[1], bits[2], bits[3]);
  }
  // Bytes 0x80-0xBF: masked(0xC0, 0x80).
  std::uint64_t continuations() const {
    const __m128i below = _mm_set1_epi8(-0x40);  // signed: 0x80-0xBF are -128 to -65
    int bits[4];
    for (int i = 0; i < 4; ++i) bits[i] = _mm_movemask_epi8(_mm_cmpgt_epi8(below, v_[i]));
    return gather(bits[0], bits[1], bits[2], bits[3]);
  }
  // Whether any byte is `a` or `b`.
  bool holdsEither(unsigned char a, unsigned char b) const {
    const __m128i x = _mm_set1_epi8(static_cast<char>(a)), y = _mm_set1_epi8(static_cast<char>(b));
    __m128i any = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi8(v_[i], x), _mm_cmpeq_epi8(v_[i], y)));
    return _mm_movemask_epi8(any) != 0;
  }

 private:
  static std::uint64_t gather(int a, int b, int c, int d) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(a)) |
           static_cast<std::uint64_t>(static_cast<unsigned>(b)) << 16 |
           static_cast<std::uint64_t>(static_cast<unsigned>(c)) << 32 |
           static_cast<std::uint64_t>(static_cast<unsigned>(d)) << 48;
  }
  __m128i v_[4];
};

#else

class ByteBlock {
 public:
  explicit ByteBlock(const unsigned char* p) {
    for (int i = 0; i < 8; ++i) {
      std::uint64_t w;
      std::memcpy(&w, p + 8 * i, 8);
      w_[i] = littleEndian(w);
    }
  }
  std::uint64_t high() const {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= pack(w_[i] & kHigh) << (8 * i);
    return bits;
  }
  std::uint64_t masked(unsigned char mask, unsigned char value) const {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= pack(zeroBytes((w_[i] & (kOnes * mask)) ^ (kOnes * value))) << (8 * i);
    return bits;
  }
  std::uint64_t continuations() const { return masked(0xC0u, 0x80u); }
  bool holdsEither(unsigned char a, unsigned char b) const {
    std::uint64_t any = 0;
    for (int i = 0; i < 8; ++i) any |= zeroBytes(w_[i] ^ (kOnes * a)) | zeroBytes(w_[i] ^ (kOnes * b));
    return any != 0;
  }

 private:
  static constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  static constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  // The word whose low byte is the first in memory.
  static std::uint64_t littleEndian(std::uint64_t w) {
    unsigned char b[8];
    std::memcpy(b, &w, 8);
    std::uint64_t r = 0;
    for (int i = 7; i >= 0; --i) r = r << 8 | b[i];
    return r;
  }
  // 0x80 in each byte of w that is zero, 0 in the others.
  static std::uint64_t zeroBytes(std::uint64_t w) { return ~(((w & ~kHigh) + ~kHigh) | w) & kHigh; }
  // The 0x80 bits of the eight bytes as eight bits, the low byte's first.
  static std::uint64_t pack(std::uint64_t highBits) { return ((highBits >> 7) * 0x0102040810204080ull) >> 56; }
  std::uint64_t w_[8];
};

#endif

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_BYTE_BLOCK_H
