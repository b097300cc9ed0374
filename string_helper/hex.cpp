// StringHelper: hexadecimal text (StringToHex, HexToStr).
#include <iostream>
#include <new>
#include <string>

#include "string_helper/StringHelper.h"

namespace CorvantSpace {

namespace {

const char kDigits[] = "0123456789ABCDEF";

// What a byte is to a strtol-style reading in base 16: the value of a
// hexadecimal digit (0 to 15), or one of the classes below. White space is
// that of the "C" locale, whatever locale the host has set.
enum : unsigned char { kSpace = 16, kPlus = 17, kMinus = 18, kOther = 19 };

struct HexClassTable {
  unsigned char of[256];
  constexpr HexClassTable() : of() {
    for (int c = 0; c < 256; ++c) of[c] = kOther;
    for (int d = 0; d < 10; ++d) of['0' + d] = static_cast<unsigned char>(d);
    for (int d = 0; d < 6; ++d) {
      of['A' + d] = static_cast<unsigned char>(10 + d);
      of['a' + d] = static_cast<unsigned char>(10 + d);
    }
    for (const char* p = " \t\n\v\f\r"; *p != '\0'; ++p) of[static_cast<unsigned char>(*p)] = kSpace;
    of[static_cast<unsigned char>('+')] = kPlus;
    of[static_cast<unsigned char>('-')] = kMinus;
  }
};

constexpr HexClassTable kHexClass;

inline unsigned classOf(char c) { return kHexClass.of[static_cast<unsigned char>(c)]; }

// The byte that strtol(piece, nullptr, 16) & 0xFF gives for the one- or
// two-character piece `first` `second` (`second` is ignored when `single`).
// With at most two characters, "0x" never starts a prefix: it reads as 0.
inline unsigned char pieceValue(char first, char second, bool single) {
  const unsigned a = classOf(first);
  if (single) return static_cast<unsigned char>(a < 16 ? a : 0);
  const unsigned b = classOf(second);
  if (a < 16) return static_cast<unsigned char>(b < 16 ? (a << 4) | b : a);
  if (b >= 16) return 0;  // nothing after the space or sign is a digit
  switch (a) {
    case kSpace:
    case kPlus:
      return static_cast<unsigned char>(b);
    case kMinus:
      return static_cast<unsigned char>((0x100u - b) & 0xFFu);
    default:
      return 0;
  }
}

}  // namespace

std::string StringHelper::StringToHex(const std::string& bytes) {
  const std::size_t n = bytes.size();
  std::string hex(2 * n, '\0');
  const char* in = bytes.data();
  char* out = &hex[0];
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned v = static_cast<unsigned char>(in[i]);
    out[2 * i] = kDigits[v >> 4];
    out[2 * i + 1] = kDigits[v & 15u];
  }

  // The echo. A failed write (a bad stream, or one that throws on failure)
  // leaves the result as it is; the stream's state is the host's to see.
  try {
    std::cout.write(hex.data(), static_cast<std::streamsize>(hex.size()));
    std::cout.put('\n');
    std::cout.flush();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return hex;
}

std::string StringHelper::HexToStr(const std::string& hex) {
  const std::size_t n = hex.size();
  const std::size_t pairs = n / 2;
  std::string bytes(pairs + (n & 1u), '\0');
  const char* in = hex.data();
  char* out = &bytes[0];
  for (std::size_t i = 0; i < pairs; ++i) {
    const unsigned a = classOf(in[2 * i]);
    const unsigned b = classOf(in[2 * i + 1]);
    out[i] = static_cast<char>((a | b) < 16 ? (a << 4) | b
                                            : pieceValue(in[2 * i], in[2 * i + 1], false));
  }
  if (n & 1u) out[pairs] = static_cast<char>(pieceValue(in[n - 1], '\0', true));
  return bytes;
}

}  // namespace CorvantSpace
