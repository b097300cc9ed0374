// corvant_agreement: writes what StringHelper gives for a fixed, large set of
// inputs, one line per input, so that two builds of the library (the Linux
// .so and the Windows DLL under Wine) can be shown to agree line for line.
//
//   corvant_agreement --out FILE                 write the lines to FILE
//   corvant_agreement --out FILE --compare REF   write, then compare with REF
//
// A line is "<section> <input> <result>", inputs and results written as
// hexadecimal bytes or plain decimal by this program itself, so that nothing
// of the platform's own formatting enters the comparison. The sections:
// numbers' texts and readings, every code-page-936 conversion both ways
// (every two-byte code, every single-byte character, every BMP code point),
// malformed GBK and UTF-8, hexadecimal text, trimming/case/searching,
// splitting and replacing, the time-text shapes and dates at fixed readings,
// and GUID texts of fixed GUIDs.
//
// Every line must be equal, but where the platform chooses the substitute
// for malformed input (see platformsChoice). Those differences are listed,
// not counted as failures.
//
// Exit status: 0 when written (and equal to REF), 1 when the lines differ,
// 2 on a usage or file error.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "string_helper/StringHelper.h"
#include "string_helper/time_ids.h"
#include "tests/test_support/bytes.h"

namespace {

using CorvantSpace::StringHelper;
using CorvantSpace::testing::utf8Of;

// ---- Writing ----------------------------------------------------------------

class Lines {
 public:
  void add(const std::string& section, const std::string& input, const std::string& result) {
    m_text += section;
    m_text += ' ';
    m_text += input;
    m_text += ' ';
    m_text += result;
    m_text += '\n';
  }
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
};

// "x" and the bytes in hexadecimal: "x" alone for the empty text.
std::string hexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "x";
  out.reserve(1 + 2 * bytes.size());
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0xF]);
  }
  return out;
}

std::string hexOf64(std::uint64_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = digits[value & 0xF];
    value >>= 4;
  }
  return out;
}

std::string decimal(long long value) {
  // Plain digits, written here so that no platform formatting is involved.
  const bool negative = value < 0;
  unsigned long long magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return negative ? "-" + digits : digits;
}

// The 64 bits of `value`, as hexadecimal text.
std::string hexBitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return hexOf64(bits);
}

double fromBits(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A fixed pseudo-random sequence (splitmix64), the same on every platform.
class Sequence {
 public:
  explicit Sequence(std::uint64_t start) : m_state(start) {}
  std::uint64_t next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }

 private:
  std::uint64_t m_state;
};

// ---- Numbers ----------------------------------------------------------------

