// Code page 936 converter (see cp936.h).
#include "string_helper/cp936.h"

#include <cstdint>
#include <cstring>

namespace CorvantSpace {
namespace cp936 {

namespace {

#include "string_helper/cp936_tables.inc"

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t load8(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Code point of the pair at p (lead already checked), or 0.
inline unsigned pairAt(unsigned lead, unsigned trail) {
  const unsigned column = trail - 0x40u;  // 0x40-0xFE: 0-190; 0x7F holds 0
  if (column >= 191u) return 0;
  return kCp936ToUnicode[(lead - 0x81u) * 191u + column];
}

inline char* putUtf8(char* d, unsigned u) {  // u in 0x80-0xFFFF
  if (u < 0x800u) {
    d[0] = static_cast<char>(0xC0u | (u >> 6));
    d[1] = static_cast<char>(0x80u | (u & 0x3Fu));
    return d + 2;
  }
  d[0] = static_cast<char>(0xE0u | (u >> 12));
  d[1] = static_cast<char>(0x80u | ((u >> 6) & 0x3Fu));
  d[2] = static_cast<char>(0x80u | (u & 0x3Fu));
  return d + 3;
}

inline unsigned lookup(unsigned cp) {
  return kUnicodeToCp936Blocks[(static_cast<unsigned>(kUnicodeToCp936Index[cp >> kUnicodeToCp936Shift])
                                << kUnicodeToCp936Shift) |
                               (cp & ((1u << kUnicodeToCp936Shift) - 1u))];
}

inline char* putCp936(char* d, unsigned cp) {
  const unsigned v = lookup(cp);
  if (v == 0) {
    *d = '?';
    return d + 1;
  }
  if (v < 0x100u) {
    *d = static_cast<char>(v);
    return d + 1;
  }
  d[0] = static_cast<char>(v >> 8);
  d[1] = static_cast<char>(v & 0xFFu);
  return d + 2;
}

inline bool isContinuation(unsigned b) { return (b & 0xC0u) == 0x80u; }

}  // namespace

unsigned encode(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<unsigned>(codePoint);
  if (codePoint > 0xFFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return lookup(static_cast<unsigned>(codePoint));
}

char32_t decodePair(unsigned char lead, unsigned char trail) {
  if (lead < 0x81 || lead > 0xFE) return 0;
  return pairAt(lead, trail);
}

void toUtf8(const char* text, std::size_t n, std::string& out) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = s + n;
  const std::size_t base = out.size();
  // Pairs give at most 3 bytes for 2 and ASCII 1 for 1, so this is enough
  // unless the text holds many lone lead bytes, 0x80 or 0xFF (1 -> 3).
  out.resize(base + n + n / 2 + 8);
  char* d = &out[base];
  char* dEnd = &out[0] + out.size();

  while (s < end) {
    if (static_cast<std::size_t>(dEnd - d) < 8) {  // room for the worst case of the rest
      const std::size_t used = static_cast<std::size_t>(d - &out[0]);
      out.resize(used + 3 * static_cast<std::size_t>(end - s) + 8);
      d = &out[0] + used;
      dEnd = &out[0] + out.size();
    }
    unsigned c = *s;
    if (c < 0x80u) {
      // ASCII: eight at a time while they last (room >= 8 is kept by the
      // reservation: ASCII never outgrows its input).
      while (end - s >= 8 && dEnd - d >= 8) {
        const std::uint64_t w = load8(s);
        if (w & kHighBits) break;
        std::memcpy(d, s, 8);
        s += 8;
        d += 8;
      }
      while (s < end && *s < 0x80u && d < dEnd) *d++ = static_cast<char>(*s++);
      continue;
    }
    if (c >= 0x81u && c <= 0xFEu) {
      if (end - s >= 2) {
        const unsigned u = pairAt(c, s[1]);
        if (u != 0) {
          d = putUtf8(d, u);
          s += 2;
          continue;
        }
      }
      d = putUtf8(d, static_cast<unsigned>(kBadPairSubstitute));
      ++s;
      continue;
    }
    d = putUtf8(d, c == 0x80u ? 0x20ACu : 0xF8F5u);  // the two single bytes above ASCII
    ++s;
  }
  out.resize(static_cast<std::size_t>(d - &out[0]));
}

void fromUtf8(const char* text, std::size_t n, std::string& out) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = s + n;
  const std::size_t base = out.size();
  out.resize(base + n);  // never longer than the input
  char* d = &out[base];

  while (s < end) {
    const unsigned c = *s;
    if (c < 0x80u) {
      while (end - s >= 8) {
        const std::uint64_t w = load8(s);
        if (w & kHighBits) break;
        std::memcpy(d, s, 8);
        s += 8;
        d += 8;
      }
      while (s < end && *s < 0x80u) *d++ = static_cast<char>(*s++);
      continue;
    }
    const std::size_t left = static_cast<std::size_t>(end - s);
    if (c >= 0xE0u && c <= 0xEFu) {  // three bytes: most of the BMP
      const unsigned lo = c == 0xE0u ? 0xA0u : 0x80u;
      const unsigned hi = c == 0xEDu ? 0x9Fu : 0xBFu;  // no surrogates
      if (left >= 2 && s[1] >= lo && s[1] <= hi) {
        if (left >= 3 && isContinuation(s[2])) {
          d = putCp936(d, ((c & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu));
          s += 3;
          continue;
        }
        s += 2;  // maximal subpart of two bytes
      } else {
        ++s;
      }
      *d++ = '?';
      continue;
    }
    if (c >= 0xC2u && c <= 0xDFu) {  // two bytes
      if (left >= 2 && isContinuation(s[1])) {
        d = putCp936(d, ((c & 0x1Fu) << 6) | (s[1] & 0x3Fu));
        s += 2;
        continue;
      }
      ++s;
      *d++ = '?';
      continue;
    }
    if (c >= 0xF0u && c <= 0xF4u) {  // four bytes: a surrogate pair in UTF-16
      const unsigned lo = c == 0xF0u ? 0x90u : 0x80u;
      const unsigned hi = c == 0xF4u ? 0x8Fu : 0xBFu;
      if (left >= 2 && s[1] >= lo && s[1] <= hi) {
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

}  // namespace cp936
}  // namespace CorvantSpace
