// The code page 936 converter itself (string_helper/cp936.h), on every
// platform: what it does where Windows leaves the choice open (a broken GBK
// pair), appending to a string that holds text already, and results that
// outgrow the first guess at their size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/test_support/bytes.h"
#include "tests/test_support/malformed_utf8_cases.h"
#include "string_helper/cp936.h"

using namespace CorvantSpace;
using CorvantSpace::testing::spacedHex;
using CorvantSpace::testing::utf8Of;

namespace {

std::string toUtf8(const std::string& gbk) {
  std::string out;
  internal::toUtf8(gbk.data(), gbk.size(), out);
  return out;
}

std::string fromUtf8(const std::string& text) {
  std::string out;
  internal::fromUtf8(text.data(), text.size(), out);
  return out;
}

// What an invalid pair's lead byte becomes, written out here rather than
// taken from the implementation.
const std::string kBadPair = "?";

TEST(Cp936, TheSubstituteIsAQuestionMark) { EXPECT_EQ(utf8Of(internal::kBadPairSubstitute), kBadPair); }

TEST(Cp936, LeadBytesAlone) {
  for (unsigned b = 0x81; b <= 0xFE; ++b) {
    EXPECT_EQ(toUtf8(std::string(1, static_cast<char>(b))), kBadPair) << "byte " << b;
  }
}

struct Case {
  const char* name;
  std::string input;
  std::string expect;
};

// A lead byte without a trail byte is "?" on its own; the byte after it
// converts as it would anywhere.
TEST(Cp936, InvalidPairs) {
  const std::vector<Case> cases = {
      {"lead at the end", "\x81", kBadPair},
      {"lead after an ideograph", "\xD6\xD0\xCE", "\xE4\xB8\xAD" + kBadPair},
      {"lead before a digit", "\xD6" "0", kBadPair + "0"},
      {"lead before a space", "\xD6 x", kBadPair + " x"},
      {"lead before DEL", "\xD6\x7F", kBadPair + "\x7F"},
      {"lead before FF", "\xD6\xFF", kBadPair + utf8Of(0xF8F5)},
      {"lead before a control", "\xFE\x01", kBadPair + "\x01"},
      {"lead before a zero byte", std::string("a\xD6\0b", 4), "a" + kBadPair + std::string("\0b", 2)},
      {"lowest and highest codes", "\x81\x40\xFE\xFE", "\xE4\xB8\x82" + utf8Of(0xE4C5)},
      {"euro and F8F5", "\x80\xFF", utf8Of(0x20AC) + utf8Of(0xF8F5)},
      {"lead before a lead", "\xD6\xD6\xD0", "\xE7\xA7\x8D" + kBadPair},  // D6D6 is a code, D0 alone a lead
      {"broken pairs in a long ASCII text", "abcdefghij\xD6" "0123456789\xD6", "abcdefghij" + kBadPair + "0123456789" + kBadPair},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spacedHex(toUtf8(c.input)), spacedHex(c.expect)) << c.name;
  }
}

// Malformed UTF-8: one "?" per maximal subpart (one U+FFFD each, as the
// Unicode Standard recommends), "??" for a supplementary character (two
// UTF-16 units), never a lost neighbour.
TEST(Cp936, MalformedUtf8) {
  for (const auto& c : CorvantSpace::testing::malformedUtf8Cases()) {
    EXPECT_EQ(spacedHex(fromUtf8(c.input)), spacedHex(c.expect)) << c.name;
  }
}

// Results go after what the string holds already.
TEST(Cp936, AppendsToTheString) {
  std::string out = "x";
  internal::toUtf8("\xD6\xD0", 2, out);
  EXPECT_EQ(out, "x\xE4\xB8\xAD");
  internal::fromUtf8("\xE6\x96\x87", 3, out);
  EXPECT_EQ(out, "x\xE4\xB8\xAD\xCE\xC4");
}

// 0x80 and 0xFF become three bytes: texts made mostly of them outgrow the
// first guess at the result's size, at every length.
TEST(Cp936, ResultsThatTriple) {
  const std::vector<std::pair<std::string, std::string>> pieces = {
      // (pieces that stay apart: a lone lead byte here is followed by a
      // byte that is no trail byte)
      {"\x80", utf8Of(0x20AC)}, {"\xFF", utf8Of(0xF8F5)}, {"\x81\xFF", kBadPair + utf8Of(0xF8F5)}, {"\xD6 ", kBadPair + " "},
      {"\xD6\xD0", "\xE4\xB8\xAD"}, {"a", "a"}, {"0123456789", "0123456789"},
  };
  std::mt19937 rng(7);
  for (std::size_t length = 1; length < 300; length += 1 + length / 8) {
    for (std::size_t big : {std::size_t{0}, std::size_t{100000}}) {
      for (int mix = 0; mix < 3; ++mix) {
        std::string gbk, expect;
        while (gbk.size() < length + big) {
          const std::size_t k = mix == 0 ? 0 : mix == 1 ? rng() % 4 : rng() % pieces.size();
          gbk += pieces[k].first;
          expect += pieces[k].second;
        }
        const std::string got = toUtf8(gbk);
        ASSERT_EQ(got.size(), expect.size()) << "length " << gbk.size() << ", mix " << mix;
        ASSERT_TRUE(got == expect) << "length " << gbk.size() << ", mix " << mix;
      }
    }
  }
}

