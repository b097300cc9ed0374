// StringHelper: splitting and replacing.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "string_helper/StringHelper.h"
#include "string_helper/byte_search.h"

namespace CorvantSpace {

namespace {

// A set of bytes: one bit per byte value.
class ByteSet {
 public:
  explicit ByteSet(const char* members) : m_bits{0, 0, 0, 0} {
    if (members == nullptr) return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(members); *p != 0; ++p) {
      m_bits[*p >> 6] |= std::uint64_t{1} << (*p & 63u);
    }
  }
  bool has(char c) const {
    const unsigned char u = static_cast<unsigned char>(c);
    return ((m_bits[u >> 6] >> (u & 63u)) & 1u) != 0;
  }

 private:
  std::uint64_t m_bits[4];
};

}  // namespace

std::vector<std::string> StringHelper::splitString(std::string text, const char* delimiters) {
  std::vector<std::string> words;
  if (text.empty()) return words;
  const ByteSet set(delimiters);
  const char* p = text.data();
  const void* nul = std::memchr(p, 0, text.size());
  const char* const end = nul != nullptr ? static_cast<const char*>(nul) : p + text.size();
  // Count the words first (a word starts wherever a non-delimiter follows a
  // delimiter or the start), so that the list is allocated once.
  std::size_t count = 0;
  bool inDelimiters = true;
  for (const char* q = p; q != end; ++q) {
    const bool delimiter = set.has(*q);
    count += static_cast<std::size_t>(inDelimiters && !delimiter);
    inDelimiters = delimiter;
  }
  words.reserve(count);
  while (p != end) {
    while (p != end && set.has(*p)) ++p;
    if (p == end) break;
    const char* const word = p;
    while (p != end && !set.has(*p)) ++p;
    words.emplace_back(word, static_cast<std::size_t>(p - word));
  }
  return words;
}

void StringHelper::string_replace(std::string& text, const std::string& search,
                                  const std::string& replacement) {
  const std::size_t m = search.size();
  if (m == 0) return;
  const std::size_t r = replacement.size();
  const char* const in = text.data();
  const std::size_t n = text.size();

  internal::ByteSearcher searcher(search.data(), m);
  std::size_t hit = searcher.find(in, n, 0);
  if (hit == internal::ByteSearcher::npos) return;

  // Built out of place, then swapped in: if memory runs out on the way the
  // caller's text is as it was. The result is never longer than the text
  // when the replacement is no longer than the search text; otherwise it
  // grows geometrically from room for one hit.
  std::string result;
  result.reserve(r <= m ? n : n + (r - m));
  std::size_t done = 0;
  do {
    result.append(in + done, hit - done);
    result.append(replacement);
    done = hit + m;
    hit = searcher.find(in, n, done);
  } while (hit != internal::ByteSearcher::npos);
  result.append(in + done, n - done);
  text.swap(result);
}

}  // namespace CorvantSpace
