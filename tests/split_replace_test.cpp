// splitString and string_replace: the edge cases as tables, and
// differential tests against plain implementations of the rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "string_helper/StringHelper.h"
#include "tests/test_support/bytes.h"
#include "tests/test_support/TextRandom.h"

using CorvantSpace::StringHelper;
using Words = std::vector<std::string>;

namespace {

using CorvantSpace::testing::bytes;

// A plain scan: walk the text as a C string, a byte at a time, looking each
// one up in the delimiter string with strchr.
Words referenceSplit(const std::string& text, const char* delimiters) {
  Words words;
  std::string word;
  // Stopping at the first NUL makes "a,b\0c,d" give only a and b. It also keeps strchr from being
  // asked for '\0', which would match the terminator of the delimiter string.
  for (const char* p = text.c_str(); *p != '\0'; ++p) {
    if (delimiters != nullptr && std::strchr(delimiters, *p) != nullptr) {
      // Empty words are dropped, so "a,b,,c" gives three words and ",,," none.
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(*p);
    }
  }
  // The last word has no delimiter after it to push it, so it is added here.
  if (!word.empty()) words.push_back(word);
  return words;
}

// Find and replace with std::string, resuming after the inserted text.
std::string referenceReplace(std::string text, const std::string& search,
                             const std::string& replacement) {
  // An empty search text is found at every position, so without this return the loop below would
  // never end.
  if (search.empty()) return text;
  std::size_t at = 0;
  while ((at = text.find(search, at)) != std::string::npos) {
    text.replace(at, search.size(), replacement);
    // Stepping over the inserted text keeps it from being searched again: "aaa" with a -> aa ends
    // as six letters, where rescanning would go on for ever.
    at += replacement.size();
  }
  return text;
}

// string_replace changes its argument in place. Taking the text by value leaves the caller's
// string intact, so the same input can go to the reference afterwards.
std::string replaced(std::string text, const std::string& search, const std::string& replacement) {
  StringHelper::string_replace(text, search, replacement);
  return text;
}

}  // namespace

// ---- Splitting --------------------------------------------------------------

TEST(SplitTest, Cases) {
  struct Case {
    std::string text;
    const char* delimiters;
    Words words;
  };
  // The delimiters are a set of single bytes, not a separator word, so "one" split by "one" leaves
  // nothing. An empty set and a null pointer both mean no delimiters. Texts holding a NUL are
  // given with their length, since a plain literal would end there.
  const Case cases[] = {
      {"a,b,,c", ",", {"a", "b", "c"}},
      {",a,", ",", {"a"}},
      {",,,", ",", {}},
      {"", ",", {}},
      {"", "", {}},
      {"", nullptr, {}},
      {"abc", ",", {"abc"}},
      {"abc", "", {"abc"}},
      {"abc", nullptr, {"abc"}},
      {"a b\tc", " \t", {"a", "b", "c"}},
      {"x, y", ", ", {"x", "y"}},
      {"x, y", " ,,", {"x", "y"}},
      {std::string("a,b\0c,d", 7), ",", {"a", "b"}},
      {std::string("ab\0cd", 5), nullptr, {"ab"}},
      {std::string("\0a", 2), ",", {}},
      // A GBK character whose second byte is '|' (0x7C) is cut.
      {bytes({'a', '|', 0x95, 0x7C, 'b'}), "|", {"a", bytes({0x95}), "b"}},
      {bytes({0xC4, 0xE3, ',', 0xFF}), "\xE3", {bytes({0xC4}), bytes({',', 0xFF})}},
      {"one", "one", {}},
  };
  for (const Case& c : cases) {
    // A null delimiter pointer is printed as the word null, because building a std::string from it
    // is undefined.
    EXPECT_EQ(StringHelper::splitString(c.text, c.delimiters), c.words)
        << testing::PrintToString(c.text) << " / "
        << (c.delimiters ? testing::PrintToString(std::string(c.delimiters)) : "null");
  }
}

