// Code page 936 converter (see cp936.h).
#include "string_helper/cp936.h"

#include <cstdint>
#include <cstring>

namespace CorvantSpace {
namespace internal {

namespace {

#include "string_helper/cp936_tables.inc"

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::size_t kSlack = 8;  // bytes written past the result by the wide steps

inline std::uint64_t load8(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

#if defined(__GNUC__) || defined(__clang__)
inline bool likely(bool b) { return __builtin_expect(b, 1); }
#else
inline bool likely(bool b) { return b; }
#endif

// The four bytes at p, the first in the low eight bits.
inline std::uint32_t load4le(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
#else
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
#endif
}

// How many of the eight bytes at p, from the first, are ASCII; `high` is
// their 0x80 bits, not all zero.
inline unsigned asciiPrefix(const unsigned char* p, std::uint64_t high) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && (defined(__GNUC__) || defined(__clang__))
  (void)p;
  return static_cast<unsigned>(__builtin_ctzll(high)) >> 3;
#else
  (void)high;
  unsigned i = 0;
  while (!(p[i] & 0x80u)) ++i;
  return i;
#endif
}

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

// The packed UTF-8 of the pair (lead, trail), lead 0x81-0xFE; 0 when `trail`
// is no trail byte.
inline std::uint32_t pairUtf8(unsigned lead, unsigned trail) {
  const unsigned column = trail - 0x40u;  // 0x40-0xFE: 0-190; 0x7F holds 0
  if (column >= 191u) return 0;
  return kCp936ToUtf8[(lead - 0x81u) * 191u + column];
}

// Code page 936 of a BMP code point: below 0x100 one byte ("?" when the code
// page lacks it), else lead << 8 | trail.
inline unsigned lookup(unsigned cp) {
  return kUnicodeToCp936Blocks[(static_cast<unsigned>(kUnicodeToCp936Index[cp >> kUnicodeToCp936Shift])
                                << kUnicodeToCp936Shift) |
                               (cp & ((1u << kUnicodeToCp936Shift) - 1u))];
}

// Writes one or two bytes. (A branch, not arithmetic, on the length: the
// next character's place is then known before the table is read.)
inline char* putCp936(char* d, unsigned v) {
  if (v > 0xFFu) {
    d[0] = static_cast<char>(v >> 8);
    d[1] = static_cast<char>(v & 0xFFu);
    return d + 2;
  }
  d[0] = static_cast<char>(v);
  return d + 1;
}

inline bool isContinuation(unsigned b) { return (b & 0xC0u) == 0x80u; }

}  // namespace

void toUtf8(const char* text, std::size_t n, std::string& out) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = s + n;
  const std::size_t base = out.size();
  // Pairs give at most 3 bytes for 2 and ASCII 1 for 1, so this is enough
  // (with the slack for the last stretches) unless the text holds many lone
  // lead bytes, 0x80 or 0xFF (1 byte -> 3).
  out.resize(base + n + n / 2 + 64);
  char* d = &out[base];

  while (s < end) {
    // A stretch whose output fits whatever it holds (3 bytes per input byte
    // and the slack), so the loop below checks no room.
    const std::size_t rest = static_cast<std::size_t>(end - s);
    std::size_t room = static_cast<std::size_t>(&out[0] + out.size() - d);
    if (room < kSlack + 3 * (rest < 16 ? rest : 16)) {
      const std::size_t used = static_cast<std::size_t>(d - &out[0]);
      out.resize(used + 3 * rest + kSlack);
      d = &out[0] + used;
      room = out.size() - used;
    }
    const std::size_t stretch = (room - kSlack) / 3 < rest ? (room - kSlack) / 3 : rest;
    const unsigned char* const stop = s + stretch;
    const unsigned char* const pairStop = stop < end ? stop : end - 1;

    while (s < stop) {
      // ASCII: sixteen bytes at a time while they last, then eight bytes
      // copied at a time, the pointers moved past those that are ASCII.
      while (stop - s >= 16 && ((load8(s) | load8(s + 8)) & kHighBits) == 0) {
        std::memcpy(d, s, 16);
        s += 16;
        d += 16;
      }
      while (end - s >= 8) {
        const std::uint64_t high = load8(s) & kHighBits;
        std::memcpy(d, s, 8);
        if (high == 0) {
          if (stop - s < 8) break;
          s += 8;
          d += 8;
          continue;
        }
        const unsigned ascii = asciiPrefix(s, high);
        s += ascii;
        d += ascii;
        break;
      }
      while (s < stop && *s < 0x80u) *d++ = static_cast<char>(*s++);
      // Pairs, one after another (a lead byte at the very end has no trail
      // byte and is left to the rest below).
      while (s < pairStop) {
        const unsigned c = *s;
        if (c - 0x81u >= 0x7Eu) break;
        const std::uint32_t v = pairUtf8(c, s[1]);
        if (v == 0) break;
        // Ideographs take three bytes: a branch that is nearly always right
        // lets the next pair go ahead before this one's entry is read.
        if (likely(v >= 0x03000000u)) {
          putPacked(d, v);
          d += 3;
        } else {
          d[0] = static_cast<char>(v & 0xFFu);
          d[1] = static_cast<char>((v >> 8) & 0xFFu);
          d += 2;
        }
        s += 2;
      }
      if (s >= stop || *s < 0x80u) continue;
      // The rest: 0x80, 0xFF, and a lead byte without its trail byte.
      const unsigned c = *s++;
      d = putPacked(d, c == 0x80u ? kEuro : c == 0xFFu ? kF8F5 : kBadPair);
    }
  }
  out.resize(static_cast<std::size_t>(d - &out[0]));
}

void fromUtf8(const char* text, std::size_t n, std::string& out) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = s + n;
  const std::size_t base = out.size();
  out.resize(base + n + kSlack);  // never longer than the input
  char* d = &out[base];

