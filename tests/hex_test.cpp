// StringToHex and HexToStr: the piece table, a differential test against
// strtol base 16 on every piece, the round trip and the echo line.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "string_helper/StringHelper.h"
#include "tests/test_support/FailingCout.h"
#include "tests/test_support/bytes.h"
#include "tests/test_support/TextRandom.h"

using CorvantSpace::StringHelper;

namespace {

using CorvantSpace::testing::bytes;

// StringToHex with its echo captured; `echo` gets what reached stdout.
std::string toHexCapturing(const std::string& in, std::string& echo) {
  testing::internal::CaptureStdout();
  std::string out = StringHelper::StringToHex(in);
  echo = testing::internal::GetCapturedStdout();
  return out;
}

// The plain reading: strtol base 16 on the piece as a C string, low eight
// bits kept. Must run in the "C" locale.
std::string referenceHexToStr(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // substr stops at the end of the text, so an odd length leaves a last piece of one character:
    // "ABC" is read as "AB" and "C" and gives AB 0C.
    const std::string piece = hex.substr(i, 2);
    const long value = std::strtol(piece.c_str(), nullptr, 16);
    // strtol stops at the first character it cannot use and returns 0 when it has read no digit,
    // so "1G" gives 1 and "G1" gives 0. A minus sign counts: "-F" is -15, and the mask leaves F1.
    out.push_back(static_cast<char>(static_cast<unsigned long>(value) & 0xFFu));
  }
  return out;
}

// The expected digits for StringToHex, made without the library. The unsigned loop variable
// matters: a signed 0x80 would be widened to FFFFFF80, and the three-byte buffer would keep just
// FF.
std::string plainToHex(const std::string& in) {
  std::string out;
  char buf[3];
  for (unsigned char c : in) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    out += buf;
  }
  return out;
}

class HexTest : public testing::Test {
 protected:
  // strtol skips white space as the locale defines it, so another locale could change what the
  // reference answers for a byte such as A0. A failed assertion here keeps the test body from
  // running.
  void SetUp() override {
    const char* current = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(current, nullptr);
    ASSERT_STREQ(current, "C") << "the strtol oracle needs the \"C\" locale";
  }
};

}  // namespace

TEST_F(HexTest, StringToHexCases) {
  struct Case {
    std::string in;
    const char* hex;
  };
  const Case cases[] = {
      {"", ""},
      {"abc", "616263"},
      {bytes({0x00, 0x7F, 0x80, 0xFF}), "007F80FF"},
      {std::string(3, '\0'), "000000"},
      {"\n", "0A"},
      {bytes({0xC4, 0xE3}), "C4E3"},
  };
  for (const Case& c : cases) {
    std::string echo;
    EXPECT_EQ(toHexCapturing(c.in, echo), c.hex);
  }
}

TEST_F(HexTest, StringToHexEveryByte) {
  std::string all;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int v = 0; v < 256; ++v) all.push_back(static_cast<char>(v));
  std::string echo;
  const std::string hex = toHexCapturing(all, echo);
  EXPECT_EQ(hex, plainToHex(all));
  EXPECT_EQ(hex.size(), 512u);
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST_F(HexTest, EchoIsTheTextANewlineAndNothingElse) {
  struct Case {
    std::string in;
    std::string line;
  };
  const Case cases[] = {
      {"", "\n"},
      {"abc", "616263\n"},
      {bytes({0x00, 0x7F, 0x80, 0xFF}), "007F80FF\n"},
  };
  for (const Case& c : cases) {
    std::string echo;
    toHexCapturing(c.in, echo);
    EXPECT_EQ(echo, c.line);
  }
  // Two calls, two lines, in order: the first was flushed before the second.
  testing::internal::CaptureStdout();
  StringHelper::StringToHex("A");
  StringHelper::StringToHex("B");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "41\n42\n");
}


TEST_F(HexTest, FailedEchoLeavesTheResult) {
  // As exception masks, goodbit lets a stream fail silently, while badbit and failbit make it
  // throw. StringToHex has to return its result in both cases.
  for (std::ios_base::iostate mask :
       {std::ios_base::goodbit, std::ios_base::badbit | std::ios_base::failbit}) {
    std::string result;
    int attempts = 0;
    {
      CorvantSpace::testing::FailingCout failing(mask);
      EXPECT_NO_THROW(result = StringHelper::StringToHex("abc"));
      attempts = failing.attempts();
    }
    // Without a write attempt on the failing stream the result would prove nothing. The skip
    // leaves the whole test, so the check after the loop does not run either.
    if (attempts == 0) {
      GTEST_SKIP() << "the library writes to a std::cout of its own runtime copy";
    }
    EXPECT_EQ(result, "616263") << "exception mask " << mask;
  }
  // A stream already in a failed state is no different.
  std::cout.setstate(std::ios_base::badbit);
  const std::string result = StringHelper::StringToHex(bytes({0x00, 0xFF}));
  std::cout.clear();
  EXPECT_EQ(result, "00FF");
}

