// GBKToUTF8 and UTF8ToGBK through the shipped library, as a host calls them.
//
// The whole of code page 936 is checked against tests/data/cp936_reference.txt
// (written by scripts/gen-cp936-tables from ICU's windows-936-2000): every
// two-byte code and every single byte to UTF-8, every BMP code point back.
// Tests that need code page 936 as the ANSI code page skip where the system
// has another one (a Windows system set up for another language). What this
// library chose where Windows leaves it open (a broken GBK pair) is tested in
// cp936_internal_test.cpp, on the converter itself.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support/ansi_code_page.h"
#include "tests/test_support/bytes.h"
#include "tests/test_support/malformed_utf8_cases.h"
#include "string_helper/StringHelper.h"

using CorvantSpace::StringHelper;
using CorvantSpace::testing::spacedHex;
using CorvantSpace::testing::utf8Of;

namespace {

std::string bytesOf(unsigned code) {  // below 0x100: one byte, else two
  std::string s;
  if (code >= 0x100) s += static_cast<char>(code >> 8);
  s += static_cast<char>(code & 0xFF);
  return s;
}

// The reference mapping, read from the committed file.
struct Reference {
  std::vector<std::pair<unsigned, char32_t>> codes;  // every two-byte code, in order
  std::map<char32_t, unsigned> back;                 // code point -> bytes, every mapped one
};

bool isTrail(unsigned b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

unsigned nextCode(unsigned code) {
  unsigned lead = code >> 8, trail = (code & 0xFF) + 1;
  while (trail <= 0xFE && !isTrail(trail)) ++trail;
  if (trail > 0xFE) {
    ++lead;
    trail = 0x40;
  }
  return lead << 8 | trail;
}

const Reference& reference() {
  static const Reference ref = [] {
    Reference r;
    std::ifstream in(std::string(CORVANT_SOURCE_DIR) + "/tests/data/cp936_reference.txt");
    EXPECT_TRUE(in) << "tests/data/cp936_reference.txt is missing";
    std::map<char32_t, unsigned> decoders;  // how many codes decode to a code point
    std::map<char32_t, unsigned> only;
    std::string line;
    unsigned expectCode = 0x8140;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      char kind = 0;
      fields >> kind >> std::hex;
      if (kind == 'B') {
        unsigned code = 0, uni = 0;
        std::size_t count = 0;
        fields >> code >> uni >> std::dec >> count;
        EXPECT_EQ(code, expectCode) << line;  // runs cover the codes in order, without gaps
        for (std::size_t i = 0; i < count; ++i, code = nextCode(code)) {
          r.codes.emplace_back(code, static_cast<char32_t>(uni + i));
          ++decoders[uni + i];
          only[uni + i] = code;
        }
        expectCode = code;
      } else if (kind == 'F') {
        unsigned uni = 0, bytes = 0;
        fields >> uni >> bytes;
        r.back[uni] = bytes;
      } else {
        ADD_FAILURE() << "unreadable reference line: " << line;
      }
    }
    for (const auto& [cp, n] : decoders)
      if (n == 1 && r.back.count(cp) == 0) r.back[cp] = only[cp];
    return r;
  }();
  return ref;
}

// The code page is decided without the converter under test (always 936 off
// Windows, GetACP() on Windows), so a broken table fails these tests.
#define REQUIRE_936() CORVANT_REQUIRE_ANSI_CODE_PAGE_936()

// ---- The whole code page ----------------------------------------------------

TEST(CharsetTable, ReferenceCoversTheWholeCodePage) {
  const Reference& ref = reference();
  ASSERT_EQ(ref.codes.size(), 23940u);
  EXPECT_EQ(ref.codes.front().first, 0x8140u);
  EXPECT_EQ(ref.codes.back().first, 0xFEFEu);
}

TEST(CharsetTable, EveryTwoByteCodeToUtf8) {
  REQUIRE_936();
  for (const auto& [code, cp] : reference().codes) {
    ASSERT_EQ(StringHelper::GBKToUTF8(bytesOf(code)), utf8Of(cp)) << std::hex << "code " << code;
  }
}

TEST(CharsetTable, EverySingleByteToUtf8) {
  REQUIRE_936();
  for (unsigned b = 1; b < 0x100; ++b) {
    std::string expect;
    if (b < 0x80) {
      expect = std::string(1, static_cast<char>(b));
    } else if (b == 0x80) {
      expect = utf8Of(0x20AC);
    } else if (b == 0xFF) {
      expect = utf8Of(0xF8F5);
    } else {
      continue;  // a lead byte: no character alone (cp936_internal_test.cpp)
    }
    EXPECT_EQ(StringHelper::GBKToUTF8(bytesOf(b)), expect) << "byte " << b;
  }
}

TEST(CharsetTable, EveryBmpCodePointToGbk) {
  REQUIRE_936();
  const Reference& ref = reference();
  std::size_t mapped = 0;
  for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string expect;
    if (cp < 0x80) {
      expect = std::string(1, static_cast<char>(cp));
    } else {
      const auto it = ref.back.find(cp);
      expect = it == ref.back.end() ? "?" : bytesOf(it->second);
      mapped += it != ref.back.end();
    }
    ASSERT_EQ(spacedHex(StringHelper::UTF8ToGBK(utf8Of(cp))), spacedHex(expect)) << std::hex << "U+" << static_cast<unsigned>(cp);
  }
  EXPECT_GT(mapped, 23940u - 100);  // best fit adds to the round trips
  EXPECT_EQ(StringHelper::UTF8ToGBK(utf8Of(0x20AC)), "\x80");
  EXPECT_EQ(StringHelper::UTF8ToGBK(utf8Of(0xF8F5)), "\xFF");
  EXPECT_EQ(StringHelper::UTF8ToGBK(utf8Of(0xE000)), "\xAA\xA1");  // the user-defined areas
  EXPECT_EQ(StringHelper::UTF8ToGBK(utf8Of(0x30FB)), "?");
  EXPECT_EQ(StringHelper::UTF8ToGBK(utf8Of(0xFFE9)), "?");  // no best fit onto a control byte
  EXPECT_EQ(StringHelper::UTF8ToGBK(utf8Of(0xFFFD)), "?");
}