// A splitter that wrote terminators into its input, as strtok does, would fail here.
TEST(SplitTest, LeavesTheArgumentAlone) {
  const std::string text = "a,b";
  const char delimiters[] = ",";
  EXPECT_EQ(StringHelper::splitString(text, delimiters), (Words{"a", "b"}));
  EXPECT_EQ(text, "a,b");
  EXPECT_STREQ(delimiters, ",");
}

TEST(SplitTest, MatchesAPlainScan) {
  CorvantSpace::testing::TextRandom random(21);
  const std::string alphabet = CorvantSpace::testing::edgeAlphabet();
  // Delimiters are passed as a C string, where a NUL would cut the set short, so it is taken out
  // of their alphabet. The edge alphabet must contain one: otherwise find returns npos and erase
  // throws. The texts keep their NULs, so ending at the first one is tested too.
  const std::string nonNul = [&] {
    std::string s = alphabet;
    s.erase(s.find('\0'), 1);
    return s;
  }();
  for (int round = 0; round < 30000; ++round) {
    const std::string text = random.upTo(alphabet, 40);
    const std::string delimiters = random.upTo(nonNul, 5);
    ASSERT_EQ(StringHelper::splitString(text, delimiters.c_str()),
              referenceSplit(text, delimiters.c_str()))
        << testing::PrintToString(text) << " / " << testing::PrintToString(delimiters);
  }
}

// No scan state is shared: many threads splitting different texts at once
// each get their own words.
TEST(SplitTest, ConcurrentCallsKeepTheirOwnState) {
  std::vector<std::thread> threads;
  // Each thread writes only its own element and the vector is never resized while they run, so no
  // lock is needed.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      CorvantSpace::testing::TextRandom random(100 + static_cast<unsigned long>(t));
      // Odd and even threads use different letters and delimiters. The ';' separates words in one
      // group and is an ordinary letter in the other, so state leaking between calls would change
      // the words.
      const std::string alphabet = t % 2 ? "ab,;" : "xy ;|";
      const std::string delimiters = t % 2 ? ",;" : " |";
      for (int round = 0; round < 3000; ++round) {
        const std::string text = random.upTo(alphabet, 60);
        if (StringHelper::splitString(text, delimiters.c_str()) !=
            referenceSplit(text, delimiters.c_str())) {
          ++failures[static_cast<std::size_t>(t)];
        }
      }
    });
  }
  // The counts may be read only after every thread has been joined.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// ---- Replacing --------------------------------------------------------------

TEST(ReplaceTest, Cases) {
  struct Case {
    std::string text, search, replacement, result;
  };
  // Hits are taken from left to right without overlap, so "aaa" with aa -> b gives "ba". Inserted
  // text is not searched again: "xaxa" with a -> xa gives "xxaxxa". Matching is by byte, so the
  // last row finds a hit that straddles two double-byte characters.
  const Case cases[] = {
      {"a-b-c", "-", "", "abc"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"aaa", "aa", "b", "ba"},
      {"aaaa", "aa", "b", "bb"},
      {"abab", "ab", "ab", "abab"},
      {"abc", "x", "y", "abc"},
      {"", "a", "b", ""},
      {"abc", "", "y", "abc"},
      {"", "", "y", ""},
      {"abc", "abc", "", ""},
      {"abc", "abcd", "", "abc"},
      {"xaxa", "a", "xa", "xxaxxa"},
      {"2025-03-07 09:05:07", "-", "", "20250307 09:05:07"},
      {"2025-03-07 09:05:07", ":", "-", "2025-03-07 09-05-07"},
      {std::string("a\0b\0", 4), std::string("\0", 1), "<>", "a<>b<>"},
      {bytes({0xC4, 0xE3, 0xC4, 0xE3}), bytes({0xE3, 0xC4}), "|", bytes({0xC4, '|', 0xE3})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replaced(c.text, c.search, c.replacement), c.result)
        << testing::PrintToString(c.text) << " " << c.search << " -> " << c.replacement;
  }
}

