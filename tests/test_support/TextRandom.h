// Random byte strings for the text utilities' differential tests, drawn
// from small alphabets that hit the edge cases often.
#ifndef CORVANT_TESTS_TEST_SUPPORT_TEXTRANDOM_H
#define CORVANT_TESTS_TEST_SUPPORT_TEXTRANDOM_H

#include <cstddef>
#include <random>
#include <string>

namespace CorvantSpace::testing {

class TextRandom {
 public:
  explicit TextRandom(unsigned long stream) : m_engine(stream) {}

  std::size_t below(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(m_engine);
  }

  // `length` bytes, each drawn from `alphabet` (which may hold NUL).
  std::string from(const std::string& alphabet, std::size_t length) {
    std::string s(length, '\0');
    for (char& c : s) c = alphabet[below(alphabet.size())];
    return s;
  }

  // Up to `maxLength` bytes from `alphabet`, the length drawn too.
  std::string upTo(const std::string& alphabet, std::size_t maxLength) {
    return from(alphabet, below(maxLength + 1));
  }

  // `length` bytes of any value.
  std::string anyBytes(std::size_t length) {
    std::string s(length, '\0');
    for (char& c : s) c = static_cast<char>(below(256));
    return s;
  }

 private:
  std::mt19937_64 m_engine;
};

// White space of every kind, NUL, high bytes, signs, "x", letters, digits
// and delimiters.
inline std::string edgeAlphabet() {
  return std::string(" \t\n\v\f\r\0\x80\xA0\xC4\xE3\xFF+-xX0179aAfFgG,;|", 29);
}

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TESTS_TEST_SUPPORT_TEXTRANDOM_H
