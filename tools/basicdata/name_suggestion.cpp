#include "tools/basicdata/name_suggestion.h"

#include <algorithm>

#include "common/ascii.h"

namespace CorvantSpace {
namespace tool {

std::size_t editDistance(std::string_view a, std::string_view b) {
  using internal::asciiToLower;
  // Three rows of the optimal-string-alignment table.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = asciiToLower(a[i - 1]) == asciiToLower(b[j - 1]);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      // A swap of neighbours extends the entry two rows up and two columns left by one edit, so
      // "nmae" is 1 from "name", not 2.
      if (i > 1 && j > 1 && asciiToLower(a[i - 1]) == asciiToLower(b[j - 2]) &&
          asciiToLower(a[i - 2]) == asciiToLower(b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::string_view nearestName(std::string_view typed, const std::vector<std::string_view>& candidates) {
  for (const std::string_view candidate : candidates) {
    if (internal::asciiEqualIgnoringCase(typed, candidate)) return candidate;
  }
  std::string_view best;
  std::size_t bestDistance = 3;  // anything further is no suggestion
  for (const std::string_view candidate : candidates) {
    // The distance is at least the difference in length: a name of another
    // length is passed over without comparing it (a mistyped key of 100 MB
    // costs nothing).
    const std::size_t longer = std::max(typed.size(), candidate.size());
    if (longer - std::min(typed.size(), candidate.size()) >= bestDistance) continue;
    const std::size_t distance = editDistance(typed, candidate);
    if (distance < bestDistance && 2 * distance < std::max(typed.size(), candidate.size())) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace tool
}  // namespace CorvantSpace