// Every hit must use the arguments as they were before the call, though they are the string being
// changed. In the last case both letters a of "aXa" become "aXa" around the middle X, giving
// "aXaXaXa".
TEST(ReplaceTest, SearchOrReplacementMayBeTheTextItself) {
  std::string text = "abc";
  StringHelper::string_replace(text, text, "x");
  EXPECT_EQ(text, "x");
  text = "ab";
  StringHelper::string_replace(text, "a", text);
  EXPECT_EQ(text, "abb");
  text = "aXa";
  StringHelper::string_replace(text, "a", text);
  EXPECT_EQ(text, "aXaXaXa");
}

TEST(ReplaceTest, MatchesFindAndReplace) {
  CorvantSpace::testing::TextRandom random(22);
  const std::string small = "ab";
  const std::string edge = CorvantSpace::testing::edgeAlphabet();
  for (int round = 0; round < 40000; ++round) {
    // Odd rounds use two letters, which makes hits and overlaps frequent; even rounds use the edge
    // bytes. The length limit changes every two rounds, so both alphabets meet short and long
    // texts.
    const std::string& alphabet = round % 2 ? small : edge;
    const std::string text = random.upTo(alphabet, round % 4 < 2 ? 30 : 300);
    const std::string search = random.upTo(round % 2 ? small : std::string("ab,\0", 4), 4);
    const std::string replacement = random.upTo(alphabet, 5);
    ASSERT_EQ(replaced(text, search, replacement), referenceReplace(text, search, replacement))
        << testing::PrintToString(text) << " / " << testing::PrintToString(search) << " / "
        << testing::PrintToString(replacement);
  }
}

// Long search texts on repetitive texts, where the search switches to its
// linear fallback, against the same reference.
TEST(ReplaceTest, RepetitiveTextsAndLongSearchTexts) {
  CorvantSpace::testing::TextRandom random(23);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const std::string unit = random.from("ab", 1 + random.below(4));
    while (text.size() < 3000) text += unit;
    // A few overwritten letters break the repetition, so that partial matches fail at irregular
    // places.
    for (std::size_t k = random.below(6); k > 0; --k) text[random.below(text.size())] = 'b';
    // The piece starts before 2000 and is at most 209 long, so it lies wholly within the text of
    // at least 3000 and occurs there at least once.
    std::string search = text.substr(random.below(2000), 10 + random.below(200));
    // About half the rounds flip the last letter, making a near miss that agrees with the text up
    // to its final byte.
    if (random.below(2)) search.back() = search.back() == 'a' ? 'b' : 'a';
    const std::string replacement = random.upTo("abc", 20);
    ASSERT_EQ(replaced(text, search, replacement), referenceReplace(text, search, replacement))
        << "round " << round;
  }
  // In a run with no b, nearly every position matches 200 letters before failing, the costly case
  // for a plain search.
  const std::string run(50000, 'a');
  const std::string search = std::string(200, 'a') + "b";
  EXPECT_EQ(replaced(run, search, "x"), run);
  // Each hit takes the last 200 letters of a run and its b, leaving 50000 - 200 = 49800 letters in
  // front of each x.
  EXPECT_EQ(replaced(run + "b" + run + "b", search, "x"),
            run.substr(0, 49800) + "x" + run.substr(0, 49800) + "x");
}

// One hit in a long text and many hits in it: every byte outside the hits
// kept in order.
TEST(ReplaceTest, LongTexts) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "ab" + std::to_string(i % 10);
  const std::string expected = referenceReplace(text, "b", "[bb]");
  EXPECT_EQ(replaced(text, "b", "[bb]"), expected);
  // The way back is exact because the original text has no brackets, so each "[bb]" in it comes
  // from one replaced b.
  EXPECT_EQ(replaced(expected, "[bb]", "b"), text);
  // "ab9" ends every tenth group, so this removes 10000 hits spread evenly over the text.
  EXPECT_EQ(replaced(text, "ab9", ""), referenceReplace(text, "ab9", ""));
}
