// Texts made only of valid GBK codes (ASCII, and the two-byte codes that
// code page 936 maps to a character and back): GBKToUTF8 gives the UTF-8
// that ICU's "windows-936-2000" converter gives, and UTF8ToGBK turns it back
// into the same bytes, in the string forms and in the caller's-buffer forms
// (buffers exactly as large as the rule allows).
//
// Input: every byte below 0x80 is an ASCII character (NUL taken as 'A');
// every other byte and the one after it pick one valid two-byte code.
#include <unicode/ucnv.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "string_helper/StringHelper.h"

using CorvantSpace::StringHelper;
using CorvantSpace::testing::escaped;

namespace {

UConverter* gbkConverter = nullptr;
UConverter* utf8Converter = nullptr;
std::vector<unsigned> validCodes;  // lead << 8 | trail

// The UTF-8 that ICU makes of GBK text, strictly: false on an unmapped code.
bool icuGbkToUtf8(const std::string& in, std::string& out) {
  UErrorCode status = U_ZERO_ERROR;
  std::vector<UChar> units(in.size() + 1);
  ucnv_reset(gbkConverter);
  int32_t n = ucnv_toUChars(gbkConverter, units.data(), static_cast<int32_t>(units.size()), in.data(),
                            static_cast<int32_t>(in.size()), &status);
  if (U_FAILURE(status)) return false;
  out.assign(in.size() * 3 + 1, '\0');
  status = U_ZERO_ERROR;
  int32_t m = ucnv_fromUChars(utf8Converter, &out[0], static_cast<int32_t>(out.size()), units.data(), n, &status);
  if (U_FAILURE(status)) return false;
  out.resize(static_cast<std::size_t>(m));
  return true;
}

// Decodes one two-byte code strictly (stop on an unmapped code), and encodes
// the result back strictly; the code is valid when both work and agree.
bool roundTrips(unsigned char lead, unsigned char trail) {
  UErrorCode status = U_ZERO_ERROR;
  const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  UChar units[4];
  ucnv_reset(gbkConverter);
  int32_t n = ucnv_toUChars(gbkConverter, units, 4, in, 2, &status);
  if (U_FAILURE(status) || n <= 0) return false;
  char back[8];
  status = U_ZERO_ERROR;
  ucnv_reset(gbkConverter);
  int32_t m = ucnv_fromUChars(gbkConverter, back, sizeof back, units, n, &status);
  return U_SUCCESS(status) && m == 2 && std::memcmp(back, in, 2) == 0;
}

void checkBufferForm(void (*convert)(char*&), const char* name, const std::string& text, std::size_t capacity,
                     const std::string& expected) {
  std::unique_ptr<char[]> buffer(new char[capacity]);
  std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
  char* pointer = buffer.get();
  convert(pointer);
  FUZZ_CHECK(pointer == buffer.get(), std::string(name) + "(char*&) moved the pointer");
  FUZZ_CHECK(std::strlen(buffer.get()) == expected.size() && std::memcmp(buffer.get(), expected.data(), expected.size()) == 0,
             std::string(name) + "(char*&) on \"" + escaped(text) + "\" wrote \"" + escaped(buffer.get()) +
                 "\", expected \"" + escaped(expected) + "\"");
}

void gbkToUtf8InPlace(char*& p) { StringHelper::GBKToUTF8(p); }
void utf8ToGbkInPlace(char*& p) { StringHelper::UTF8ToGBK(p); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UErrorCode status = U_ZERO_ERROR;
  gbkConverter = ucnv_open("windows-936-2000", &status);
  utf8Converter = ucnv_open("UTF-8", &status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "ICU has no windows-936-2000 converter\n");
    std::abort();
  }
  // Strict conversion: report unmapped codes instead of substituting.
  ucnv_setToUCallBack(gbkConverter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(gbkConverter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      if (roundTrips(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))) {
        validCodes.push_back(lead << 8 | trail);
      }
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (validCodes.empty()) std::abort();
  std::string gbk;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] < 0x80) {
      gbk += data[i] ? static_cast<char>(data[i]) : 'A';
    } else {
      const unsigned pick = (static_cast<unsigned>(data[i]) << 8 | (i + 1 < size ? data[i + 1] : 0u));
      const unsigned code = validCodes[pick % validCodes.size()];
      gbk += static_cast<char>(code >> 8);
      gbk += static_cast<char>(code & 0xFF);
      ++i;
    }
  }

  std::string expected;
  FUZZ_CHECK(icuGbkToUtf8(gbk, expected), "ICU cannot convert \"" + escaped(gbk) + "\"");
  const std::string utf8 = StringHelper::GBKToUTF8(gbk);
  FUZZ_CHECK(utf8 == expected, "GBKToUTF8(\"" + escaped(gbk) + "\") = \"" + escaped(utf8) + "\", ICU gives \"" +
                                   escaped(expected) + "\"");
  const std::string back = StringHelper::UTF8ToGBK(utf8);
  FUZZ_CHECK(back == gbk, "UTF8ToGBK(GBKToUTF8(\"" + escaped(gbk) + "\")) = \"" + escaped(back) + "\"");

  checkBufferForm(gbkToUtf8InPlace, "GBKToUTF8", gbk, 3 * gbk.size() + 1, utf8);
  checkBufferForm(utf8ToGbkInPlace, "UTF8ToGBK", utf8, utf8.size() + 1, gbk);
  return 0;
}