void numbers(Lines& out) {
  const int ints[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1,
                      -2147483, -1000000, -65536, -100, -10, -9, -1, 0, 1, 7, 9, 10, 99, 100,
                      65535, 1000000, 123456789, std::numeric_limits<int>::max() - 1,
                      std::numeric_limits<int>::max()};
  for (int v : ints) {
    out.add("int2String", decimal(v), hexOf(StringHelper::int2String(v)));
    // Values of long that both platforms have (long is 32 bits on Windows).
    out.add("long2String", decimal(v), hexOf(StringHelper::long2String(static_cast<long>(v))));
  }

  std::vector<double> reals = {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 2.5, 1.0 / 3.0, 2.0 / 3.0,
                               100.0, 1e-5, 1e-4, 123456.789, 1e14, 1e15, 1e16, 1e17, 1e21, 1e22,
                               123456789012345678.0, 3.141592653589793, 2.718281828459045,
                               32.25, 180.5, 0.333333333333333, 999999999999999.0,
                               9999999999999999.0, 0.000123456789012345678, 5e-324, 2.2250738585072014e-308,
                               1.7976931348623157e308, -1.7976931348623157e308,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::quiet_NaN()};
  Sequence random(0x636f7276616e7401ull);
  for (int i = 0; i < 4000; ++i) {
    reals.push_back(fromBits(random.next()));
  }
  // Values with few digits, where rounding to 15 digits meets its ties.
  for (int i = 0; i < 2000; ++i) {
    const double mantissa = static_cast<double>(random.next() % 10000000000000000ull);
    int exponent = static_cast<int>(random.below(40)) - 20;
    double v = mantissa;
    for (; exponent > 0; --exponent) v *= 10.0;
    for (; exponent < 0; ++exponent) v /= 10.0;
    reals.push_back(random.below(2) ? -v : v);
  }
  for (double v : reals) {
    out.add("doubleTostring", hexBitsOf(v), hexOf(StringHelper::doubleTostring(v)));
  }

  std::vector<std::string> texts = {
      "", " ", "0", "-0", "+0", "42", " 42", "\t\n\v\f\r 42", "+7", "-7", "--7", "+-7", "- 7",
      "12abc", "abc", "2147483647", "2147483648", "-2147483648", "-2147483649",
      "99999999999999999999", "-99999999999999999999", "000000000000000000000012", "0x1A",
      "0X1a", "0x", "1e3", "1E-3", "1e", "1e+", ".5", "5.", ".", "-.e1", "-.5e1", "+.5E+1",
      "inf", "-inf", "INF", "infinity", "INFINITY", "infinit", "nan", "NaN", "-nan", "nan(123)",
      "nan(", "1e400", "-1e400", "1e-400", "2.4703282292062327e-324", "2.4703282292062328e-324",
      "4.9406564584124654e-324", "2.2250738585072011e-308", "1.7976931348623158e308",
      "1.7976931348623159e308", "0x1p-3", "0x1.8p1", "0x.8", "0x1p", "0xp1", "  -1.5e+3xyz",
      "3.14159265358979323846264338327950288", "1,5", "1 5", "\xA3\xB1", "\x80" "5",
      "0.1e-0000000000000000000000001", "123456789012345678901234567890",
      "0.000000000000000000000000000000000000000000001"};
  for (int i = 0; i < 1500; ++i) {
    std::string t;
    if (random.below(3) == 0) t += random.below(2) ? "-" : "+";
    const unsigned digits = 1 + random.below(20);
    for (unsigned d = 0; d < digits; ++d) t.push_back(static_cast<char>('0' + random.below(10)));
    if (random.below(2)) {
      t.push_back('.');
      const unsigned fraction = random.below(20);
      for (unsigned d = 0; d < fraction; ++d) t.push_back(static_cast<char>('0' + random.below(10)));
    }
    if (random.below(2)) {
      t += random.below(2) ? "e" : "E";
      if (random.below(2)) t += random.below(2) ? "-" : "+";
      t += decimal(random.below(330));
    }
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    out.add("string2int", hexOf(t), decimal(StringHelper::string2int(t)));
    out.add("string2long", hexOf(t), decimal(StringHelper::string2long(t)));
    out.add("stringTodouble", hexOf(t), hexBitsOf(StringHelper::stringTodouble(t)));
  }
}

// ---- Character sets ---------------------------------------------------------

// The pointer form on a buffer of `text`, its NUL and room to spare, filled
// with a marker byte: "" when it agrees with `expected` (the string form) and
// leaves the bytes after the result's NUL untouched, else what went wrong.
std::string pointerFormProblem(const std::string& text, const std::string& expected, bool toUtf8) {
  const char marker = '\x5A';
  std::vector<char> buffer(3 * text.size() + 16, marker);
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  char* p = buffer.data();
  char* const before = p;
  if (toUtf8) {
    StringHelper::GBKToUTF8(p);
  } else {
    StringHelper::UTF8ToGBK(p);
  }
  if (p != before) return "pointer-moved";
  const std::size_t k = std::strlen(buffer.data());
  if (std::string(buffer.data(), k) != expected) return "pointer-form " + hexOf(std::string(buffer.data(), k));
  // Bytes past the written k + 1 keep what they held: the input's rest and
  // then the markers.
  for (std::size_t i = k + 1; i < buffer.size(); ++i) {
    const char old = i <= text.size() ? (i == text.size() ? '\0' : text[i]) : marker;
    if (buffer[i] != old) return "pointer-form-wrote-past-result";
  }
  return "";
}