TEST_F(HexTest, HexToStrCases) {
  struct Case {
    const char* hex;
    std::string out;
  };
  // White space and signs count within one piece: "\n7\v7\f7\r7" is four pieces, each a blank and
  // a 7. "0x" is a prefix without digits, so just its zero is read.
  const Case cases[] = {
      {"", ""},
      {"616263", "abc"},
      {"4a4B", "JK"},
      {"ABC", bytes({0xAB, 0x0C})},
      {"G1", bytes({0x00})},
      {"1G", bytes({0x01})},
      {" 7", bytes({0x07})},
      {"\t7", bytes({0x07})},
      {"\n7\v7\f7\r7", bytes({7, 7, 7, 7})},
      {"+a", bytes({0x0A})},
      {"-1", bytes({0xFF})},
      {"-F", bytes({0xF1})},
      {"-0", bytes({0x00})},
      {"0x", bytes({0x00})},
      {"0X", bytes({0x00})},
      {"x1", bytes({0x00})},
      {"--", bytes({0x00})},
      {"+-", bytes({0x00})},
      {"- ", bytes({0x00})},
      {"  ", bytes({0x00})},
      {" -", bytes({0x00})},
      {"F", bytes({0x0F})},
      {"G", bytes({0x00})},
      {"-", bytes({0x00})},
      {"ff00", bytes({0xFF, 0x00})},
      {"\xC4\xE3", bytes({0x00})},
      {"1\xFF", bytes({0x01})},
      {"\xA0" "1", bytes({0x00})},  // not white space in any sense here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringHelper::HexToStr(c.hex), c.out) << '"' << c.hex << '"';
  }
  // Zero bytes in the text are characters like any other.
  EXPECT_EQ(StringHelper::HexToStr(std::string("1\0" "2", 3)), bytes({0x01, 0x02}));
  // The length is given because a C string would end at the zero byte, and the literal is split
  // because "\01" would be one octal escape. For strtol the piece is empty, so the 1 is not read.
  EXPECT_EQ(StringHelper::HexToStr(std::string("\0" "1", 2)), bytes({0x00}));
}

// Every one- and two-byte piece against strtol.
TEST_F(HexTest, HexToStrMatchesStrtolOnEveryPiece) {
  // 256 single bytes and 65536 pairs make up every piece that HexToStr can meet.
  for (int a = 0; a < 256; ++a) {
    const std::string single(1, static_cast<char>(a));
    ASSERT_EQ(StringHelper::HexToStr(single), referenceHexToStr(single)) << "byte " << a;
    for (int b = 0; b < 256; ++b) {
      const std::string piece = bytes({a, b});
      ASSERT_EQ(StringHelper::HexToStr(piece), referenceHexToStr(piece))
          << "bytes " << a << ' ' << b;
    }
  }
}

// Single pieces are covered by the test before this one. Longer texts check where HexToStr cuts,
// since one character too many or too few would shift the later pieces.
TEST_F(HexTest, HexToStrMatchesStrtolOnRandomTexts) {
  CorvantSpace::testing::TextRandom random(4);
  const std::string alphabet = CorvantSpace::testing::edgeAlphabet() + "bcdeBCDE23456 8";
  for (int round = 0; round < 20000; ++round) {
    const std::string hex = random.upTo(alphabet, 40);
    ASSERT_EQ(StringHelper::HexToStr(hex), referenceHexToStr(hex)) << testing::PrintToString(hex);
  }
}

TEST_F(HexTest, RoundTripGivesTheBytesBack) {
  CorvantSpace::testing::TextRandom random(7);
  // One capture spans the loop to keep the echo of StringToHex out of the test output; its text is
  // dropped at the end.
  testing::internal::CaptureStdout();
  for (int round = 0; round < 2000; ++round) {
    const std::string in = random.anyBytes(random.below(300));
    const std::string hex = StringHelper::StringToHex(in);
    ASSERT_EQ(hex.size(), 2 * in.size());
    ASSERT_EQ(StringHelper::HexToStr(hex), in);
    // Lower-case digits read the same.
    std::string lower = hex;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
    ASSERT_EQ(StringHelper::HexToStr(lower), in);
  }
  testing::internal::GetCapturedStdout();
}
