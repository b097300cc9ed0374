// The four character-set conversions on any bytes. The string forms and the
// caller's-buffer forms must agree; each buffer form runs on a heap buffer
// exactly as large as its rule allows (GBK to UTF-8: three bytes per input
// byte and the NUL; UTF-8 to GBK: the input's own length and the NUL), so
// that AddressSanitizer catches a write past it, and must leave the bytes
// after its result untouched and the pointer as it was. UTF-8 results are
// well-formed and hold no NUL; nothing reads past the input's first NUL.
// Where ICU is linked in (CORVANT_FUZZ_WITH_ICU), it is the oracle for
// well-formed input: text that its "windows-936-2000" converter decodes
// strictly converts to ICU's UTF-8, and well-formed UTF-8 that it encodes
// strictly (every character in the code page, no one-way mapping) converts
// to ICU's GBK bytes.
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "string_helper/StringHelper.h"

#if CORVANT_FUZZ_WITH_ICU
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <vector>
#endif

using CorvantSpace::StringHelper;
using CorvantSpace::testing::escaped;

namespace {

// Whether `s` is well-formed UTF-8 (shortest forms, no surrogates, at most
// U+10FFFF) without a NUL.
bool wellFormedUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n;
    unsigned long cp;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

// Runs a buffer form on a heap copy of `text` (which holds no NUL) in a
// buffer of exactly `capacity` bytes, the bytes after the text's NUL set to
// a pattern; checks the result against `expected` and the untouched tail.
void checkBufferForm(void (*convert)(char*&), const char* name, const std::string& text, std::size_t capacity,
                     const std::string& expected) {
  std::unique_ptr<char[]> buffer(new char[capacity]);
  std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
  for (std::size_t i = text.size() + 1; i < capacity; ++i) buffer[i] = static_cast<char>(0xA5 ^ i);
  const std::string before(buffer.get(), capacity);
  char* pointer = buffer.get();
  convert(pointer);
  FUZZ_CHECK(pointer == buffer.get(), std::string(name) + "(char*&) moved the pointer");
  const std::size_t k = expected.size();
  FUZZ_CHECK(k + 1 <= capacity, std::string(name) + " result of " + std::to_string(k) + " bytes for " +
                                    std::to_string(text.size()) + " input bytes exceeds the rule");
  FUZZ_CHECK(std::memcmp(buffer.get(), expected.data(), k) == 0 && buffer[k] == '\0',
             std::string(name) + "(char*&) on \"" + escaped(text) + "\" wrote \"" +
                 escaped(std::string(buffer.get(), k)) + "\", the string form gives \"" + escaped(expected) + "\"");
  FUZZ_CHECK(std::memcmp(buffer.get() + k + 1, before.data() + k + 1, capacity - k - 1) == 0,
             std::string(name) + "(char*&) changed bytes after the result's NUL");
}

#if CORVANT_FUZZ_WITH_ICU
// ICU's converters, strict both ways: an unmapped or malformed sequence is
// an error, not a substitute.
struct IcuOracle {
  UConverter* gbk = nullptr;
  UConverter* utf8 = nullptr;
  IcuOracle() {
    UErrorCode status = U_ZERO_ERROR;
    gbk = ucnv_open("windows-936-2000", &status);
    FUZZ_CHECK(U_SUCCESS(status), "ICU has no windows-936-2000");
    utf8 = ucnv_open("UTF-8", &status);
    FUZZ_CHECK(U_SUCCESS(status), "ICU has no UTF-8");
    for (UConverter* c : {gbk, utf8}) {
      ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
      ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
  }
  // `from`'s bytes re-encoded by `to`; false when either step fails.
  static bool convert(UConverter* from, UConverter* to, const std::string& in, std::string& out) {
    UErrorCode status = U_ZERO_ERROR;
    std::vector<UChar> units(in.size() + 1);
    ucnv_reset(from);
    const int32_t n = ucnv_toUChars(from, units.data(), static_cast<int32_t>(units.size()), in.data(),
                                    static_cast<int32_t>(in.size()), &status);
    if (U_FAILURE(status)) return false;
    out.assign(in.size() * 3 + 1, '\0');
    ucnv_reset(to);
    const int32_t m = ucnv_fromUChars(to, &out[0], static_cast<int32_t>(out.size()), units.data(), n, &status);
    if (U_FAILURE(status)) return false;
    out.resize(static_cast<std::size_t>(m));
    return true;
  }
};

void checkAgainstIcu(const std::string& text) {
  static IcuOracle icu;
  std::string expected;
  if (IcuOracle::convert(icu.gbk, icu.utf8, text, expected)) {
    const std::string got = StringHelper::GBKToUTF8(text);
    FUZZ_CHECK(got == expected, "GBKToUTF8(\"" + escaped(text) + "\") = \"" + escaped(got) + "\", ICU gives \"" +
                                    escaped(expected) + "\"");
  }
  // ICU drops a default-ignorable character that the code page lacks (a
  // soft hyphen, say) without calling the callback, where this library
  // writes the system's substitute: only text that comes back whole from
  // ICU's GBK was encoded strictly.
  std::string back;
  if (IcuOracle::convert(icu.utf8, icu.gbk, text, expected) &&
      IcuOracle::convert(icu.gbk, icu.utf8, expected, back) && back == text) {
    const std::string got = StringHelper::UTF8ToGBK(text);
    FUZZ_CHECK(got == expected, "UTF8ToGBK(\"" + escaped(text) + "\") = \"" + escaped(got) + "\", ICU gives \"" +
                                    escaped(expected) + "\"");
  }
}
#endif

void gbkToUtf8InPlace(char*& p) { StringHelper::GBKToUTF8(p); }
void utf8ToGbkInPlace(char*& p) { StringHelper::UTF8ToGBK(p); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string text(input.c_str());  // up to the first NUL

  const std::string utf8 = StringHelper::GBKToUTF8(input);
  FUZZ_CHECK(utf8 == StringHelper::GBKToUTF8(text), "GBKToUTF8 read past the first NUL of \"" + escaped(input) + "\"");
  FUZZ_CHECK(wellFormedUtf8(utf8), "GBKToUTF8(\"" + escaped(text) + "\") = \"" + escaped(utf8) + "\" is not UTF-8");
  FUZZ_CHECK(utf8.size() <= 3 * text.size(), "GBKToUTF8 longer than three bytes per input byte");
  checkBufferForm(gbkToUtf8InPlace, "GBKToUTF8", text, 3 * text.size() + 1, utf8);

  const std::string gbk = StringHelper::UTF8ToGBK(input);
  FUZZ_CHECK(gbk == StringHelper::UTF8ToGBK(text), "UTF8ToGBK read past the first NUL of \"" + escaped(input) + "\"");
  FUZZ_CHECK(gbk.find('\0') == std::string::npos, "UTF8ToGBK result holds a NUL");
  FUZZ_CHECK(gbk.size() <= text.size(), "UTF8ToGBK(\"" + escaped(text) + "\") = \"" + escaped(gbk) +
                                            "\" is longer than its input");
  checkBufferForm(utf8ToGbkInPlace, "UTF8ToGBK", text, text.size() + 1, gbk);
#if CORVANT_FUZZ_WITH_ICU
  checkAgainstIcu(text);
  // The library's own UTF-8 of the input is well-formed by the check above,
  // and so gives the oracle a second, well-formed text to agree on.
  checkAgainstIcu(utf8);
#endif

  // Well-formed UTF-8 made from the input survives the way to GBK and back
  // wherever the code page has the character: ASCII always does.
  std::string ascii;
  for (char c : text) ascii += static_cast<char>(c & 0x7F ? c & 0x7F : 'a');
  FUZZ_CHECK(StringHelper::GBKToUTF8(ascii) == ascii && StringHelper::UTF8ToGBK(ascii) == ascii,
             "ASCII \"" + escaped(ascii) + "\" changed");
  return 0;
}