void convertLine(Lines& out, const char* section, const std::string& text, bool toUtf8) {
  const std::string result = toUtf8 ? StringHelper::GBKToUTF8(text) : StringHelper::UTF8ToGBK(text);
  const std::string problem = pointerFormProblem(text, result, toUtf8);
  out.add(section, hexOf(text), problem.empty() ? hexOf(result) : hexOf(result) + " " + problem);
}

bool isTrailByte(unsigned b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }

void charsets(Lines& out) {
  // Every single byte that is a character of its own: ASCII, 0x80 and 0xFF.
  for (unsigned b = 1; b < 0x100; ++b) {
    if (b > 0x80 && b < 0xFF) continue;
    convertLine(out, "GBKToUTF8", std::string(1, static_cast<char>(b)), true);
  }
  // Every two-byte code: a lead byte 0x81-0xFE and a trail byte 0x40-0x7E or
  // 0x80-0xFE.
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (!isTrailByte(trail)) continue;
      const char pair[] = {static_cast<char>(lead), static_cast<char>(trail), '\0'};
      convertLine(out, "GBKToUTF8", pair, true);
    }
  }
  // Malformed GBK: a lead byte alone, at the end, or before a byte that
  // cannot follow it.
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    convertLine(out, "GBKToUTF8-malformed", std::string(1, static_cast<char>(lead)), true);
    const char pair[] = {static_cast<char>(lead), '\x7F', '\0'};
    convertLine(out, "GBKToUTF8-malformed", pair, true);
  }
  for (unsigned lead = 0x81; lead <= 0xFE; lead += 5) {
    for (unsigned trail : {0x01u, 0x20u, 0x30u, 0x39u, 0x3Fu, 0x7Fu, 0xFFu}) {
      const char pair[] = {static_cast<char>(lead), static_cast<char>(trail), 'A', '\0'};
      convertLine(out, "GBKToUTF8-malformed", pair, true);
    }
    const char last[] = {'A', static_cast<char>(lead), '\0'};
    convertLine(out, "GBKToUTF8-malformed", last, true);
  }
  // Every BMP code point but the surrogates (U+D800 to U+DFFF are not
  // characters; their UTF-8 forms are among the malformed texts below).
  for (std::uint32_t cp = 1; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    convertLine(out, "UTF8ToGBK", utf8Of(cp), false);
  }
  for (std::uint32_t cp : {0x10000u, 0x1F600u, 0x20000u, 0x2A6D6u, 0xE0001u, 0x10FFFFu}) {
    convertLine(out, "UTF8ToGBK", utf8Of(cp), false);
  }
  // Texts of several characters both ways; text after a zero byte is not
  // converted.
  convertLine(out, "GBKToUTF8", "\xD6\xD0\xCE\xC4 abc \xB1\xED", true);
  convertLine(out, "UTF8ToGBK", "\xE4\xB8\xAD\xE6\x96\x87 abc \xE8\xA1\xA8", false);
  convertLine(out, "GBKToUTF8", std::string("\xD6\xD0\0\xCE\xC4", 5), true);
  convertLine(out, "UTF8ToGBK", std::string("\xE4\xB8\xAD\0\xE6\x96\x87", 7), false);
  // Malformed UTF-8.
  const std::vector<std::string> malformed = {
      "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xC2", "\xC2 ", "\xE0\x80\x80", "\xE0\x9F\xBF",
      "\xE4\xB8", "\xE4\xB8 ", "\xE4", "\xED\xA0\x80", "\xED\xBF\xBF", "\xED\xA0\xBD\xED\xB8\x80",
      "\xF4\x90\x80\x80", "\xF0\x80\x80\x80", "\xF0\x9F\x98", "\xF5\x80\x80\x80",
      "\xF8\x88\x80\x80\x80", "\xFE", "\xFF", "a\x80" "b", "\xE4\xB8\xAD\x80\xE6\x96\x87", "\xC3\xA9\xC3",
      "\xEF\xBB\xBF" "abc"};
  for (const std::string& m : malformed) {
    convertLine(out, "UTF8ToGBK-malformed", m, false);
  }
}

