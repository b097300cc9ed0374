// GBKToUTF8 and UTF8ToGBK beside ICU, the reference the code page tables are
// generated from, re-derived here at test time: the whole code page both ways,
// then random well-formed and ill-formed text. ICU's results are taken through
// the same two steps as on Windows (to UTF-16, then from it one unit at a
// time), with the few rules where Windows and ICU part ways:
// - ICU drops an unmappable default-ignorable code point; Windows gives "?";
// - ICU's fallbacks onto control bytes (U+FFE9 to ESC, ...) give "?" here;
// - an invalid GBK lead byte becomes "?" here (ICU substitutes U+FFFD).
// ICU is linked into this test only.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <random>
#include <string>
#include <vector>

#include "string_helper/StringHelper.h"
#include "tests/test_support/ansi_code_page.h"
#include "tests/test_support/bytes.h"

using CorvantSpace::StringHelper;
using CorvantSpace::testing::spacedHex;

namespace {

void substituteQuestionMark(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                    UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone
  *err = U_ZERO_ERROR;
  const UChar sub = 0x003F;
  ucnv_cbToUWriteUChars(args, &sub, 1, 0, err);
}

class Icu {
 public:
  Icu() {
    UErrorCode status = U_ZERO_ERROR;
    gbk_ = ucnv_open("windows-936-2000", &status);
    utf8_ = ucnv_open("UTF-8", &status);
    if (U_FAILURE(status)) return;
    ucnv_setFallback(gbk_, true);
    ucnv_setFromUCallBack(gbk_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(gbk_, substituteQuestionMark, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(utf8_, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    ok_ = U_SUCCESS(status);
  }
  ~Icu() {
    ucnv_close(gbk_);
    ucnv_close(utf8_);
  }
  bool ok() const { return ok_; }

  // GBK -> UTF-16 ("?" for a bad lead byte) -> UTF-8.
  std::string gbkToUtf8(const std::string& text) {
    const std::u16string wide = toUtf16(gbk_, text);
    std::string out(wide.size() * 3 + 1, '\0');
    int32_t len = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(&out[0], static_cast<int32_t>(out.size()), &len, wide.data(), static_cast<int32_t>(wide.size()),
                &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(len) : 0);
    return out;
  }

  // UTF-8 -> UTF-16 (U+FFFD per maximal subpart) -> 936, one unit at a time.
  std::string utf8ToGbk(const std::string& text) {
    std::string out;
    for (char16_t unit : toUtf16(utf8_, text)) out += unitToGbk(unit);
    return out;
  }

  std::string unitToGbk(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return "?";  // half of a pair: no character of its own
    char buf[8];
    UErrorCode status = U_ZERO_ERROR;
    const UChar u = unit;
    ucnv_resetFromUnicode(gbk_);
    const int32_t len = ucnv_fromUChars(gbk_, buf, sizeof buf, &u, 1, &status);
    if (U_FAILURE(status) || len == 0) return "?";  // none, or a dropped default-ignorable
    if (len == 1 && static_cast<unsigned char>(buf[0]) < 0x20 && unit >= 0x80) return "?";  // onto a control byte
    return std::string(buf, static_cast<std::size_t>(len));
  }

 private:
  static std::u16string toUtf16(UConverter* cnv, const std::string& text) {
    std::u16string wide(text.size() + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(cnv);
    const int32_t len = ucnv_toUChars(cnv, reinterpret_cast<UChar*>(&wide[0]), static_cast<int32_t>(wide.size()),
                                      text.data(), static_cast<int32_t>(text.size()), &status);
    wide.resize(U_SUCCESS(status) ? static_cast<std::size_t>(len) : 0);
    return wide;
  }

  UConverter* gbk_ = nullptr;
  UConverter* utf8_ = nullptr;
  bool ok_ = false;
};

std::string utf8(char32_t cp) {
  std::u16string wide;
  if (cp >= 0x10000) {
    wide += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    wide += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  } else {
    wide += static_cast<char16_t>(cp);
  }
  char buf[8];
  int32_t len = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(buf, sizeof buf, &len, reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()),
              &status);
  return std::string(buf, static_cast<std::size_t>(len));
}

class CharsetIcu : public ::testing::Test {
 protected:
  void SetUp() override {
    CORVANT_REQUIRE_ANSI_CODE_PAGE_936();
    ASSERT_TRUE(icu.ok()) << "ICU has no windows-936-2000";
  }
  Icu icu;
};

TEST_F(CharsetIcu, EverySingleByteAndTwoByteCode) {
  for (unsigned b = 1; b < 0x100; ++b) {
    const std::string text(1, static_cast<char>(b));
    ASSERT_EQ(spacedHex(StringHelper::GBKToUTF8(text)), spacedHex(icu.gbkToUtf8(text))) << "byte " << b;
  }
  int codes = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x01; trail <= 0xFF; ++trail) {  // valid and invalid trail bytes
      const std::string text = {static_cast<char>(lead), static_cast<char>(trail)};
      ASSERT_EQ(spacedHex(StringHelper::GBKToUTF8(text)), spacedHex(icu.gbkToUtf8(text))) << std::hex << lead << " " << trail;
      codes += trail >= 0x40 && trail != 0x7F && trail != 0xFF;
    }
  }
  EXPECT_EQ(codes, 23940);
}

TEST_F(CharsetIcu, EveryBmpCodePoint) {
  for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string text = utf8(cp);
    ASSERT_EQ(spacedHex(StringHelper::UTF8ToGBK(text)), spacedHex(icu.utf8ToGbk(text))) << std::hex << "U+" << unsigned(cp);
  }
}

// Random text of characters, pieces of characters and stray bytes.
std::string randomText(std::mt19937& rng, bool gbkBias) {
  std::string text;
  const std::size_t n = rng() % 64;
  while (text.size() < n) {
    const unsigned kind = rng() % 8;
    if (kind < 2) {
      text += static_cast<char>(0x20 + rng() % 0x60);  // ASCII, DEL included
    } else if (kind < 4) {
      char32_t cp = rng() % 0x110000;
      if (rng() % 2) cp = 0x4E00 + rng() % 0x5200;  // mostly CJK
      std::string c = (cp >= 0xD800 && cp <= 0xDFFF) ? std::string("\xED\xA0\x80") : utf8(cp);
      if (rng() % 5 == 0) c.resize(rng() % c.size());  // cut short
      text += c;
    } else if (kind < 6 && gbkBias) {
      text += static_cast<char>(0x81 + rng() % 0x7E);
      text += static_cast<char>(0x40 + rng() % 0xC0);
    } else {
      text += static_cast<char>(1 + rng() % 0xFF);  // any byte but zero
    }
  }
  text.resize(std::char_traits<char>::length(text.c_str()));  // a zero byte ends the text
  return text;
}

TEST_F(CharsetIcu, RandomTextBothWays) {
  std::mt19937 rng(20001);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = randomText(rng, round % 2 == 0);
    ASSERT_EQ(spacedHex(StringHelper::UTF8ToGBK(text)), spacedHex(icu.utf8ToGbk(text))) << "UTF-8 " << spacedHex(text);
    ASSERT_EQ(spacedHex(StringHelper::GBKToUTF8(text)), spacedHex(icu.gbkToUtf8(text))) << "GBK " << spacedHex(text);
  }
}

}  // namespace
