// Code page 936 converter (see cp936.h).
#include "string_helper/cp936.h"

#include "string_helper/byte_block.h"
#include "string_helper/cpu_features.h"
#include "string_helper/wide_arithmetic.h"

#include <cstdint>
#include <cstring>

namespace CorvantSpace {
namespace internal {

namespace {

#include "string_helper/cp936_tables.inc"

// Writes a packed UTF-8 entry (bytes low first, count in the top byte): four
// bytes, of which the count are the character's.
inline char* putPacked(char* d, std::uint32_t v) {
  d[0] = static_cast<char>(v & 0xFFu);
  d[1] = static_cast<char>((v >> 8) & 0xFFu);
  d[2] = static_cast<char>((v >> 16) & 0xFFu);
  d[3] = static_cast<char>(v >> 24);
  return d + (v >> 24);
}

// Packed UTF-8 of a BMP code point.
constexpr std::uint32_t packUtf8(unsigned u) {
  return u < 0x80u    ? (u | 1u << 24)
         : u < 0x800u ? ((0xC0u | (u >> 6)) | (0x80u | (u & 0x3Fu)) << 8 | 2u << 24)
                    : ((0xE0u | (u >> 12)) | (0x80u | ((u >> 6) & 0x3Fu)) << 8 | (0x80u | (u & 0x3Fu)) << 16 |
                       3u << 24);
}

constexpr std::uint32_t kEuro = packUtf8(0x20AC);                                  // byte 0x80
constexpr std::uint32_t kF8F5 = packUtf8(0xF8F5);                                  // byte 0xFF
constexpr std::uint32_t kBadPair = packUtf8(static_cast<unsigned>(kBadPairSubstitute));

// The two bytes at p as p[0] | p[1] << 8.
inline unsigned load2le(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ || defined(_M_X64)
  std::uint16_t w;
  std::memcpy(&w, p, 2);
  return w;
#else
  return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8;
#endif
}

// The packed UTF-8 of the pair (lead, trail), lead 0x81-0xFE; 0 when `trail`
// is no trail byte.
inline std::uint32_t pairUtf8(unsigned lead, unsigned trail) {
  return trail - 0x40u < 0xBFu ? kCp936ToUtf8[(std::size_t{trail} << 8 | lead) - 0x4081u] : 0;  // 0x40-0xFE
}

// Code page 936 of a BMP code point, its bytes in the order they are
// written, the first in the low eight bits: one byte below 0x100 ("?" when
// the code page lacks it), else two.
inline unsigned lookup(unsigned cp) {
  return kUnicodeToCp936Blocks[kUnicodeToCp936Index[cp >> kUnicodeToCp936Shift] +
                               (cp & ((1u << kUnicodeToCp936Shift) - 1u))];
}

// lookup() of the three-byte character at c, lead byte 0xE0-0xEF, both
// continuation bytes 0x80-0xBF: the bytes read as they are, their tag bits
// in the tables' offsets.
inline unsigned lookupThreeBytes(const unsigned char* c) {
  const std::size_t block = kUnicodeToCp936Index3[std::size_t{load2le(c)} - 0x80E0u];
  return kUnicodeToCp936Blocks[block + c[2] - 0x80u];
}

// Writes what lookup() gives: two bytes stored, one or two kept (a trail
// byte is never 0).
inline char* putCp936(char* d, unsigned v) {
  d[0] = static_cast<char>(v & 0xFFu);
  d[1] = static_cast<char>(v >> 8);
  return d + 1 + (v > 0xFFu ? 1 : 0);
}

inline bool isContinuation(unsigned b) { return (b & 0xC0u) == 0x80u; }

}  // namespace

namespace {

// Room kept after the write position for a step of the wide loops: one
// block of 64 input bytes gives at most 96 bytes of UTF-8 (pairs) or 64 of
// GBK, and the copies store up to 32 bytes past what they keep; the careful
// steps of a block give at most 3 bytes per input byte (65 bytes, a pair
// may reach past the block) and 4 for the last.
constexpr std::size_t kBlockRoom = 256;
// A wide step reads up to 32 bytes past its 64.
constexpr std::size_t kBlockRead = 64 + 32;

// The result, written through a pointer after what the string held. The
// string's room is reserved once; its size (what a resize clears) is kept a
// step ahead of the write position instead of at the end, so that the
// cleared bytes are still in the cache when they are overwritten.
class Output {
 public:
  Output(std::string& s, std::size_t expect) : s_(s) {
    s_.reserve(s_.size() + expect);
    d = &s_[0] + s_.size();
    limit_ = d;
  }
  // At least `room` bytes writable at d.
  void ensure(std::size_t room) {
    if (static_cast<std::size_t>(limit_ - d) >= room) return;
    const std::size_t used = static_cast<std::size_t>(d - &s_[0]);
    // A step, but not past the room reserved (which would move the text)
    // unless more is needed.
    std::size_t size = used + kStep < s_.capacity() ? used + kStep : s_.capacity();
    if (size < used + room) size = used + room;
    s_.resize(size);
    d = &s_[0] + used;
    limit_ = &s_[0] + s_.size();
  }
  void finish() { s_.resize(static_cast<std::size_t>(d - &s_[0])); }

