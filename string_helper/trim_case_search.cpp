// StringHelper: trimming, case and searching.
//
// Byte by byte and independent of the host's locale: the trims know only the
// byte 0x20, the case changes only the ASCII letters.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/ascii.h"
#include "string_helper/StringHelper.h"
#include "string_helper/byte_search.h"

namespace CorvantSpace {

namespace {

// A byte position as the interface reports it: -1 for none, and -1 too for
// a position that an int cannot hold (texts of 2^31 bytes or more).
inline int toPosition(std::size_t position) {
  return position <= static_cast<std::size_t>(INT_MAX) ? static_cast<int>(position) : -1;
}

// Position of the last byte equal to `c` in [data, data + n), or n when there
// is none. Eight bytes at a time: a word holds the byte exactly when the word
// XOR c repeated has a zero byte.
std::size_t lastByte(const char* data, std::size_t n, char c) {
  const unsigned char uc = static_cast<unsigned char>(c);
  const std::uint64_t ones = 0x0101010101010101ull;
  const std::uint64_t highs = 0x8080808080808080ull;
  const std::uint64_t pattern = ones * uc;
  std::size_t end = n;
  while (end >= 8) {
    std::uint64_t word;
    std::memcpy(&word, data + end - 8, 8);
    const std::uint64_t x = word ^ pattern;
    if (((x - ones) & ~x & highs) != 0) break;  // the byte is in this word
    end -= 8;
  }
  while (end > 0) {
    --end;
    if (static_cast<unsigned char>(data[end]) == uc) return end;
  }
  return n;
}

}  // namespace

// ---- Trimming ---------------------------------------------------------------

namespace {

constexpr std::uint64_t kSpaces = 0x2020202020202020ull;

// The first position from `i` on whose byte is not 0x20, or n.
std::size_t skipSpacesForward(const char* p, std::size_t i, std::size_t n) {
  while (n - i >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word != kSpaces) break;
    i += 8;
  }
  while (i < n && p[i] == ' ') ++i;
  return i;
}

// One past the last position below `n` whose byte is not 0x20, or `from`.
std::size_t skipSpacesBackward(const char* p, std::size_t from, std::size_t n) {
  while (n - from >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p + n - 8, 8);
    if (word != kSpaces) break;
    n -= 8;
  }
  while (n > from && p[n - 1] == ' ') --n;
  return n;
}

}  // namespace

void StringHelper::TrimLeftSpace(std::string& text) {
  const std::size_t i = skipSpacesForward(text.data(), 0, text.size());
  if (i != 0) text.erase(0, i);
}

void StringHelper::TrimRightSpace(std::string& text) {
  const std::size_t n = skipSpacesBackward(text.data(), 0, text.size());
  if (n != text.size()) text.erase(n);
}

// The same text as TrimLeftSpace then TrimRightSpace; the tail goes first, so
// that the bytes moved to the front are only those that stay.
void StringHelper::TrimSpace(std::string& text) {
  const std::size_t first = skipSpacesForward(text.data(), 0, text.size());
  const std::size_t end = skipSpacesBackward(text.data(), first, text.size());
  if (end != text.size()) text.erase(end);
  if (first != 0) text.erase(0, first);
}

// ---- Case -------------------------------------------------------------------

std::string StringHelper::strToLower(std::string text) {
  internal::asciiLowerInPlace(text);
  return text;
}

std::string StringHelper::strToUpper(std::string text) {
  internal::asciiUpperInPlace(text);
  return text;
}

std::string StringHelper::strFirstLower(std::string text) {
  if (!text.empty()) text[0] = internal::asciiToLower(text[0]);
  return text;
}

std::string StringHelper::strFirstUpper(std::string text) {
  if (!text.empty()) text[0] = internal::asciiToUpper(text[0]);
  return text;
}

// ---- Searching --------------------------------------------------------------

int StringHelper::firstCharIndex(std::string text, char c) {
  if (text.empty()) return -1;
  const void* hit = std::memchr(text.data(), static_cast<unsigned char>(c), text.size());
  if (hit == nullptr) return -1;
  return toPosition(static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()));
}

int StringHelper::lastCharIndex(std::string text, char c) {
  const std::size_t n = text.size();
  const std::size_t position = lastByte(text.data(), n, c);
  return position == n ? -1 : toPosition(position);
}

bool StringHelper::isSubStr(std::string text, std::string part) {
  internal::ByteSearcher searcher(part.data(), part.size());
  return searcher.find(text.data(), text.size(), 0) != internal::ByteSearcher::npos;
}

bool StringHelper::stringStartWith(std::string text, std::string prefix) {
  const std::size_t m = prefix.size();
  return text.size() >= m && (m == 0 || std::memcmp(text.data(), prefix.data(), m) == 0);
}

bool StringHelper::stringEndWith(std::string text, std::string suffix) {
  const std::size_t n = text.size();
  const std::size_t m = suffix.size();
  return n >= m && (m == 0 || std::memcmp(text.data() + (n - m), suffix.data(), m) == 0);
}

}  // namespace CorvantSpace
