// "Did you mean ...?" for the basicdata tool: the nearest of a list of names
// to a mistyped one.
#ifndef CORVANT_TOOLS_BASICDATA_NAME_SUGGESTION_H
#define CORVANT_TOOLS_BASICDATA_NAME_SUGGESTION_H

#include <cstddef>
#include <string_view>
#include <vector>

namespace CorvantSpace {
namespace tool {

// The number of single-byte edits (insert, delete, replace, swap of two
// neighbours) that turn `a` into `b`, ASCII letter case ignored.
std::size_t editDistance(std::string_view a, std::string_view b);

// The candidate nearest to `typed`: the first one that equals it when
// letter case is ignored, else the first at the smallest edit distance when
// that distance is small for the name's length (at most 2, and less than
// half of it). Empty when none is near. Only candidates within two bytes of
// the typed name's length are compared, so the work is bounded by the
// candidates' lengths, whatever the length of `typed`.
std::string_view nearestName(std::string_view typed, const std::vector<std::string_view>& candidates);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_NAME_SUGGESTION_H
