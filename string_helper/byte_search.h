// Finding a run of bytes in a text in linear time (used by isSubStr and
// string_replace; not exported).
//
// The usual search (memchr for the first byte of the pattern, then memcmp)
// is fastest on real texts but takes time proportional to text length times
// pattern length on texts such as "aaaa...a" searched for "aa...ab". The
// searcher below starts with that scan, counts the bytes it compares in
// vain, and once they outweigh the ground it has covered it finishes the
// search with a Knuth-Morris-Pratt automaton, whose table it builds once and
// keeps for later searches with the same pattern. A search from `from` that
// ends at `found` therefore costs O(found - from + pattern length).
#ifndef CORVANT_STRING_HELPER_BYTE_SEARCH_H
#define CORVANT_STRING_HELPER_BYTE_SEARCH_H

#include <cstddef>
#include <vector>

namespace CorvantSpace {
namespace internal {

class ByteSearcher {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // `pattern` must stay valid and unchanged while the searcher is used.
  ByteSearcher(const char* pattern, std::size_t length) noexcept
      : m_pattern(pattern), m_length(length) {}

  // Position of the first occurrence of the pattern in text[from, size), or
  // npos. An empty pattern is found at `from` (when from <= size).
  std::size_t find(const char* text, std::size_t size, std::size_t from);

 private:
  std::size_t findWithAutomaton(const char* text, std::size_t size, std::size_t from);

  const char* m_pattern;
  std::size_t m_length;
  // Failure links of the automaton, built on first need.
  std::vector<std::size_t> m_failure;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_BYTE_SEARCH_H
