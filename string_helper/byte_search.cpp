// Linear-time byte search (see byte_search.h).
#include "string_helper/byte_search.h"

#include <cstring>

namespace CorvantSpace {
namespace internal {

namespace {

// The quick scan may compare this many bytes in vain per byte it has moved
// past, plus a fixed allowance, before the automaton takes over. Patterns of
// up to eight bytes never reach it: each candidate costs at most the pattern
// length.
constexpr std::size_t kWastePerByte = 8;
constexpr std::size_t kWasteAllowance = 256;

}  // namespace

std::size_t ByteSearcher::find(const char* text, std::size_t size, std::size_t from) {
  if (from > size) return npos;
  const std::size_t m = m_length;
  if (m == 0) return from;
  if (size - from < m) return npos;

  const char first = m_pattern[0];
  const char* const start = text + from;
  const char* const lastStart = text + (size - m);
  const char* p = start;
  std::size_t wasted = 0;
  while (p <= lastStart) {
    const void* hit = std::memchr(p, first, static_cast<std::size_t>(lastStart - p) + 1);
    if (hit == nullptr) return npos;
    p = static_cast<const char*>(hit);
    std::size_t k = 1;
    while (k < m && p[k] == m_pattern[k]) ++k;
    if (k == m) return static_cast<std::size_t>(p - text);
    wasted += k;
    ++p;
    if (wasted > kWastePerByte * static_cast<std::size_t>(p - start) + kWasteAllowance) {
      // Every start before p has been ruled out.
      return findWithAutomaton(text, size, static_cast<std::size_t>(p - text));
    }
  }
  return npos;
}

std::size_t ByteSearcher::findWithAutomaton(const char* text, std::size_t size,
                                            std::size_t from) {
  const std::size_t m = m_length;
  const char* const pat = m_pattern;
  if (m_failure.empty()) {
    // m_failure[q] is the length of the longest proper border of pat[0, q].
    m_failure.assign(m, 0);
    std::size_t border = 0;
    for (std::size_t q = 1; q < m; ++q) {
      while (border > 0 && pat[q] != pat[border]) border = m_failure[border - 1];
      if (pat[q] == pat[border]) ++border;
      m_failure[q] = border;
    }
  }
  std::size_t matched = 0;
  for (std::size_t i = from; i < size; ++i) {
    while (matched > 0 && text[i] != pat[matched]) matched = m_failure[matched - 1];
    if (text[i] == pat[matched]) {
      ++matched;
      if (matched == m) return i + 1 - m;
    }
  }
  return npos;
}

}  // namespace internal
}  // namespace CorvantSpace