// The UTF-8 side reads zero bytes as characters too (the callers stop at the
// first one); "?" for what the code page lacks.
TEST(Cp936, FromUtf8ZeroBytesAndGaps) {
  EXPECT_EQ(fromUtf8(std::string("a\0\xE4\xB8\xAD", 5)), std::string("a\0\xD6\xD0", 4));
  EXPECT_EQ(fromUtf8(utf8Of(0x0101) + utf8Of(0x30FB) + utf8Of(0xFFFF)), "\xA8\xA1??");
}

// Long texts take the converters' wide paths (sixteen bytes at a time, four
// characters in a row); short ones the careful path. Every piece converted in
// one long text gives what it gives on its own: every byte pair, valid or
// not, and every BMP code point, each followed by a "0" that ends any
// sequence, between neighbours of every kind.
TEST(Cp936, LongTextsGiveWhatEachPieceGivesAlone) {
  std::string gbk, expectUtf8;
  for (unsigned first = 1; first < 0x100; ++first) {
    for (unsigned second = 1; second < 0x100; ++second) {
      const std::string piece{static_cast<char>(first), static_cast<char>(second), '0'};
      gbk += piece;
      expectUtf8 += toUtf8(piece);
      if (second % 5 == 0) {  // a stretch of ASCII long enough for the wide copy now and then
        const std::string ascii(second % 37, 'a');
        gbk += ascii;
        expectUtf8 += ascii;
      }
    }
  }
  const std::string gotUtf8 = toUtf8(gbk);
  ASSERT_EQ(gotUtf8.size(), expectUtf8.size());
  EXPECT_TRUE(gotUtf8 == expectUtf8);

  std::string text, expectGbk;
  for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string piece = utf8Of(cp) + "0";
    text += piece;
    expectGbk += fromUtf8(piece);
    if (cp % 7 == 0) {
      const std::string more = utf8Of(0x4E00 + cp % 0x5200) + utf8Of(0x80 + cp % 0x700) + "x";
      text += more;
      expectGbk += fromUtf8(more);
    }
    if (cp % 11 == 0) {
      const std::string ascii(cp % 29, 'b');
      text += ascii;
      expectGbk += ascii;
    }
  }
  const std::string gotGbk = fromUtf8(text);
  ASSERT_EQ(gotGbk.size(), expectGbk.size());
  EXPECT_TRUE(gotGbk == expectGbk);
}

}  // namespace

// The converters take 64 bytes at a step and convert a block of ASCII and
// pairs (three-byte characters) in one go, and anything else one character
// at a time. Random texts of pieces that each convert the same wherever they
// stand (pairs with either kind of trail byte, 0x80, 0xFF, broken pairs;
// characters of every length and malformed UTF-8, each ended by a "0"), with
// runs of ASCII of every length between them, at every offset from a block's
// start: each text gives what its pieces give alone.
TEST(Cp936, RandomMixesGiveWhatEachPieceGivesAlone) {
  std::mt19937 rng(936);
  auto pick = [&rng](unsigned lo, unsigned hi) { return lo + static_cast<unsigned>(rng() % (hi - lo + 1)); };
  auto ascii = [&](std::string& text, unsigned n) {
    for (unsigned i = 0; i < n; ++i) text += static_cast<char>(pick(1, 0x7F));
  };
  for (int round = 0; round < 3000; ++round) {
    const unsigned longestRun = round % 3 == 0 ? 2 : round % 3 == 1 ? 20 : 70;
    const std::size_t length = round < 2900 ? 1 + rng() % 600 : 20000;
    std::string gbk, expectUtf8, text, expectGbk;
    while (gbk.size() < length) {
      std::string piece;
      const unsigned kind = pick(0, 19);
      if (kind < 12) {
        piece = {static_cast<char>(pick(0x81, 0xFE)), static_cast<char>(pick(0x80, 0xFE))};
      } else if (kind < 14) {
        piece = {static_cast<char>(pick(0x81, 0xFE)), static_cast<char>(pick(0x40, 0x7E))};
      } else if (kind == 14) {
        piece = round % 7 == 0 ? "\x80" : "\xFF";
      } else if (kind == 15) {
        piece = {static_cast<char>(pick(0x81, 0xFE)), '0'};
      } else {
        ascii(piece, pick(0, longestRun));
      }
      gbk += piece;
      expectUtf8 += toUtf8(piece);
    }
    while (text.size() < length) {
      std::string piece;
      const unsigned kind = pick(0, 19);
      if (kind < 11) {
        piece = utf8Of(pick(0x3000, 0x9FFF));
      } else if (kind < 13) {
        char32_t cp = pick(0x800, 0xFFFF);
        if (cp >= 0xD800 && cp <= 0xDFFF) cp -= 0x800;
        piece = utf8Of(cp);
      } else if (kind == 13) {
        piece = utf8Of(pick(0x80, 0x7FF));
      } else if (kind == 14) {
        piece = "\xF0\x9F\x98\x80";  // U+1F600
      } else if (kind == 15) {
        static const char* const kBroken[] = {"\x80", "\xBF", "\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80", "\xE4\xB8",
                                              "\xF4\x90\x80\x80", "\xF0\x9F\x98", "\xFF", "\xE4"};
        piece = std::string(kBroken[rng() % 10]) + "0";
      } else {
        ascii(piece, pick(0, longestRun));
      }
      text += piece;
      expectGbk += fromUtf8(piece);
    }
    const std::string gotUtf8 = toUtf8(gbk);
    ASSERT_TRUE(gotUtf8 == expectUtf8) << "GBK round " << round << ": " << spacedHex(gbk);
    const std::string gotGbk = fromUtf8(text);
    ASSERT_TRUE(gotGbk == expectGbk) << "UTF-8 round " << round << ": " << spacedHex(text);
  }
}