// ---- Hexadecimal text, trimming, case, searching ------------------------------

void hexAndAscii(Lines& out) {
  std::string all;
  for (unsigned b = 1; b < 0x100; ++b) all.push_back(static_cast<char>(b));
  const std::vector<std::string> samples = {"", "A", "JK", std::string("\0\x01\xFF", 3), all,
                                            std::string("a\0b", 3), "\xD6\xD0\xCE\xC4"};
  for (const std::string& s : samples) {
    out.add("StringToHex", hexOf(s), hexOf(StringHelper::StringToHex(s)));
  }
  const std::string alphabet = std::string("019afAFgGxX+- \t\x80", 16) + std::string(1, '\0');
  for (char a : alphabet) {
    for (char b : alphabet) {
      const std::string h = std::string(1, a) + std::string(1, b);
      out.add("HexToStr", hexOf(h), hexOf(StringHelper::HexToStr(h)));
    }
  }
  for (const char* h : {"", "4a4B", "ABC", "-1", "G1", "0x", "0x0x", "7", " f f", "+F+F", "fff"}) {
    out.add("HexToStr", hexOf(h), hexOf(StringHelper::HexToStr(h)));
  }

  out.add("strToLower", hexOf(all), hexOf(StringHelper::strToLower(all)));
  out.add("strToUpper", hexOf(all), hexOf(StringHelper::strToUpper(all)));
  for (unsigned b = 0; b < 0x100; ++b) {
    const std::string s = std::string(1, static_cast<char>(b)) + "xY";
    out.add("strFirstLower", hexOf(s), hexOf(StringHelper::strFirstLower(s)));
    out.add("strFirstUpper", hexOf(s), hexOf(StringHelper::strFirstUpper(s)));
  }
  const std::vector<std::string> trims = {"", " ", "   ", " a ", "  a b  ", "\ta\t", " \t a", "a  ",
                                          std::string(" \0 ", 3), "\xA1\xA1 x \xA1\xA1"};
  for (const std::string& t : trims) {
    std::string l = t, r = t, both = t;
    StringHelper::TrimLeftSpace(l);
    StringHelper::TrimRightSpace(r);
    StringHelper::TrimSpace(both);
    out.add("Trim", hexOf(t), hexOf(l) + " " + hexOf(r) + " " + hexOf(both));
  }
  const std::vector<std::string> hay = {"", "a", "abcabc", std::string("a\0b\0", 4), "\xD6\xD0\xCE\xC4\xD6"};
  const std::vector<std::string> needles = {"", "a", "bc", "abcabcd", std::string("\0", 1), "\xD6", "c"};
  for (const std::string& h : hay) {
    for (const std::string& n : needles) {
      const char c = n.empty() ? 'a' : n[0];
      out.add("search", hexOf(h) + " " + hexOf(n),
              decimal(StringHelper::firstCharIndex(h, c)) + " " + decimal(StringHelper::lastCharIndex(h, c)) +
                  " " + decimal(StringHelper::isSubStr(h, n)) + " " +
                  decimal(StringHelper::stringStartWith(h, n)) + " " + decimal(StringHelper::stringEndWith(h, n)));
    }
  }
}

// ---- Splitting and replacing --------------------------------------------------