// The whole code page as one text, with ASCII between, both ways at once: the
// same as code by code.
TEST(CharsetTable, WholeCodePageInOneText) {
  REQUIRE_936();
  std::string gbk, expectUtf8;
  std::size_t i = 0;
  for (const auto& [code, cp] : reference().codes) {
    gbk += bytesOf(code);
    expectUtf8 += utf8Of(cp);
    if (++i % 7 == 0) {
      const std::string ascii(i % 23, static_cast<char>('a' + i % 26));
      gbk += ascii;
      expectUtf8 += ascii;
    }
  }
  const std::string got = StringHelper::GBKToUTF8(gbk);
  ASSERT_EQ(got.size(), expectUtf8.size());
  EXPECT_TRUE(got == expectUtf8);
  // Back again: only the code points that several codes share differ.
  std::string expectGbk;
  for (const auto& [code, cp] : reference().codes) {
    (void)code;
    expectGbk += bytesOf(reference().back.at(cp));
  }
  std::string utf8Only;
  for (const auto& [code, cp] : reference().codes) {
    (void)code;
    utf8Only += utf8Of(cp);
  }
  EXPECT_TRUE(StringHelper::UTF8ToGBK(utf8Only) == expectGbk);
}

TEST(CharsetTable, SameResultsOnManyThreadsAtOnce) {
  REQUIRE_936();
  std::string gbk;
  for (const auto& [code, cp] : reference().codes) {
    (void)cp;
    gbk += bytesOf(code);
  }
  const std::string expect = StringHelper::GBKToUTF8(gbk);
  const std::string expectBack = StringHelper::UTF8ToGBK(expect);
  std::vector<int> ok(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      bool same = true;
      for (int k = 0; k < 20; ++k) {
        same = same && StringHelper::GBKToUTF8(gbk) == expect && StringHelper::UTF8ToGBK(expect) == expectBack;
      }
      ok[t] = same;
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_TRUE(ok[t]) << "thread " << t;
}

// ---- The edge cases ----------------------------------------------------------

TEST(Charset, EmptyTextBothWays) {
  EXPECT_EQ(StringHelper::GBKToUTF8(std::string()), "");
  EXPECT_EQ(StringHelper::UTF8ToGBK(std::string()), "");
  for (int direction = 0; direction < 2; ++direction) {
    char buffer[4] = {'\0', 'X', 'Y', 'Z'};
    char* p = buffer;
    if (direction == 0) {
      StringHelper::GBKToUTF8(p);
    } else {
      StringHelper::UTF8ToGBK(p);
    }
    EXPECT_EQ(p, buffer);
    EXPECT_EQ(std::string(buffer, 4), std::string("\0XYZ", 4));
  }
}

TEST(Charset, AsciiUnchangedBothWays) {
  std::string ascii;
  for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
  ascii += ascii + "0123456789";  // long enough for the eight-byte steps, with a tail
  EXPECT_EQ(StringHelper::GBKToUTF8(ascii), ascii);
  EXPECT_EQ(StringHelper::UTF8ToGBK(ascii), ascii);
  std::vector<char> buffer(ascii.begin(), ascii.end());
  buffer.push_back('\0');
  buffer.push_back('!');
  char* p = buffer.data();
  StringHelper::GBKToUTF8(p);
  StringHelper::UTF8ToGBK(p);
  EXPECT_EQ(p, buffer.data());
  EXPECT_EQ(std::string(buffer.data()), ascii);
  EXPECT_EQ(buffer.back(), '!');
}

TEST(Charset, TheTwoIdeographs) {
  REQUIRE_936();
  EXPECT_EQ(StringHelper::GBKToUTF8("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(StringHelper::UTF8ToGBK("\xE4\xB8\xAD\xE6\x96\x87"), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(StringHelper::GBKToUTF8("ship \xD6\xD0\xCE\xC4 1"), "ship \xE4\xB8\xAD\xE6\x96\x87 1");
}

TEST(Charset, PointerFormGbkToUtf8WritesSevenBytes) {
  REQUIRE_936();
  unsigned char buffer[10] = {0xD6, 0xD0, 0xCE, 0xC4, 0x00, 0x55, 0x55, 0x55, 0x55, 0x55};
  char* p = reinterpret_cast<char*>(buffer);
  char* const before = p;
  StringHelper::GBKToUTF8(p);
  EXPECT_EQ(p, before);
  const unsigned char expect[10] = {0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87, 0x00, 0x55, 0x55, 0x55};
  EXPECT_EQ(std::memcmp(buffer, expect, sizeof buffer), 0) << spacedHex(std::string(reinterpret_cast<char*>(buffer), 10));
}

TEST(Charset, PointerFormUtf8ToGbkLeavesTheTail) {
  REQUIRE_936();
  unsigned char buffer[7] = {0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87, 0x00};
  char* p = reinterpret_cast<char*>(buffer);
  char* const before = p;
  StringHelper::UTF8ToGBK(p);
  EXPECT_EQ(p, before);
  const unsigned char expect[7] = {0xD6, 0xD0, 0xCE, 0xC4, 0x00, 0x87, 0x00};
  EXPECT_EQ(std::memcmp(buffer, expect, sizeof buffer), 0) << spacedHex(std::string(reinterpret_cast<char*>(buffer), 7));
}

TEST(Charset, ZeroByteEndsTheText) {
  const std::string gbk("\xD6\xD0\0\xCE\xC4", 5);
  const std::string utf("\xE4\xB8\xAD\0\xE6\x96\x87", 7);
  const std::string ascii("ab\0cd", 5);
  EXPECT_EQ(StringHelper::GBKToUTF8(ascii), "ab");
  EXPECT_EQ(StringHelper::UTF8ToGBK(ascii), "ab");
  EXPECT_EQ(StringHelper::GBKToUTF8(std::string("\0\xD6\xD0", 3)), "");
  REQUIRE_936();
  EXPECT_EQ(StringHelper::GBKToUTF8(gbk), "\xE4\xB8\xAD");
  EXPECT_EQ(StringHelper::UTF8ToGBK(utf), "\xD6\xD0");
}

struct Case {
  const char* name;
  std::string input;
  std::string expect;
};

// Runs of "?" as one: how many "?" a bad sequence gives is the platform's
// choice (cp936_internal_test.cpp has this library's own, one per maximal
// subpart); that it gives some and keeps its neighbours is not.
std::string squeezeQuestionMarks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '?' || out.empty() || out.back() != '?') out += c;
  return out;
}

// Malformed UTF-8 converts without error: each bad sequence becomes "?", the
// well-formed text around it stays, and the result is never longer.
TEST(Charset, MalformedUtf8) {
  REQUIRE_936();
  for (const auto& c : CorvantSpace::testing::malformedUtf8Cases()) {
    const std::string got = StringHelper::UTF8ToGBK(c.input);
    EXPECT_EQ(spacedHex(squeezeQuestionMarks(got)), spacedHex(squeezeQuestionMarks(c.expect))) << c.name;
    EXPECT_LE(got.size(), c.input.size()) << c.name;
    std::vector<char> buffer(c.input.begin(), c.input.end());
    buffer.push_back('\0');
    char* p = buffer.data();
    StringHelper::UTF8ToGBK(p);
    EXPECT_EQ(spacedHex(std::string(buffer.data())), spacedHex(got)) << c.name << " (in place)";
  }
}

// Texts where most bytes become three (0x80, 0xFF), long enough to outgrow
// any first guess at the result's size, in every mix.
TEST(Charset, TextsThatTripleInLength) {
  REQUIRE_936();
  struct Piece {
    std::string gbk, utf;
  };
  const std::vector<Piece> pieces = {
      {"\x80", utf8Of(0x20AC)}, {"\xFF", utf8Of(0xF8F5)}, {"\xD6\xD0", "\xE4\xB8\xAD"},
      {"a", "a"}, {"0123456789", "0123456789"},
  };
  std::mt19937 rng(3);
  for (std::size_t length : {1u, 7u, 64u, 1000u, 70000u}) {
    for (int mix = 0; mix < 4; ++mix) {
      std::string gbk, utf;
      while (gbk.size() < length) {
        // mix 0: only 0x80; 1: only tripling bytes; 2, 3: everything
        const std::size_t k = mix == 0 ? 0 : mix == 1 ? rng() % 2 : rng() % pieces.size();
        gbk += pieces[k].gbk;
        utf += pieces[k].utf;
      }
      ASSERT_TRUE(StringHelper::GBKToUTF8(gbk) == utf) << "length " << length << ", mix " << mix;
      std::vector<char> buffer(utf.size() + 2, '\x01');
      std::memcpy(buffer.data(), gbk.c_str(), gbk.size() + 1);
      char* p = buffer.data();
      StringHelper::GBKToUTF8(p);
      ASSERT_TRUE(std::string(buffer.data()) == utf) << "length " << length << ", mix " << mix << " (in place)";
      ASSERT_EQ(buffer.back(), '\x01');
    }
  }
}

// Random text: never longer than three bytes per byte (GBK to UTF-8) or than
// the input (UTF-8 to GBK), no zero byte, and the pointer forms give the same
// bytes as the string forms and leave the rest of the buffer alone.
TEST(Charset, RandomTextKeepsTheLimits) {
  std::mt19937 rng(936);
  for (int round = 0; round < 3000; ++round) {
    std::string text(rng() % 40, '\0');
    for (char& c : text) {
      const unsigned r = rng() % 4;
      c = static_cast<char>(r == 0 ? 0x20 + rng() % 0x5F : 0x80 + rng() % 0x80);
    }
    const std::string utf = StringHelper::GBKToUTF8(text);
    const std::string gbk = StringHelper::UTF8ToGBK(text);
    EXPECT_LE(utf.size(), 3 * text.size());
    EXPECT_LE(gbk.size(), text.size());
    EXPECT_EQ(utf.find('\0'), std::string::npos);
    EXPECT_EQ(gbk.find('\0'), std::string::npos);

    std::vector<char> buffer(3 * text.size() + 4, '\x5A');
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    const std::vector<char> original = buffer;
    char* p = buffer.data();
    StringHelper::GBKToUTF8(p);
    ASSERT_EQ(std::string(buffer.data()), utf);
    for (std::size_t i = utf.size() + 1; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], original[i]) << "byte " << i;
    std::vector<char> small(text.begin(), text.end());
    small.push_back('\0');
    p = small.data();
    StringHelper::UTF8ToGBK(p);
    ASSERT_EQ(std::string(small.data()), gbk);
    for (std::size_t i = gbk.size() + 1; i < small.size(); ++i) ASSERT_EQ(small[i], text[i]);
  }
}

}  // namespace
