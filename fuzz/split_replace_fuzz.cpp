// splitString and string_replace on fuzzed texts, delimiter sets, search
// texts and replacements, against reference code written plainly from the
// rules.
//
// Input layout: byte 0 picks the delimiter set's length (0-4, or 5 for a
// null set) and bytes 1-2 the search and replacement lengths (0-3, 0-4);
// then the set, the search text and the replacement; the rest is the text.
// Every part may hold any byte, NUL included.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "string_helper/StringHelper.h"

using CorvantSpace::StringHelper;
using CorvantSpace::testing::escaped;

namespace {

// The words: maximal runs, up to the text's first NUL, of bytes that are not
// in the set (up to its first NUL; null is the empty set).
std::vector<std::string> referenceSplit(const std::string& text, const char* delimiters) {
  bool isDelimiter[256] = {};
  if (delimiters) {
    for (const char* p = delimiters; *p; ++p) isDelimiter[static_cast<unsigned char>(*p)] = true;
  }
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == '\0') break;
    if (isDelimiter[static_cast<unsigned char>(c)]) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Left to right, non-overlapping, resuming after the inserted replacement;
// an empty search text changes nothing.
std::string referenceReplace(const std::string& text, const std::string& search, const std::string& replacement) {
  if (search.empty()) return text;
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, search.size(), search) == 0) {
      out += replacement;
      at += search.size();
    } else {
      out += text[at];
      ++at;
    }
  }
  return out;
}

std::string joined(const std::vector<std::string>& words) {
  std::string out = "[";
  for (const auto& w : words) out += "\"" + escaped(w) + "\" ";
  return out + "]";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t setLength = data[0] % 6;
  const std::size_t searchLength = data[1] % 4;
  const std::size_t replacementLength = data[2] % 5;
  std::size_t at = 3;
  auto take = [&](std::size_t n) {
    std::string part;
    for (std::size_t i = 0; i < n && at < size; ++i) part += static_cast<char>(data[at++]);
    return part;
  };
  const bool nullSet = setLength == 5;
  const std::string set = take(nullSet ? 0 : setLength);
  const std::string search = take(searchLength);
  const std::string replacement = take(replacementLength);
  const std::string text(reinterpret_cast<const char*>(data) + at, size - at);

  const char* delimiters = nullSet ? nullptr : set.c_str();
  const std::vector<std::string> words = StringHelper::splitString(text, delimiters);
  const std::vector<std::string> expectedWords = referenceSplit(text, delimiters);
  FUZZ_CHECK(words == expectedWords, "splitString(\"" + escaped(text) + "\", " +
                                         (nullSet ? std::string("null") : "\"" + escaped(set) + "\"") + ") = " +
                                         joined(words) + ", expected " + joined(expectedWords));

  std::string replaced = text;
  StringHelper::string_replace(replaced, search, replacement);
  const std::string expected = referenceReplace(text, search, replacement);
  FUZZ_CHECK(replaced == expected, "string_replace(\"" + escaped(text) + "\", \"" + escaped(search) + "\", \"" +
                                       escaped(replacement) + "\") = \"" + escaped(replaced) + "\", expected \"" +
                                       escaped(expected) + "\"");
  return 0;
}