void splitAndReplace(Lines& out) {
  const std::vector<std::string> texts = {"", ",", "a", "a,b", ",a,,b,", "a b\tc", "  a  ",
                                          std::string("a,b\0c,d", 7), "\xD6\xD0,\xCE\xC4", "a;b,c;;d"};
  const char* delimiterSets[] = {nullptr, "", ",", " ", ",;", " \t", "\xD0", "abc"};
  for (const std::string& t : texts) {
    for (const char* d : delimiterSets) {
      std::string result;
      for (const std::string& word : StringHelper::splitString(t, d)) {
        result += hexOf(word);
        result += ' ';
      }
      out.add("splitString", hexOf(t) + " " + (d ? hexOf(d) : std::string("null")), result + "end");
    }
  }
  struct Replace {
    std::string text, search, replacement;
  };
  const std::vector<Replace> replaces = {
      {"", "", "x"},        {"abc", "", "x"},         {"aaa", "a", "aa"},      {"aaaa", "aa", "a"},
      {"a-b-c", "-", ""},   {"2025-03-07 09:05:07", ":", "-"},                {"abab", "ab", "ba"},
      {"xyz", "q", "r"},    {"\xD6\xD0\xD6\xD0", "\xD0\xD6", "!"},            {"aXbXc", "X", "XX"},
      {std::string("a\0b\0", 4), std::string("\0", 1), "0"}};
  for (const Replace& r : replaces) {
    std::string text = r.text;
    StringHelper::string_replace(text, r.search, r.replacement);
    out.add("string_replace", hexOf(r.text) + " " + hexOf(r.search) + " " + hexOf(r.replacement), hexOf(text));
  }
}

// ---- Time-text shapes at fixed readings --------------------------------------

void times(Lines& out) {
  struct Reading {
    int year, month, day, hour, minute, second, milliseconds;
  };
  const Reading readings[] = {{2025, 3, 7, 9, 5, 7, 42},     {2000, 1, 1, 0, 0, 0, 0},
                              {1999, 12, 31, 23, 59, 59, 999}, {2024, 2, 29, 12, 30, 5, 5},
                              {1970, 1, 1, 0, 0, 0, 420},      {2038, 1, 19, 3, 14, 8, 100},
                              {2999, 12, 31, 10, 59, 59, 999}, {2025, 10, 26, 10, 0, 0, 0}};
  for (const Reading& r : readings) {
    std::tm local{};
    local.tm_year = r.year - 1900;
    local.tm_mon = r.month - 1;
    local.tm_mday = r.day;
    local.tm_hour = r.hour;
    local.tm_min = r.minute;
    local.tm_sec = r.second;
    local.tm_isdst = -1;
    const std::string input = decimal(r.year) + "-" + decimal(r.month) + "-" + decimal(r.day) + "T" +
                              decimal(r.hour) + ":" + decimal(r.minute) + ":" + decimal(r.second) + "." +
                              decimal(r.milliseconds);
    for (int selector = -1; selector <= 9; ++selector) {
      out.add("shapeTimeText", input + " " + decimal(selector),
              hexOf(CorvantSpace::internal::shapeTimeText(selector, local, r.milliseconds)));
    }
  }
  // Dates whole days away from fixed instants, in the zone both builds run
  // in; every result lies in 1970 to 3000, which both platforms serve.
  const std::int64_t instants[] = {1741338307, 951825600, 1709294400, 1677672000, 1735646400, 1000000000};
  for (std::int64_t now : instants) {
    for (int days : {0, 1, -1, 7, -7, 30, 365, -365, 3650, -3650, 24855}) {
      out.add("dateFrom", decimal(now) + " " + decimal(days),
              hexOf(CorvantSpace::internal::dateFrom(now, days)));
    }
  }
  // Fixed GUIDs as text.
  Sequence random(0x6775696473ull);
  for (int i = 0; i < 64; ++i) {
    CorvantSpace::internal::platform::GuidFields g{};
    const std::uint64_t a = random.next();
    const std::uint64_t b = i == 0 ? 0 : (i == 1 ? ~0ull : random.next());
    g.data1 = static_cast<std::uint32_t>(i == 0 ? 0 : (i == 1 ? ~0u : a >> 32));
    g.data2 = static_cast<std::uint16_t>(i == 0 ? 0 : (i == 1 ? 0xFFFF : a >> 16));
    g.data3 = static_cast<std::uint16_t>(i == 0 ? 0 : (i == 1 ? 0xFFFF : a));
    for (int j = 0; j < 8; ++j) g.data4[j] = static_cast<std::uint8_t>(b >> (8 * j));
    std::string input = hexOf64(a) + hexOf64(b);
    out.add("guidText", input, hexOf(CorvantSpace::internal::guidText(g)));
  }
}