namespace {

std::string fromUtf8With(internal::WideStep step, const std::string& text) {
  std::string out;
  internal::fromUtf8(text.data(), text.size(), out, step);
  return out;
}

// Every BMP code point and random mixes of every kind of UTF-8 (as above),
// and blocks of ideographs and ASCII with one character that has a single
// byte in the code page (the euro sign, 0x80; U+E5E5, which it lacks) at
// each place: `step` gives what each piece gives alone (short pieces take
// the careful path, never a wide step).
void expectWhatThePiecesGive(internal::WideStep step) {
  std::string text, expect;
  auto add = [&text, &expect](const std::string& piece) {
    text += piece;
    expect += fromUtf8(piece);
  };
  for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    add(utf8Of(cp));
    if (cp % 3 == 0) add("0");
    if (cp % 13 == 0) add(std::string(cp % 41, 'c'));
  }
  const std::string got = fromUtf8With(step, text);
  ASSERT_EQ(got.size(), expect.size());
  EXPECT_TRUE(got == expect);

  for (const char32_t odd : {char32_t{0x20AC}, char32_t{0xE5E5}}) {
    for (int at = 0; at < 64; ++at) {
      text.clear();
      expect.clear();
      for (int i = 0; i < 40; ++i) {
        add(i == at ? utf8Of(odd) : utf8Of(0x4E00 + 37 * i));
        if (i % (1 + at % 3) == 0) add("z");
      }
      ASSERT_TRUE(fromUtf8With(step, text) == expect) << at << ": " << spacedHex(text);
    }
  }

  std::mt19937 rng(2000);
  for (int round = 0; round < 2000; ++round) {
    text.clear();
    expect.clear();
    const std::size_t length = 1 + rng() % 700;
    while (text.size() < length) {
      const unsigned kind = rng() % 20;
      if (kind < 11) {
        add(utf8Of(0x3000 + rng() % 0x7000));
      } else if (kind < 13) {
        char32_t cp = 0x800 + rng() % 0xF800;
        if (cp >= 0xD800 && cp <= 0xDFFF) cp -= 0x800;
        add(utf8Of(cp));
      } else if (kind == 13) {
        add(utf8Of(0x80 + rng() % 0x780));
      } else if (kind == 14) {
        add("\xF0\x9F\x98\x80");
      } else if (kind == 15) {
        static const char* const kBroken[] = {"\x80", "\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80", "\xE4\xB8", "\xFF"};
        add(std::string(kBroken[rng() % 6]) + "0");
      } else {
        std::string ascii;
        for (unsigned i = 0, n = rng() % 40; i < n; ++i) ascii += static_cast<char>(1 + rng() % 0x7F);
        add(ascii);
      }
    }
    ASSERT_TRUE(fromUtf8With(step, text) == expect) << round << ": " << spacedHex(text);
  }
}

}  // namespace

TEST(Cp936, TheBaselineStepGivesWhatEachPieceGivesAlone) { expectWhatThePiecesGive(internal::WideStep::kBaseline); }

// fromUtf8 itself takes the AVX2 step where it runs; the baseline step is
// what the other processors take.
TEST(Cp936, TheAvx2StepGivesWhatEachPieceGivesAlone) {
  if (!internal::haveWideStep(internal::WideStep::kAvx2)) GTEST_SKIP() << "this processor has no AVX2";
  expectWhatThePiecesGive(internal::WideStep::kAvx2);
}
