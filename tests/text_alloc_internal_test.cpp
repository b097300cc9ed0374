// The text utilities when memory runs out: the allocation failure escapes
// as std::bad_alloc, string_replace leaves the caller's text as it was, and
// the trims need no memory at all. The program replaces the global
// operator new (tests/test_support/allocation_limit.h) so that the n-th
// allocation from a chosen point fails.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "string_helper/StringHelper.h"
#include "tests/test_support/allocation_limit.h"

using CorvantSpace::StringHelper;

using CorvantSpace::testing::AllocationLimit;
using CorvantSpace::testing::g_allocationsLeft;

namespace {

// Runs string_replace with 0, 1, 2, ... allocations allowed until it
// succeeds; every failed run must leave the text exactly as it was. Returns
// how many runs failed.
int replaceUnderLimits(const std::string& original, const std::string& search,
                       const std::string& replacement, const std::string& expected) {
  int failures = 0;
  for (long allowed = 0;; ++allowed) {
    std::string text = original;
    bool ran = false;
    try {
      AllocationLimit limit(allowed);
      StringHelper::string_replace(text, search, replacement);
      ran = true;
    } catch (const std::bad_alloc&) {
      ++failures;
    }
    if (ran) {
      EXPECT_EQ(text, expected) << allowed << " allocations allowed";
      return failures;
    }
    EXPECT_EQ(text, original) << allowed << " allocations allowed";
    if (allowed > 1000) {
      ADD_FAILURE() << "string_replace never succeeded";
      return failures;
    }
  }
}

}  // namespace

TEST(TextMemoryTest, ReplaceLeavesTheTextWhenMemoryRunsOut) {
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "ab-";
  std::string shrunk, grown;
  for (int i = 0; i < 2000; ++i) {
    shrunk += "ab";
    grown += "ab<-->";
  }
  EXPECT_GE(replaceUnderLimits(many, "-", "", shrunk), 1);
  EXPECT_GE(replaceUnderLimits(many, "-", "<-->", grown), 1);
  // A long search text on a repetitive text: the searcher's own table too.
  const std::string run(5000, 'a');
  const std::string search = std::string(300, 'a') + "b";
  EXPECT_GE(replaceUnderLimits(run + "b" + run, search, "X",
                               run.substr(0, 4700) + "X" + run),
            1);
  // Nothing to replace: nothing allocated, nothing changed.
  EXPECT_EQ(replaceUnderLimits(many, "zz", "y", many), 0);
}

TEST(TextMemoryTest, TrimsNeedNoMemory) {
  std::string text = std::string(100, ' ') + std::string(100, 'x') + std::string(100, ' ');
  {
    AllocationLimit none(0);
    StringHelper::TrimLeftSpace(text);
    StringHelper::TrimRightSpace(text);
    StringHelper::TrimSpace(text);
  }
  EXPECT_EQ(text, std::string(100, 'x'));
}

// Elsewhere only std::bad_alloc escapes, whichever allocation fails, and a
// call that gets its memory gives the full result.
TEST(TextMemoryTest, OnlyBadAllocEscapes) {
  std::string csv;
  std::vector<std::string> words;
  for (int i = 0; i < 200; ++i) {
    words.push_back("word" + std::to_string(i));
    csv += words.back() + ",";
  }
  const std::string hex(400, 'a');
  const std::string bytes(200, '\xAA');
  const std::string upper(400, 'A');
  const std::string part = std::string(300, 'a') + "b";
  int splitFailures = 0;
  int otherFailures = 0;
  for (long allowed = 0; allowed < 300; ++allowed) {
    try {
      AllocationLimit limit(allowed);
      const std::vector<std::string> got = StringHelper::splitString(csv, ",");
      g_allocationsLeft = -1;
      ASSERT_EQ(got, words) << allowed << " allocations allowed";
    } catch (const std::bad_alloc&) {
      ++splitFailures;
    }
    try {
      AllocationLimit limit(allowed);
      const std::string got = StringHelper::HexToStr(hex);
      const std::string up = StringHelper::strToUpper(hex);
      const bool found = StringHelper::isSubStr(hex, part);
      g_allocationsLeft = -1;
      ASSERT_EQ(got, bytes);
      ASSERT_EQ(up, upper);
      ASSERT_FALSE(found);
    } catch (const std::bad_alloc&) {
      ++otherFailures;
    }
  }
  EXPECT_GT(splitFailures, 0);
  EXPECT_GT(otherFailures, 0);
}
