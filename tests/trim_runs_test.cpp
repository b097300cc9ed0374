// The trims on texts with long runs of spaces, which they skip eight bytes at
// a time, against a plain byte-by-byte scan.
#include <gtest/gtest.h>

#include <string>

#include "string_helper/StringHelper.h"
#include "tests/text_random.h"

using CorvantSpace::StringHelper;

namespace {

struct Expected {
  std::string left, right, both;
};

Expected plainTrims(const std::string& in) {
  std::size_t first = 0;
  while (first < in.size() && in[first] == ' ') ++first;
  std::size_t end = in.size();
  while (end > 0 && in[end - 1] == ' ') --end;
  return {in.substr(first), in.substr(0, end), first < end ? in.substr(first, end - first) : std::string()};
}

void expectTrims(const std::string& in) {
  const Expected expected = plainTrims(in);
  std::string left = in, right = in, both = in;
  StringHelper::TrimLeftSpace(left);
  StringHelper::TrimRightSpace(right);
  StringHelper::TrimSpace(both);
  ASSERT_EQ(left, expected.left) << testing::PrintToString(in);
  ASSERT_EQ(right, expected.right) << testing::PrintToString(in);
  ASSERT_EQ(both, expected.both) << testing::PrintToString(in);
}

// Spaces only, and one other byte at every place of a run of spaces.
TEST(TrimRuns, OneOtherByteInARunOfSpaces) {
  for (std::size_t n = 0; n <= 40; ++n) {
    expectTrims(std::string(n, ' '));
    for (std::size_t at = 0; at < n; ++at) {
      for (char other : {'x', '\t', '\0', '\x21', '\x1f', '\xa0'}) {
        std::string in(n, ' ');
        in[at] = other;
        expectTrims(in);
      }
    }
  }
}

// Runs of 0 to 40 spaces at both ends around random middles, which may hold
// spaces and the bytes next to 0x20.
TEST(TrimRuns, RandomRunsAroundRandomMiddles) {
  corvant_test::TextRandom random(29);
  const std::string alphabet = std::string("  \x1f\x21\t\n\xa0x", 9) + std::string(1, '\0');
  for (int round = 0; round < 20000; ++round) {
    const std::string in = std::string(random.below(41), ' ') + random.upTo(alphabet, 30) +
                           std::string(random.below(41), ' ');
    expectTrims(in);
  }
}

}  // namespace