  while (s < end) {
    if (*s < 0x80u) {
      while (end - s >= 16 && ((load8(s) | load8(s + 8)) & kHighBits) == 0) {
        std::memcpy(d, s, 16);
        s += 16;
        d += 16;
      }
      while (end - s >= 8) {
        const std::uint64_t high = load8(s) & kHighBits;
        std::memcpy(d, s, 8);
        if (high == 0) {
          s += 8;
          d += 8;
          continue;
        }
        const unsigned ascii = asciiPrefix(s, high);
        s += ascii;
        d += ascii;
        break;
      }
      while (s < end && *s < 0x80u) *d++ = static_cast<char>(*s++);
      continue;
    }
    // Three-byte characters (most of the BMP, all of CJK) one after another,
    // each read as one word with the byte after it.
    while (end - s >= 4) {
      const std::uint32_t w = load4le(s);
      if ((w & 0xC0C0F0u) != 0x8080E0u) break;  // E0-EF, then two continuation bytes
      const unsigned cp = (w & 0x0Fu) << 12 | (w & 0x3F00u) >> 2 | (w & 0x3F0000u) >> 16;
      unsigned v;
      if (cp - 0x4E00u < kCp936DenseEnd - 0x4E00u) {
        v = kUnicodeToCp936Blocks[kCp936DenseBase + (cp - 0x4E00u)];
      } else {
        if (cp < 0x800u || cp - 0xD800u < 0x800u) break;  // overlong, or a surrogate
        v = lookup(cp);
      }
      d = putCp936(d, v);
      s += 3;
    }
    if (s >= end) break;
    if (*s < 0x80u) continue;
    const unsigned c = *s;
    const std::size_t left = static_cast<std::size_t>(end - s);
    if (c - 0xE0u < 0x10u) {  // three bytes: most of the BMP
      const unsigned lo = c == 0xE0u ? 0xA0u : 0x80u;
      const unsigned hi = c == 0xEDu ? 0x9Fu : 0xBFu;  // no surrogates
      if (left >= 3 && s[1] - lo <= hi - lo && isContinuation(s[2])) {
        d = putCp936(d, lookup(((c & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu)));
        s += 3;
        continue;
      }
      // Ill-formed: the maximal subpart is the lead byte, with the second
      // byte when that one fits.
      s += (left >= 2 && s[1] - lo <= hi - lo) ? 2 : 1;
      *d++ = '?';
      continue;
    }
    if (c - 0xC2u < 0x1Eu) {  // two bytes
      if (left >= 2 && isContinuation(s[1])) {
        d = putCp936(d, lookup(((c & 0x1Fu) << 6) | (s[1] & 0x3Fu)));
        s += 2;
        continue;
      }
      ++s;
      *d++ = '?';
      continue;
    }
    if (c - 0xF0u < 0x05u) {  // four bytes: a surrogate pair in UTF-16
      const unsigned lo = c == 0xF0u ? 0x90u : 0x80u;
      const unsigned hi = c == 0xF4u ? 0x8Fu : 0xBFu;
      if (left >= 2 && s[1] - lo <= hi - lo) {
        if (left >= 3 && isContinuation(s[2])) {
          if (left >= 4 && isContinuation(s[3])) {
            d[0] = '?';  // one "?" for each of the two UTF-16 units
            d[1] = '?';
            d += 2;
            s += 4;
            continue;
          }
          s += 3;
        } else {
          s += 2;
        }
      } else {
        ++s;
      }
      *d++ = '?';
      continue;
    }
    ++s;  // 0x80-0xC1, 0xF5-0xFF never start a character
    *d++ = '?';
  }
  out.resize(static_cast<std::size_t>(d - &out[0]));
}

}  // namespace internal
}  // namespace CorvantSpace