// ---- Comparing ----------------------------------------------------------------

bool readFile(const char* path, std::string& text) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return true;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Where the platform chooses: the substitutes for malformed input (the
// "-malformed" sections). Everything else must be equal.
bool platformsChoice(const std::string& reference) {
  const std::string section = reference.substr(0, reference.find(' '));
  return section.size() > 10 && section.compare(section.size() - 10, 10, "-malformed") == 0;
}

// Compares line by line; prints each section's differing count and the first
// few differences. True when the lines are equal but where the platform
// chooses (those differences are listed too).
bool compare(const std::string& mine, const std::string& reference) {
  const std::vector<std::string> a = splitLines(mine);
  const std::vector<std::string> b = splitLines(reference);
  if (a.size() != b.size()) {
    std::printf("line counts differ: %zu here, %zu in the reference\n", a.size(), b.size());
  }
  std::map<std::string, std::size_t> differing;
  std::map<std::string, std::size_t> chosen;
  std::size_t shown = 0;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const std::string section = b[i].substr(0, b[i].find(' '));
    const bool choice = platformsChoice(b[i]);
    std::size_t& count = choice ? chosen[section] : differing[section];
    if (count++ < 4 && shown++ < 40) {
      std::printf("line %zu%s\n  here:      %s\n  reference: %s\n", i + 1,
                  choice ? " (the platform's substitute)" : "", a[i].c_str(), b[i].c_str());
    }
  }
  for (const auto& entry : chosen) {
    std::printf("section %s: %zu lines differ where the platform chooses the substitute\n",
                entry.first.c_str(), entry.second);
  }
  for (const auto& entry : differing) {
    std::printf("section %s: %zu lines DIFFER\n", entry.first.c_str(), entry.second);
  }
  const bool same = differing.empty() && a.size() == b.size();
  std::printf("%zu lines compared: %s\n", n, same ? "the two builds agree" : "the two builds DISAGREE");
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  const char* outPath = nullptr;
  const char* referencePath = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--out") == 0) {
      outPath = argv[i + 1];
    } else if (std::strcmp(argv[i], "--compare") == 0) {
      referencePath = argv[i + 1];
    }
  }
  if (!outPath) {
    std::fprintf(stderr, "usage: corvant_agreement --out FILE [--compare REFERENCE]\n");
    return 2;
  }

  Lines lines;
  numbers(lines);
  charsets(lines);
  hexAndAscii(lines);
  splitAndReplace(lines);
  times(lines);
  // StringToHex echoes its results on standard output; end that echo before
  // the comparison's own lines.
  std::fflush(stdout);
  std::printf("\n");

  std::FILE* f = std::fopen(outPath, "wb");
  if (!f || std::fwrite(lines.text().data(), 1, lines.text().size(), f) != lines.text().size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "cannot write %s\n", outPath);
    return 2;
  }
  if (!referencePath) return 0;
  std::string reference;
  if (!readFile(referencePath, reference)) {
    std::fprintf(stderr, "cannot read the reference %s\n", referencePath);
    return 2;
  }
  return compare(lines.text(), reference) ? 0 : 1;
}
