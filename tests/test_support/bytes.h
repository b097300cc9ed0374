// Texts of given bytes for tables of test cases, and their bytes shown in
// messages: bytes({0xA1, 'x', 0}) (NUL included), utf8Of(cp), spacedHex.
#ifndef CORVANT_TESTS_TEST_SUPPORT_BYTES_H
#define CORVANT_TESTS_TEST_SUPPORT_BYTES_H

#include <cstdio>
#include <initializer_list>
#include <string>

namespace CorvantSpace {
namespace testing {

inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  s.reserve(values.size());
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// The UTF-8 bytes of the code point `cp` (below 0x110000), written here and
// not by the library under test. A surrogate is written as any other value,
// for texts that must be ill-formed.
inline std::string utf8Of(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Each byte of `text` as two upper-case hexadecimal digits and a space
// ("D6 D0 "), for messages.
inline std::string spacedHex(const std::string& text) {
  std::string out;
  char pair[4];
  for (unsigned char c : text) {
    std::snprintf(pair, sizeof pair, "%02X ", c);
    out += pair;
  }
  return out;
}

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_BYTES_H
