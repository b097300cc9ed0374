// Malformed UTF-8 and what code page 936 makes of it: one "?" per maximal
// subpart (one U+FFFD each, as the Unicode Standard recommends), "??" for a
// supplementary character (two UTF-16 units), never a lost neighbour.
#ifndef CORVANT_TESTS_TEST_SUPPORT_MALFORMED_UTF8_CASES_H
#define CORVANT_TESTS_TEST_SUPPORT_MALFORMED_UTF8_CASES_H

#include <string>
#include <vector>

namespace CorvantSpace::testing {

struct MalformedUtf8Case {
  const char* name;
  std::string input;
  std::string expect;  // in GBK
};

inline const std::vector<MalformedUtf8Case>& malformedUtf8Cases() {
  static const std::vector<MalformedUtf8Case> cases = {
      {"lone continuation", "a\x80z", "a?z"},
      {"two continuations", "\x80\xBF", "??"},
      {"overlong two-byte lead", "\xC0\x80", "??"},
      {"C1 lead", "\xC1\xBF", "??"},
      {"truncated two-byte", "\xC2", "?"},
      {"two-byte lead before ASCII", "\xC2" "A", "?A"},
      {"truncated three-byte", "\xE4\xB8", "?"},
      {"three-byte cut by ASCII", "\xE4\xB8" "A", "?A"},
      {"three-byte cut by a lead", "\xE4\xB8\xE6\x96\x87", "?\xCE\xC4"},
      {"overlong three-byte", "\xE0\x80\x80", "???"},
      {"overlong three-byte, allowed second", "\xE0\x9F\xBF", "???"},
      {"surrogate code point", "\xED\xA0\x80", "???"},
      {"surrogate pair as two sequences", "\xED\xA0\xBD\xED\xB8\x80", "??????"},
      {"last before surrogates", "\xED\x9F\xBF", "?"},  // U+D7FF, not in the code page
      {"supplementary character", "\xF0\x9F\x98\x80", "??"},
      {"largest code point", "\xF4\x8F\xBF\xBF", "??"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", "????"},
      {"truncated four-byte", "\xF0\x9F\x98", "?"},
      {"four-byte cut by ASCII", "\xF0\x9F" "A", "?A"},
      {"F5 lead", "\xF5\x80\x80\x80", "????"},
      {"FE and FF", "\xFE\xFF", "??"},
      {"replacement character itself", "\xEF\xBF\xBD", "?"},
      {"bad bytes between ideographs", "a\xE4\xB8\xAD\x80\xE6\x96\x87" "b", "a\xD6\xD0?\xCE\xC4" "b"},
      // The example of the Unicode Standard's chapter 3 (U+FFFD substitution).
      {"standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a???b?c??d"},
  };
  return cases;
}

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TESTS_TEST_SUPPORT_MALFORMED_UTF8_CASES_H