  char* d;

 private:
  static constexpr std::size_t kStep = 16384;
  std::string& s_;
  char* limit_;
};

inline void copy16(char* d, const unsigned char* s) { std::memcpy(d, s, 16); }

// Copies the n ASCII bytes at s, 0 <= n <= 64, in stores of 16 bytes (which
// may write up to 15 bytes more).
inline void copyAscii(char* d, const unsigned char* s, std::size_t n) {
  copy16(d, s);
  for (std::size_t k = 16; k < n; k += 16) copy16(d + k, s + k);
}

// Copies [from, from + n) to d, n = 16 or 32.
template <std::size_t n>
inline void copyHead(char* d, const unsigned char* from) {
  copy16(d, from);
  if (n > 16) copy16(d + 16, from + 16);
}

// Copies the ASCII [from + n, to) (to - from <= 64) to d + n on, in stores of
// 16 bytes: what copyHead<n>(d, from) left.
template <std::size_t n>
inline void copyRest(char* d, const unsigned char* from, const unsigned char* to) {
  const std::size_t all = static_cast<std::size_t>(to - from);
  for (std::size_t k = n; k < all; k += 16) copy16(d + k, from + k);
}

// The block's characters at the bits of `starts`, each `width` bytes long,
// through convert(o, c) (writes the character at c to o, returns how many
// bytes it wrote), and the ASCII between them, up to s + taken; returns the
// new write position. The ASCII keeps its place relative to the
// characters: the byte at s + i, after the characters before it, goes to
// shift + i. After each character (and at the block's start) the next n
// bytes are copied with it, whatever they are: the next character's bytes
// overwrite what was not ASCII. When every character is within n bytes of
// the one before it (the first within n of the start), that is all the
// copying; else a longer run of ASCII is copied on before the character
// that ends it.
template <std::size_t n, bool longRuns, std::size_t width, typename Convert>
inline char* convertRuns(const unsigned char* s, std::uint64_t starts, std::size_t taken, char* d,
                         Convert convert) {
  char* shift = d;
  const unsigned char* in = s;  // the first byte after the last character
  copyHead<n>(d, s);
  for (; starts != 0; starts &= starts - 1) {
    const std::size_t at = static_cast<unsigned>(trailingZeros(starts));
    if (longRuns && static_cast<std::size_t>(s + at - in) > n) copyRest<n>(shift + (in - s), in, s + at);
    char* const o = shift + at;
    const std::size_t length = convert(o, s + at);
    copyHead<n>(o + length, s + at + width);
    shift += length;
    shift -= width;
    in = s + at + width;
  }
  if (static_cast<std::size_t>(s + taken - in) > n) copyRest<n>(shift + (in - s), in, s + taken);
  return shift + taken;
}

template <std::size_t width, typename Convert>
inline char* convertBlock(const unsigned char* s, std::uint64_t starts, std::size_t taken, char* d,
                          Convert convert) {
  // Each bit smeared over the 15 (then 31) places below it: the bits fill
  // every place below the highest when no two characters are more than 16
  // (32) bytes apart and the first is among the first 16 (32) bytes.
  std::uint64_t m = starts | starts >> 1;
  m |= m >> 2;
  m |= m >> 4;
  m |= m >> 8;
  if ((m & (m + 1)) == 0) return convertRuns<16, false, width>(s, starts, taken, d, convert);
  m |= m >> 16;
  if ((m & (m + 1)) == 0) return convertRuns<32, false, width>(s, starts, taken, d, convert);
  return convertRuns<32, true, width>(s, starts, taken, d, convert);
}

// One character of GBK at s (s < end), the careful way; returns the new
// write position.
inline char* gbkCharacter(const unsigned char*& s, const unsigned char* end, char* d) {
  const unsigned c = *s;
  if (c < 0x80u) {
    *d = static_cast<char>(c);
    ++s;
    return d + 1;
  }
  if (c - 0x81u < 0x7Eu && end - s >= 2) {
    const std::uint32_t v = pairUtf8(c, s[1]);
    if (v != 0) {
      s += 2;
      return putPacked(d, v);
    }
  }
  ++s;  // 0x80, 0xFF, or a lead byte without its trail byte
  return putPacked(d, c == 0x80u ? kEuro : c == 0xFFu ? kF8F5 : kBadPair);
}

// The wide step of GBK: a block of 64 bytes at s that holds only ASCII and
// pairs of bytes 0x81-0xFE (what nearly all GBK text is). Returns how many
// bytes it took (63 when the last byte leads a pair, whose trail byte is in
// the next block), 0 when the block holds anything else; d moves past what
// was written.
inline std::size_t gbkBlock(const unsigned char* s, char*& d) {
  const ByteBlock block(s);
  const std::uint64_t high = block.high();
  char* out = d;
  if (high == 0) {
    copyAscii(out, s, 64);
    d = out + 64;
    return 64;
  }
  if (block.holdsEither(0x80u, 0xFFu)) return 0;
  // With no 0x80 and no 0xFF, every byte 0x80-0xFF leads a pair or trails
  // one. A run of them after a byte below 0x80 (or at the block's start)
  // starts with a lead byte, and its lead bytes stand at even distances from
  // that start: the runs that start at odd places are found by adding their
  // first bits (the carry clears each such run), and take the odd places.
  constexpr std::uint64_t kEven = 0x5555555555555555ull;
  const std::uint64_t oddStarts = high & ~(high << 1) & ~kEven;
  const std::uint64_t oddRuns = high & ~(high + oddStarts);
  const std::uint64_t leads = high & (kEven ^ oddRuns);
  if (((leads << 1) & ~high) != 0) return 0;  // a lead byte with a trail byte below 0x80, or none
  const std::size_t taken = (leads >> 63) != 0 ? 63 : 64;
  std::uint64_t rest = leads & ~(std::uint64_t{1} << 63);
  d = convertBlock<2>(s, rest, taken, d, [](char* o, const unsigned char* pair) {
    // (trail byte 0x81-0xFE)
    return static_cast<std::size_t>(putPacked(o, kCp936ToUtf8[std::size_t{load2le(pair)} - 0x4081u]) - o);
  });
  return taken;
}

}  // namespace

void toUtf8(const char* text, std::size_t n, std::string& out) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = s + n;
  // Pairs give at most 3 bytes for 2 and ASCII 1 for 1, so this is room
  // enough unless the text holds many lone lead bytes, 0x80 or 0xFF (1 byte
  // -> 3).
  Output o(out, n + n / 2 + kBlockRoom);
  while (static_cast<std::size_t>(end - s) >= kBlockRead) {
    o.ensure(kBlockRoom);
    const std::size_t taken = gbkBlock(s, o.d);
    if (taken != 0) {
      s += taken;
      continue;
    }
    // Anything else: the block's characters one by one.
    const unsigned char* const stop = s + 64;
    while (s < stop) o.d = gbkCharacter(s, end, o.d);
  }
  // The last bytes, one character at a time, at most 3 bytes each.
  o.ensure(3 * static_cast<std::size_t>(end - s) + 4);
  while (s < end) o.d = gbkCharacter(s, end, o.d);
  o.finish();
}
namespace {

// One character of UTF-8 at s (s < end), the careful way; returns the new
// write position.
inline char* utf8Character(const unsigned char*& s, const unsigned char* end, char* d) {
  const unsigned c = *s;
  const std::size_t left = static_cast<std::size_t>(end - s);
  if (c < 0x80u) {
    *d = static_cast<char>(c);
    ++s;
    return d + 1;
  }
  if (c - 0xE0u < 0x10u) {  // three bytes: most of the BMP
    const unsigned lo = c == 0xE0u ? 0xA0u : 0x80u;
    const unsigned hi = c == 0xEDu ? 0x9Fu : 0xBFu;  // no surrogates
    if (left >= 3 && s[1] - lo <= hi - lo && isContinuation(s[2])) {
      d = putCp936(d, lookup(((c & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu)));
      s += 3;
      return d;
    }
    // Ill-formed: the maximal subpart is the lead byte, with the second
    // byte when that one fits.
    s += (left >= 2 && s[1] - lo <= hi - lo) ? 2 : 1;
    *d = '?';
    return d + 1;
  }
  if (c - 0xC2u < 0x1Eu) {  // two bytes
    if (left >= 2 && isContinuation(s[1])) {
      d = putCp936(d, lookup(((c & 0x1Fu) << 6) | (s[1] & 0x3Fu)));
      s += 2;
      return d;
    }
    ++s;
    *d = '?';
    return d + 1;
  }
  if (c - 0xF0u < 0x05u) {  // four bytes: a surrogate pair in UTF-16
    const unsigned lo = c == 0xF0u ? 0x90u : 0x80u;
    const unsigned hi = c == 0xF4u ? 0x8Fu : 0xBFu;
    if (left >= 2 && s[1] - lo <= hi - lo) {
      if (left >= 3 && isContinuation(s[2])) {
        if (left >= 4 && isContinuation(s[3])) {
          d[0] = '?';  // one "?" for each of the two UTF-16 units
          d[1] = '?';
          s += 4;
          return d + 2;
        }
        s += 3;
      } else {
        s += 2;
      }
    } else {
      ++s;
    }
    *d = '?';
    return d + 1;
  }
  ++s;  // 0x80-0xC1, 0xF5-0xFF never start a character
  *d = '?';
  return d + 1;
}

// The block's three-byte characters at the bits of `starts` and the ASCII
// between them, up to s + taken, as convertRuns<n, longRuns, 3> writes them,
// but each character as two bytes: nullptr (having written up to 96 bytes
// at d) when the table gives one byte for one, else the new write position.
template <std::size_t n, bool longRuns>
inline char* pairRuns(const unsigned char* s, std::uint64_t starts, std::size_t taken, char* d) {
  char* shift = d;  // the character at s + at goes to shift + at
  const unsigned char* in = s;
  copyHead<n>(d, s);
  for (; starts != 0; starts &= starts - 1) {
    const unsigned char* const c = s + trailingZeros(starts);
    if (longRuns && static_cast<std::size_t>(c - in) > n) copyRest<n>(shift + (in - s), in, c);
    char* const o = shift + (c - s);
    const unsigned v = lookupThreeBytes(c);
    if (v <= 0xFFu) return nullptr;
    o[0] = static_cast<char>(v & 0xFFu);
    o[1] = static_cast<char>(v >> 8);
    copyHead<n>(o + 2, c + 3);
    --shift;
    in = c + 3;
  }
  if (static_cast<std::size_t>(s + taken - in) > n) copyRest<n>(shift + (in - s), in, s + taken);
  return shift + taken;
}

// The wide step of UTF-8 takes a block of 64 bytes that holds only ASCII and
// whole three-byte characters (what nearly all Chinese text is). How many
// bytes of the block at s it takes, given its bytes 0x80-0xFF (`high`),
// 0xE0-0xEF (`leads`) and 0x80-0xBF (`continuations`): 62 or 63 when a
// character starts in the last two bytes (it is the next block's), else 64;
// 0 when the block holds anything else.
CORVANT_ALWAYS_INLINE std::size_t utf8Taken(std::uint64_t high, std::uint64_t leads, std::uint64_t continuations) {
  if ((high & ~leads & ~continuations) != 0) return 0;  // two or four bytes, or no UTF-8
  // Every lead byte followed by two continuation bytes (of those in the
  // block), and no others.
  if (((leads << 1) | (leads << 2)) != continuations) return 0;
  // 62 with a lead byte at 62, else 63 with one at 63, else 64 (without a
  // branch: which it is changes from block to block).
  return 64 - (std::size_t{0x2120} >> (leads >> 62 << 2) & 3u);
}

// The lead bytes that utf8Taken() takes.
CORVANT_ALWAYS_INLINE std::uint64_t takenLeads(std::uint64_t leads) { return leads & (~std::uint64_t{0} >> 2); }

// Writes the block's characters at the bits of `leads` (takenLeads()) and the
// ASCII around them, up to s + taken, to d, each character with two bytes:
// nearly all of them have two in the code page. Returns the new write
// position, or nullptr when one has one byte in the code page (the euro
// sign, "?" for what it lacks) or is no character (lead byte E0 or ED with a
// second byte out of range: the table gives "?" for them), having written up
// to 96 bytes at d.
CORVANT_ALWAYS_INLINE char* utf8Pairs(const unsigned char* s, std::uint64_t leads, std::size_t taken, char* d) {
  std::uint64_t m = leads | leads >> 1;  // as in convertBlock
  m |= m >> 2;
  m |= m >> 4;
  m |= m >> 8;
  if ((m & (m + 1)) == 0) return pairRuns<16, false>(s, leads, taken, d);
  m |= m >> 16;
  return (m & (m + 1)) == 0 ? pairRuns<32, false>(s, leads, taken, d) : pairRuns<32, true>(s, leads, taken, d);
}

// utf8Pairs() with each character's length, for a block without the lead
// bytes E0 and ED (whose second byte has a narrower range).
inline char* utf8Lengths(const unsigned char* s, std::uint64_t leads, std::size_t taken, char* d) {
  return convertBlock<3>(s, leads, taken, d, [](char* o, const unsigned char* c) {
    return static_cast<std::size_t>(putCp936(o, lookupThreeBytes(c)) - o);
  });
}

// The last bytes, after the blocks, one character at a time.
inline void fromUtf8Tail(const unsigned char* s, const unsigned char* end, Output& o) {
  o.ensure(2 * static_cast<std::size_t>(end - s) + 2);
  while (s < end) o.d = utf8Character(s, end, o.d);
}

// The blocks of 64 bytes that begin at s before end - kBlockRead, each
// classified by a Block (a ByteBlock), then what is left. The loop is
// written out once for each Block in its own function (fromUtf8Wide below)
// so that the compiler keeps it whole around the Block's instructions.
#define CORVANT_CP936_FROM_UTF8_BLOCKS(Block)                                  \
  while (static_cast<std::size_t>(end - s) >= kBlockRead) {                    \
    o.ensure(kBlockRoom);                                                      \
    const Block block(s);                                                      \
    const std::uint64_t high = block.high();                                   \
    if (high == 0) {                                                           \
      copyAscii(o.d, s, 64);                                                   \
      o.d += 64;                                                               \
      s += 64;                                                                 \
      continue;                                                                \
    }                                                                          \
    const std::uint64_t leads = block.masked(0xF0u, 0xE0u);                    \
    const std::size_t taken = utf8Taken(high, leads, block.continuations());   \
    if (taken != 0) {                                                          \
      char* e = utf8Pairs(s, takenLeads(leads), taken, o.d);                   \
      if (e == nullptr && !block.holdsEither(0xE0u, 0xEDu))                    \
        e = utf8Lengths(s, takenLeads(leads), taken, o.d);                     \
      if (e != nullptr) {                                                      \
        o.d = e;                                                               \
        s += taken;                                                            \
        continue;                                                              \
      }                                                                        \
    }                                                                          \
    const unsigned char* const stop = s + 64;                                  \
    while (s < stop) o.d = utf8Character(s, end, o.d);                         \
  }                                                                            \
  fromUtf8Tail(s, end, o)

void fromUtf8Wide(const unsigned char* s, const unsigned char* end, Output& o) {
  CORVANT_CP936_FROM_UTF8_BLOCKS(ByteBlock);
}

#if defined(CORVANT_CPU_AVX2)

// ByteBlock in two 32-byte registers, for what CORVANT_CP936_FROM_UTF8_BLOCKS
// asks.
class ByteBlock256 {
 public:
  CORVANT_TARGET_AVX2 CORVANT_ALWAYS_INLINE explicit ByteBlock256(const unsigned char* p)
      : a_(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))),
        b_(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))) {}
  CORVANT_TARGET_AVX2 CORVANT_ALWAYS_INLINE std::uint64_t high() const {
    return join(_mm256_movemask_epi8(a_), _mm256_movemask_epi8(b_));
  }
  CORVANT_TARGET_AVX2 CORVANT_ALWAYS_INLINE std::uint64_t masked(unsigned char mask, unsigned char value) const {
    const __m256i m = _mm256_set1_epi8(static_cast<char>(mask)), x = _mm256_set1_epi8(static_cast<char>(value));
    return join(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(a_, m), x)),
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(b_, m), x)));
  }
  CORVANT_TARGET_AVX2 CORVANT_ALWAYS_INLINE std::uint64_t continuations() const {
    const __m256i below = _mm256_set1_epi8(-0x40);  // signed: 0x80-0xBF are -128 to -65
    return join(_mm256_movemask_epi8(_mm256_cmpgt_epi8(below, a_)),
                _mm256_movemask_epi8(_mm256_cmpgt_epi8(below, b_)));
  }
  CORVANT_TARGET_AVX2 CORVANT_ALWAYS_INLINE bool holdsEither(unsigned char a, unsigned char b) const {
    const __m256i x = _mm256_set1_epi8(static_cast<char>(a)), y = _mm256_set1_epi8(static_cast<char>(b));
    const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a_, x), _mm256_cmpeq_epi8(a_, y)),
                                        _mm256_or_si256(_mm256_cmpeq_epi8(b_, x), _mm256_cmpeq_epi8(b_, y)));
    return _mm256_testz_si256(any, any) == 0;
  }

 private:
  static CORVANT_ALWAYS_INLINE std::uint64_t join(int a, int b) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(a)) |
           static_cast<std::uint64_t>(static_cast<unsigned>(b)) << 32;
  }
  __m256i a_, b_;
};

CORVANT_TARGET_AVX2 void fromUtf8WideAvx2(const unsigned char* s, const unsigned char* end, Output& o) {
  CORVANT_CP936_FROM_UTF8_BLOCKS(ByteBlock256);
}

#endif

#undef CORVANT_CP936_FROM_UTF8_BLOCKS

}  // namespace

bool haveWideStep(WideStep step) { return step == WideStep::kBaseline || (step == WideStep::kAvx2 && cpuHasAvx2()); }

void fromUtf8(const char* text, std::size_t n, std::string& out, WideStep step) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  Output o(out, n + kBlockRoom);  // never longer than the input
#if defined(CORVANT_CPU_AVX2)
  if (step == WideStep::kAvx2) {
    fromUtf8WideAvx2(s, s + n, o);
    o.finish();
    return;
  }
#endif
  (void)step;
  fromUtf8Wide(s, s + n, o);
  o.finish();
}

void fromUtf8(const char* text, std::size_t n, std::string& out) {
  fromUtf8(text, n, out, cpuHasAvx2() ? WideStep::kAvx2 : WideStep::kBaseline);
}

}  // namespace internal
}  // namespace CorvantSpace
