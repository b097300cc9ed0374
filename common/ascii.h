// ASCII letter case, for both libraries and the tool.
//
// Byte by byte and independent of the host's locale: only 'A'..'Z' and
// 'a'..'z' change; every other byte, including those of multi-byte
// characters, stays as it is.
#ifndef CORVANT_COMMON_ASCII_H
#define CORVANT_COMMON_ASCII_H

#include <cstddef>
#include <string>
#include <string_view>

namespace CorvantSpace {
namespace internal {

// 'A'..'Z' to 'a'..'z'; any other byte unchanged.
constexpr char asciiToLower(char c) {
  return static_cast<unsigned char>(static_cast<unsigned char>(c) - 'A') < 26u ? static_cast<char>(c + ('a' - 'A'))
                                                                                  : c;
}

// 'a'..'z' to 'A'..'Z'; any other byte unchanged.
constexpr char asciiToUpper(char c) {
  return static_cast<unsigned char>(static_cast<unsigned char>(c) - 'a') < 26u ? static_cast<char>(c - ('a' - 'A'))
                                                                                  : c;
}

// asciiToLower / asciiToUpper on every byte of [data, data + size).
inline void asciiLowerInPlace(char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) data[i] = asciiToLower(data[i]);
}

inline void asciiUpperInPlace(char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) data[i] = asciiToUpper(data[i]);
}

inline void asciiLowerInPlace(std::string& text) { asciiLowerInPlace(&text[0], text.size()); }

inline void asciiUpperInPlace(std::string& text) { asciiUpperInPlace(&text[0], text.size()); }

// Whether the texts are equal when ASCII letter case is ignored.
inline bool asciiEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiToLower(a[i]) != asciiToLower(b[i])) return false;
  }
  return true;
}

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_COMMON_ASCII_H
