// Trimming, case and searching: the edge cases as tables, and differential
// tests against the C library in the "C" locale and plain scans.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <clocale>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "string_helper/StringHelper.h"
#include "tests/test_support/bytes.h"
#include "tests/test_support/TextRandom.h"

using CorvantSpace::StringHelper;

namespace {

using CorvantSpace::testing::bytes;

std::string trimmedLeft(std::string s) {
  StringHelper::TrimLeftSpace(s);
  return s;
}
std::string trimmedRight(std::string s) {
  StringHelper::TrimRightSpace(s);
  return s;
}
std::string trimmed(std::string s) {
  StringHelper::TrimSpace(s);
  return s;
}

}  // namespace

// ---- Trimming ---------------------------------------------------------------

TEST(TrimTest, Cases) {
  struct Case {
    std::string in, left, right, both;
  };
  const Case cases[] = {
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"\ta ", "\ta ", "\ta", "\ta"},
      {"   ", "", "", ""},
      {" ", "", "", ""},
      {"", "", "", ""},
      {"abc", "abc", "abc", "abc"},
      {"\n a \r", "\n a \r", "\n a \r", "\n a \r"},
      {std::string(" \0 ", 3), std::string("\0 ", 2), std::string(" \0", 2), std::string("\0", 1)},
      {" \v\f ", "\v\f ", " \v\f", "\v\f"},
      // The GBK full-width space (A1 A1) is not a space here.
      {bytes({0xA1, 0xA1, 'x', 0xA1, 0xA1}), bytes({0xA1, 0xA1, 'x', 0xA1, 0xA1}),
       bytes({0xA1, 0xA1, 'x', 0xA1, 0xA1}), bytes({0xA1, 0xA1, 'x', 0xA1, 0xA1})},
      {bytes({' ', 0xA0, ' '}), bytes({0xA0, ' '}), bytes({' ', 0xA0}), bytes({0xA0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimmedLeft(c.in), c.left) << testing::PrintToString(c.in);
    EXPECT_EQ(trimmedRight(c.in), c.right) << testing::PrintToString(c.in);
    EXPECT_EQ(trimmed(c.in), c.both) << testing::PrintToString(c.in);
  }
}

namespace {

// The trims by a plain byte-by-byte scan.
struct PlainTrims {
  std::string left, right, both;
};

PlainTrims plainTrims(const std::string& in) {
  std::size_t first = 0;
  while (first < in.size() && in[first] == ' ') ++first;
  std::size_t end = in.size();
  while (end > 0 && in[end - 1] == ' ') --end;
  return {in.substr(first), in.substr(0, end), first < end ? in.substr(first, end - first) : std::string()};
}

void expectPlainTrims(const std::string& in) {
  const PlainTrims expected = plainTrims(in);
  ASSERT_EQ(trimmedLeft(in), expected.left) << testing::PrintToString(in);
  ASSERT_EQ(trimmedRight(in), expected.right) << testing::PrintToString(in);
  ASSERT_EQ(trimmed(in), expected.both) << testing::PrintToString(in);
}

}  // namespace

TEST(TrimTest, MatchesAPlainScan) {
  CorvantSpace::testing::TextRandom random(11);
  const std::string alphabet = CorvantSpace::testing::edgeAlphabet() + "    ";
  for (int round = 0; round < 20000; ++round) {
    expectPlainTrims(random.upTo(alphabet, 24));
  }
}

// The trims skip runs of spaces eight bytes at a time: spaces only, and one
// other byte at every place of a run of spaces.
TEST(TrimTest, OneOtherByteInARunOfSpaces) {
  for (std::size_t n = 0; n <= 40; ++n) {
    expectPlainTrims(std::string(n, ' '));
    for (std::size_t at = 0; at < n; ++at) {
      for (char other : {'x', '\t', '\0', '\x21', '\x1f', '\xa0'}) {
        std::string in(n, ' ');
        in[at] = other;
        expectPlainTrims(in);
      }
    }
  }
}

// Runs of 0 to 40 spaces at both ends around random middles, which may hold
// spaces and the bytes next to 0x20.
TEST(TrimTest, RandomRunsAroundRandomMiddles) {
  CorvantSpace::testing::TextRandom random(29);
  const std::string alphabet = std::string("  \x1f\x21\t\n\xa0x", 9) + std::string(1, '\0');
  for (int round = 0; round < 20000; ++round) {
    const std::string in = std::string(random.below(41), ' ') + random.upTo(alphabet, 30) +
                           std::string(random.below(41), ' ');
    expectPlainTrims(in);
  }
}

// ---- Case -------------------------------------------------------------------

TEST(CaseTest, Cases) {
  struct Case {
    std::string in, lower, upper, firstLower, firstUpper;
  };
  const Case cases[] = {
      {"ABC def 123", "abc def 123", "ABC DEF 123", "aBC def 123", "ABC def 123"},
      {"Main Deck 2", "main deck 2", "MAIN DECK 2", "main Deck 2", "Main Deck 2"},
      {bytes({0xC4, 0xE3, 'a'}), bytes({0xC4, 0xE3, 'a'}), bytes({0xC4, 0xE3, 'A'}),
       bytes({0xC4, 0xE3, 'a'}), bytes({0xC4, 0xE3, 'a'})},
      {"ABC", "abc", "ABC", "aBC", "ABC"},
      {"abc", "abc", "ABC", "abc", "Abc"},
      {"1abc", "1abc", "1ABC", "1abc", "1abc"},
      {"", "", "", "", ""},
      {"@[`{", "@[`{", "@[`{", "@[`{", "@[`{"},  // the neighbours of the letters
      {std::string("A\0b", 3), std::string("a\0b", 3), std::string("A\0B", 3),
       std::string("a\0b", 3), std::string("A\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringHelper::strToLower(c.in), c.lower) << testing::PrintToString(c.in);
    EXPECT_EQ(StringHelper::strToUpper(c.in), c.upper) << testing::PrintToString(c.in);
    EXPECT_EQ(StringHelper::strFirstLower(c.in), c.firstLower) << testing::PrintToString(c.in);
    EXPECT_EQ(StringHelper::strFirstUpper(c.in), c.firstUpper) << testing::PrintToString(c.in);
  }
}

// Every byte value against the C library's tolower / toupper in the "C"
// locale, alone, first and inside a text.
TEST(CaseTest, EveryByteMatchesTheCLocale) {
  ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  std::string all, lower, upper;
  for (int v = 0; v < 256; ++v) {
    all.push_back(static_cast<char>(v));
    lower.push_back(static_cast<char>(std::tolower(v)));
    upper.push_back(static_cast<char>(std::toupper(v)));
  }
  EXPECT_EQ(StringHelper::strToLower(all), lower);
  EXPECT_EQ(StringHelper::strToUpper(all), upper);
  for (int v = 0; v < 256; ++v) {
    const std::string one = bytes({v, 'q', 'Q'});
    EXPECT_EQ(StringHelper::strFirstLower(one), bytes({std::tolower(v), 'q', 'Q'})) << v;
    EXPECT_EQ(StringHelper::strFirstUpper(one), bytes({std::toupper(v), 'q', 'Q'})) << v;
  }
}

// Under a single-byte Latin-1 locale the C library re-cases E4 and C4;
// these members must not.
TEST(CaseTest, HighBytesStayUnderALatin1Locale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* names[] = {"en_US.ISO-8859-1", "en_US.iso88591", "de_DE.ISO-8859-1",
                         "de_DE.iso88591",   "fr_FR.ISO-8859-1", "en_GB.ISO-8859-1",
                         "C.ISO-8859-1",     "de_DE",            "en_US"};
  const char* found = nullptr;
  volatile int aUmlaut = 0xE4;
  for (const char* name : names) {
    // The byte goes through a volatile: GCC folds toupper of a constant as
    // in the "C" locale.
    if (std::setlocale(LC_ALL, name) != nullptr && std::toupper(aUmlaut) == 0xC4) {
      found = name;
      break;
    }
  }
  if (found == nullptr) {
    std::setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no Latin-1 locale on this machine";
  }
  std::string high;
  for (int v = 0x80; v < 0x100; ++v) high.push_back(static_cast<char>(v));
  const std::string text = high + "aZ";
  const std::string lower = StringHelper::strToLower(text);
  const std::string upper = StringHelper::strToUpper(text);
  const std::string firstLower = StringHelper::strFirstLower(bytes({0xC4, 'A'}));
  const std::string firstUpper = StringHelper::strFirstUpper(bytes({0xE4, 'a'}));
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(lower, high + "az") << "under " << found;
  EXPECT_EQ(upper, high + "AZ") << "under " << found;
  EXPECT_EQ(firstLower, bytes({0xC4, 'A'}));
  EXPECT_EQ(firstUpper, bytes({0xE4, 'a'}));
}

// ---- Searching --------------------------------------------------------------

TEST(SearchTest, CharIndexCases) {
  struct Case {
    std::string text;
    char c;
    int first, last;
  };
  const Case cases[] = {
      {"a.b.c", '.', 1, 3},
      {"abc", 'a', 0, 0},
      {"abc", 'x', -1, -1},
      {"", 'a', -1, -1},
      {"", '\0', -1, -1},
      {std::string("a\0b\0", 4), '\0', 1, 3},
      {bytes({0xC4, 0xE3, 0xC4}), static_cast<char>(0xC4), 0, 2},
      {"0123456789abcdef0123456789", '0', 0, 16},
      {"x0123456789abcdef0123456789", 'x', 0, 0},
      {"0123456789abcdef0123456789x", 'x', 26, 26},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringHelper::firstCharIndex(c.text, c.c), c.first) << testing::PrintToString(c.text);
    EXPECT_EQ(StringHelper::lastCharIndex(c.text, c.c), c.last) << testing::PrintToString(c.text);
  }
}

TEST(SearchTest, CharIndexMatchesFindAndRfind) {
  CorvantSpace::testing::TextRandom random(12);
  const std::string alphabet = CorvantSpace::testing::edgeAlphabet();
  for (int round = 0; round < 20000; ++round) {
    // Lengths around the eight-byte steps of the reverse scan.
    const std::string text = random.upTo(alphabet + std::string(20, 'q'), 70);
    const char c = alphabet[random.below(alphabet.size())];
    const std::size_t first = text.find(c);
    const std::size_t last = text.rfind(c);
    ASSERT_EQ(StringHelper::firstCharIndex(text, c),
              first == std::string::npos ? -1 : static_cast<int>(first));
    ASSERT_EQ(StringHelper::lastCharIndex(text, c),
              last == std::string::npos ? -1 : static_cast<int>(last));
  }
}

TEST(SearchTest, TwoStringCases) {
  struct Case {
    std::string text, piece;
    bool sub, starts, ends;
  };
  const Case cases[] = {
      {"hello", "ell", true, false, false},
      {"ell", "hello", false, false, false},
      {"Hello", "hello", false, false, false},
      {"abc", "", true, true, true},
      {"", "", true, true, true},
      {"", "a", false, false, false},
      {"abc", "ab", true, true, false},
      {"abc", "abcd", false, false, false},
      {"abc", "abc", true, true, true},
      {"abc", "bc", true, false, true},
      {"abc", "xabc", false, false, false},
      {std::string("a\0b", 3), std::string("\0b", 2), true, false, true},
      {std::string("a\0b", 3), std::string("a\0", 2), true, true, false},
      {std::string("a\0b", 3), std::string("a\0c", 3), false, false, false},
      {bytes({0xC4, 0xE3, 'x'}), bytes({0xE3}), true, false, false},
  };
  for (const Case& c : cases) {
    const std::string label = testing::PrintToString(c.text) + " / " + testing::PrintToString(c.piece);
    EXPECT_EQ(StringHelper::isSubStr(c.text, c.piece), c.sub) << label;
    EXPECT_EQ(StringHelper::stringStartWith(c.text, c.piece), c.starts) << label;
    EXPECT_EQ(StringHelper::stringEndWith(c.text, c.piece), c.ends) << label;
  }
}

TEST(SearchTest, TwoStringMatchesStdString) {
  CorvantSpace::testing::TextRandom random(13);
  const std::string small = "ab";
  const std::string edge = CorvantSpace::testing::edgeAlphabet();
  for (int round = 0; round < 40000; ++round) {
    const std::string& alphabet = round % 2 ? small : edge;
    const std::string text = random.upTo(alphabet, round % 4 < 2 ? 30 : 400);
    std::string piece;
    if (random.below(3) == 0 || text.empty()) {
      piece = random.upTo(alphabet, 12);
    } else {
      // Often a real piece of the text, sometimes with one byte changed.
      const std::size_t at = random.below(text.size());
      piece = text.substr(at, random.below(text.size() - at + 1));
      if (!piece.empty() && random.below(2) == 0) {
        piece[random.below(piece.size())] = alphabet[random.below(alphabet.size())];
      }
    }
    const bool starts = text.size() >= piece.size() && text.compare(0, piece.size(), piece) == 0;
    const bool ends = text.size() >= piece.size() &&
                      text.compare(text.size() - piece.size(), piece.size(), piece) == 0;
    ASSERT_EQ(StringHelper::isSubStr(text, piece), text.find(piece) != std::string::npos)
        << testing::PrintToString(text) << " / " << testing::PrintToString(piece);
    ASSERT_EQ(StringHelper::stringStartWith(text, piece), starts);
    ASSERT_EQ(StringHelper::stringEndWith(text, piece), ends);
  }
}

// Texts that make a first-byte-then-compare search slow: long runs of one
// byte, sought with a piece that differs only at its end.
TEST(SearchTest, IsSubStrOnRepetitiveTexts) {
  const std::string run(20000, 'a');
  const std::string needle = std::string(300, 'a') + "b";
  EXPECT_FALSE(StringHelper::isSubStr(run, needle));
  EXPECT_TRUE(StringHelper::isSubStr(run + "b", needle));
  EXPECT_TRUE(StringHelper::isSubStr(run.substr(0, 5000) + needle + run, needle));
  EXPECT_FALSE(StringHelper::isSubStr(run + "b", "b" + needle));
  const std::string periodic = [] {
    std::string s;
    for (int i = 0; i < 4000; ++i) s += "abaab";
    return s;
  }();
  const std::string periodicNeedle = periodic.substr(3, 400) + "b";
  EXPECT_EQ(StringHelper::isSubStr(periodic, periodicNeedle),
            periodic.find(periodicNeedle) != std::string::npos);
  EXPECT_TRUE(StringHelper::isSubStr(periodic, periodic.substr(1007, 999)));
}

// Positions that an int cannot hold are reported as -1; the rest still work
// on such a text.
TEST(SearchTest, TextsOfTwoGigabytesOrMore) {
  const std::size_t size = (std::size_t{1} << 31) + 64;
  std::string text;
  try {
    text.assign(size, 'a');
  } catch (const std::bad_alloc&) {
    GTEST_SKIP() << "not enough memory for a text of 2^31 bytes";
  }
  text[static_cast<std::size_t>(INT_MAX)] = 'm';
  text[10] = 'k';
  text[size - 10] = 'k';
  text[size - 3] = 'z';
  // Each call takes its own copy of the text; the last takes the text. A
  // failure to allocate inside a call is the call's failure, not a skip.
  EXPECT_EQ(StringHelper::firstCharIndex(text, 'm'), INT_MAX);
  EXPECT_EQ(StringHelper::firstCharIndex(text, 'z'), -1);
  EXPECT_EQ(StringHelper::lastCharIndex(text, 'm'), INT_MAX);
  EXPECT_EQ(StringHelper::lastCharIndex(std::move(text), 'k'), -1);
}
