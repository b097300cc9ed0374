// The C interface beside the C++ members it wraps: every function of
// corvant.h, given the same inputs as its member, gives the same result
// (and the same lines on standard output), over a table of hand-picked
// texts and every committed fuzz input (fuzz/corpus, fuzz/regressions).
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "corvant/corvant.h"
#include "framework/InstanceDataManager.h"
#include "string_helper/StringHelper.h"
#include "tests/test_support/StreamCapture.h"
#include "tests/test_support/TempDir.h"
#include "tests/test_support/bytes.h"

namespace {

using CorvantSpace::BasicDataDAO;
using CorvantSpace::InstanceDataManager;
using CorvantSpace::StringHelper;
using CorvantSpace::testing::bytes;
using CorvantSpace::testing::StreamCapture;
using CorvantSpace::testing::TempDir;

// A text result of the C interface, taken over (freed) as a string; "<NULL>"
// for a NULL, which no input here should give.
std::string taken(char* text, const size_t& length) {  // length read after the call set it
  if (!text) return "<NULL>";
  std::string value(text, length);
  EXPECT_EQ(text[length], '\0') << "a text result ends in a NUL";
  corvant_free(text);
  return value;
}

// The hand-picked texts: empty, spaces, signs and numbers of every form,
// GBK and UTF-8 (well-formed and not), NULs inside, hexadecimal pieces,
// delimiters, a long text.
std::vector<std::string> handPickedTexts() {
  std::vector<std::string> texts = {
      "",
      " ",
      "   ",
      "a",
      "  a b  ",
      "abc",
      "ABC xyz",
      "Hello, World",
      "aaa",
      "x y,z,,w, ",
      " -12abc",
      "+7",
      "2147483647",
      "2147483648",
      "-2147483649",
      "99999999999",
      "0x1.8p3",
      "1e400",
      "1e-400",
      "-0",
      "nan(123)",
      "-nan",
      "INFINITY",
      ".5",
      "1,5",
      "\t\n 42",
      "4a4B",
      "ABC",
      "-1",
      "1G",
      "G1",
      "0x",
      "0123456789abcdefABCDEF",
      bytes({0xD6, 0xD0, 0xCE, 0xC4}),  // GBK
      "\xE4\xB8\xAD\xE6\x96\x87",       // UTF-8
      bytes({0x81}),
      bytes({0xFE, 0x30}),
      bytes({0xC0, 0x80}),
      bytes({0xED, 0xA0, 0x80}),
      bytes({0xF0, 0x9F, 0x98, 0x80}),
      bytes({0xE4, 0xB8}),
      std::string("a\0b", 3),
      std::string("\0abc", 4),
      std::string(" x \0 ", 5),
  };
  std::string longText;
  for (int i = 0; i < 2000; ++i)
    longText.push_back(static_cast<char>((i * 37 + 11) % 256 == 0 ? 'z' : (i * 37 + 11) % 256));
  texts.push_back(longText);
  return texts;
}

// Every committed fuzz input, whole.
std::vector<std::string> fuzzInputs() {
  std::vector<std::string> inputs;
  for (const char* root : {"fuzz/corpus", "fuzz/regressions"}) {
    const std::filesystem::path folder = std::filesystem::path(CORVANT_SOURCE_DIR) / root;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().filename() != "README.md") {
        inputs.push_back(CorvantSpace::testing::readFileBytes(entry.path().string()));
      }
    }
  }
  return inputs;
}

// One row of the table: a member's name, and what the C function and the
// member give for a text (and a second text, for the members with two).
struct Member {
  const char* name;
  std::function<std::string(const std::string&, const std::string&)> c;
  std::function<std::string(const std::string&, const std::string&)> cpp;
};

std::string showList(const std::vector<std::string>& words) {
  std::string shown = std::to_string(words.size()) + ":";
  for (const std::string& word : words) shown += "[" + word + "]";
  return shown;
}

std::string showBits(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// The in-place converters on a buffer of exactly the member's room (three
// bytes per input byte and the NUL); the text up to the first NUL.
template <typename InPlaceC>
std::string inPlaceC(const std::string& text, InPlaceC convert) {
  const std::string upToNul(text.c_str());
  std::vector<char> buffer(upToNul.size() * 3 + 1, '#');
  std::memcpy(buffer.data(), upToNul.c_str(), upToNul.size() + 1);
  size_t length = 0;
  const int32_t code = convert(buffer.data(), buffer.size(), &length);
  if (code != CORVANT_OK) return "code " + std::to_string(code);
  EXPECT_EQ(std::strlen(buffer.data()), length);
  return std::string(buffer.data(), length) + "|" +
         std::string(buffer.begin() + static_cast<std::ptrdiff_t>(length) + 1, buffer.end());
}
template <typename InPlaceCpp>
std::string inPlaceCpp(const std::string& text, InPlaceCpp convert) {
  const std::string upToNul(text.c_str());
  std::vector<char> buffer(upToNul.size() * 3 + 1, '#');
  std::memcpy(buffer.data(), upToNul.c_str(), upToNul.size() + 1);
  char* p = buffer.data();
  convert(p);
  const size_t length = std::strlen(buffer.data());
  return std::string(buffer.data(), length) + "|" +
         std::string(buffer.begin() + static_cast<std::ptrdiff_t>(length) + 1, buffer.end());
}

template <typename TrimC, typename TrimCpp>
Member trimMember(const char* name, TrimC trimC, TrimCpp trimCpp) {
  return Member{name,
                [trimC](const std::string& t, const std::string&) {
                  std::string buffer = t;
                  size_t length = 0;
                  const int32_t code = trimC(&buffer[0], buffer.size(), &length);
                  if (code != CORVANT_OK) return "code " + std::to_string(code);
                  // The NUL after a shorter result.
                  const std::string nul = length < t.size() ? (buffer[length] == '\0' ? "+NUL" : "-NUL") : "";
                  return buffer.substr(0, length) + nul;
                },
                [trimCpp](const std::string& t, const std::string&) {
                  std::string value = t;
                  trimCpp(value);
                  return value + (value.size() < t.size() ? "+NUL" : "");
                }};
}

using S = const std::string&;

// What a C function that answers a new text gives for a text.
template <typename Function>
std::function<std::string(S, S)> cText(Function function) {
  return [function](S t, S) {
    size_t n = 0;
    char* result = function(t.data(), t.size(), &n);
    return taken(result, n);
  };
}

std::vector<Member> members() {
  return {
      {"string2int", [](S t, S) { return std::to_string(corvant_string_to_int(t.data(), t.size())); },
       [](S t, S) { return std::to_string(StringHelper::string2int(t)); }},
      {"string2long", [](S t, S) { return std::to_string(corvant_string_to_long(t.data(), t.size())); },
       [](S t, S) { return std::to_string(StringHelper::string2long(t)); }},
      {"stringTodouble", [](S t, S) { return showBits(corvant_string_to_double(t.data(), t.size())); },
       [](S t, S) { return showBits(StringHelper::stringTodouble(t)); }},
      {"GBKToUTF8", cText(corvant_gbk_to_utf8), [](S t, S) { return StringHelper::GBKToUTF8(t); }},
      {"GBKToUTF8 in place", [](S t, S) { return inPlaceC(t, corvant_gbk_to_utf8_in_place); },
       [](S t, S) { return inPlaceCpp(t, [](char*& p) { StringHelper::GBKToUTF8(p); }); }},
      {"UTF8ToGBK", cText(corvant_utf8_to_gbk), [](S t, S) { return StringHelper::UTF8ToGBK(t); }},
      {"UTF8ToGBK in place", [](S t, S) { return inPlaceC(t, corvant_utf8_to_gbk_in_place); },
       [](S t, S) { return inPlaceCpp(t, [](char*& p) { StringHelper::UTF8ToGBK(p); }); }},
      {"StringToHex", cText(corvant_string_to_hex), [](S t, S) { return StringHelper::StringToHex(t); }},
      {"HexToStr", cText(corvant_hex_to_str), [](S t, S) { return StringHelper::HexToStr(t); }},
      trimMember("TrimLeftSpace", corvant_trim_left_space, [](std::string& v) { StringHelper::TrimLeftSpace(v); }),
      trimMember("TrimRightSpace", corvant_trim_right_space, [](std::string& v) { StringHelper::TrimRightSpace(v); }),
      trimMember("TrimSpace", corvant_trim_space, [](std::string& v) { StringHelper::TrimSpace(v); }),
      {"strToLower", cText(corvant_str_to_lower), [](S t, S) { return StringHelper::strToLower(t); }},
      {"strToUpper", cText(corvant_str_to_upper), [](S t, S) { return StringHelper::strToUpper(t); }},
      {"strFirstLower", cText(corvant_str_first_lower), [](S t, S) { return StringHelper::strFirstLower(t); }},
      {"strFirstUpper", cText(corvant_str_first_upper), [](S t, S) { return StringHelper::strFirstUpper(t); }},
      // The byte searched for: the second text's first byte (NUL when empty).
      {"firstCharIndex",
       [](S t, S u) {
         return std::to_string(corvant_first_char_index(t.data(), t.size(), static_cast<unsigned char>(u.c_str()[0])));
       },
       [](S t, S u) { return std::to_string(StringHelper::firstCharIndex(t, u.c_str()[0])); }},
      {"lastCharIndex",
       [](S t, S u) {
         return std::to_string(corvant_last_char_index(t.data(), t.size(), static_cast<unsigned char>(u.c_str()[0])));
       },
       [](S t, S u) { return std::to_string(StringHelper::lastCharIndex(t, u.c_str()[0])); }},
      {"isSubStr", [](S t, S u) { return std::to_string(corvant_is_sub_str(t.data(), t.size(), u.data(), u.size())); },
       [](S t, S u) { return std::to_string(StringHelper::isSubStr(t, u) ? 1 : 0); }},
      {"stringStartWith",
       [](S t, S u) { return std::to_string(corvant_string_start_with(t.data(), t.size(), u.data(), u.size())); },
       [](S t, S u) { return std::to_string(StringHelper::stringStartWith(t, u) ? 1 : 0); }},
      {"stringEndWith",
       [](S t, S u) { return std::to_string(corvant_string_end_with(t.data(), t.size(), u.data(), u.size())); },
       [](S t, S u) { return std::to_string(StringHelper::stringEndWith(t, u) ? 1 : 0); }},
      // The delimiters: the second text up to its first NUL.
      {"splitString",
       [](S t, S u) {
         corvant_string_list* list = corvant_split_string(t.data(), t.size(), u.c_str());
         if (!list) return std::string("<NULL>");
         std::vector<std::string> words;
         for (size_t i = 0; i < corvant_string_list_count(list); ++i) {
           size_t n = 0;
           const char* word = corvant_string_list_get(list, i, &n);
           words.emplace_back(word, n);
         }
         corvant_string_list_free(list);
         return showList(words);
       },
       [](S t, S u) { return showList(StringHelper::splitString(t, u.c_str())); }},
      // Every occurrence of the second text's first two bytes replaced by
      // the second text.
      {"string_replace",
       [](S t, S u) {
         const std::string search = u.substr(0, 2);
         std::string buffer = t;
         size_t needed = 0;
         int32_t code = corvant_string_replace(&buffer[0], t.size(), buffer.size(), search.data(), search.size(),
                                               u.data(), u.size(), &needed);
         if (code == CORVANT_RANGE) {
           EXPECT_EQ(buffer, t) << "a result that does not fit leaves the buffer as it was";
           buffer.resize(needed + 1);
           code = corvant_string_replace(&buffer[0], t.size(), buffer.size(), search.data(), search.size(), u.data(),
                                         u.size(), &needed);
         }
         if (code != CORVANT_OK) return "code " + std::to_string(code);
         EXPECT_EQ(buffer[needed], '\0');
         return buffer.substr(0, needed);
       },
       [](S t, S u) {
         std::string value = t;
         StringHelper::string_replace(value, u.substr(0, 2), u);
         return value;
       }},
  };
}

// Runs `run` over every pair of the texts' first 40 (and every text with a
// fixed partner), transcribing what it gives.
std::string transcript(const std::vector<std::string>& texts, const std::vector<std::string>& partners,
                       const std::function<std::string(const std::string&, const std::string&)>& run) {
  std::string lines;
  for (const std::string& text : texts) {
    for (const std::string& partner : partners) {
      lines += run(text, partner);
      lines += '\n';
    }
  }
  return lines;
}

// The partners of a text: each is a byte to search for, a part to find, a
// delimiter set, a search text, as each member reads it.
const std::vector<std::string>& partners() {
  static const std::vector<std::string> all = {"",   " ",        "a",  ", ", "aa",
                                               "ab", "\xD6\xD0", "bc", "z,", std::string("\0x", 2)};
  return all;
}

void expectSameAsMembers(const std::vector<std::string>& texts) {
  for (const Member& member : members()) {
    StreamCapture cOut(stdout);
    const std::string c = transcript(texts, partners(), member.c);
    const std::string cLines = cOut.finish();
    StreamCapture cppOut(stdout);
    const std::string cpp = transcript(texts, partners(), member.cpp);
    const std::string cppLines = cppOut.finish();
    EXPECT_EQ(c, cpp) << member.name;
    EXPECT_EQ(cLines, cppLines) << member.name << ": the lines written to standard output";
  }
}

TEST(CInterfaceDifferential, TextMembersOnHandPickedTexts) { expectSameAsMembers(handPickedTexts()); }

TEST(CInterfaceDifferential, TextMembersOnEveryFuzzInput) {
  const std::vector<std::string> inputs = fuzzInputs();
  ASSERT_GT(inputs.size(), 50u) << "the fuzz inputs were not found under " << CORVANT_SOURCE_DIR;
  expectSameAsMembers(inputs);
}

// The code page converters read the text up to its length and no further:
// each text here lies in a block of exactly its size, without a NUL after it
// (AddressSanitizer, in the sanitizers stage, sees a read past it).
TEST(CInterfaceDifferential, CodePagesReadNoFurtherThanTheLength) {
  std::vector<std::string> texts = handPickedTexts();
  texts.push_back(std::string(64, 'a'));
  texts.push_back(std::string(127, '\xD6'));
  texts.push_back("\xE4\xB8" + std::string(200, '\xAD'));
  for (const std::string& text : texts) {
    if (text.empty()) continue;
    std::unique_ptr<char[]> exact(new char[text.size()]);
    std::memcpy(exact.get(), text.data(), text.size());
    size_t n = 0;
    char* utf8 = corvant_gbk_to_utf8(exact.get(), text.size(), &n);
    EXPECT_EQ(taken(utf8, n), StringHelper::GBKToUTF8(text));
    char* gbk = corvant_utf8_to_gbk(exact.get(), text.size(), &n);
    EXPECT_EQ(taken(gbk, n), StringHelper::UTF8ToGBK(text));
  }
}

TEST(CInterfaceDifferential, NumberWriters) {
  const int32_t integers[] = {0, 1, -1, 42, -42, 1000000, INT32_MIN, INT32_MAX, INT32_MIN + 1};
  for (int32_t value : integers) {
    size_t n = 0;
    EXPECT_EQ(taken(corvant_int_to_string(value, &n), n), StringHelper::int2String(value));
    EXPECT_EQ(taken(corvant_long_to_string(value, &n), n), StringHelper::long2String(value));
  }
  const double reals[] = {0.0,
                          -0.0,
                          1.0 / 3,
                          1e-5,
                          100.0,
                          185.5,
                          -32.26,
                          1e15,
                          1e16,
                          123456789012345678.0,
                          DBL_MAX,
                          DBL_MIN,
                          4.9406564584124654e-324,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::nan(""),
                          -std::nan("")};
  for (double value : reals) {
    size_t n = 0;
    EXPECT_EQ(taken(corvant_double_to_string(value, &n), n), StringHelper::doubleTostring(value)) << showBits(value);
  }
  // result_length may be NULL.
  char* text = corvant_int_to_string(-7, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "-7");
  corvant_free(text);
}

// The clock's members: the C result lies between two readings of the
// member made before and after it (texts that sort as time does), or has
// the member's shape (selector 6).
TEST(CInterfaceDifferential, ClockAndIdentifierMembers) {
  for (int32_t selector : {1, 2, 3, 4, 5, 7, 0, 99, -1}) {
    const std::string before = StringHelper::currTimeStr(selector);
    size_t n = 0;
    const std::string c = taken(corvant_curr_time_str(selector, &n), n);
    const std::string after = StringHelper::currTimeStr(selector);
    EXPECT_LE(before, c) << selector;
    EXPECT_LE(c, after) << selector;
    EXPECT_EQ(c.size(), before.size()) << selector;
  }
  size_t n = 0;
  const std::string minuteSecondMillis = taken(corvant_curr_time_str(6, &n), n);
  EXPECT_FALSE(minuteSecondMillis.empty());
  EXPECT_EQ(minuteSecondMillis.find_first_not_of("0123456789"), std::string::npos);
  for (int32_t days : {0, 1, -1, 365, -36500, 20000}) {
    const std::string before = StringHelper::dateTo(days);
    const std::string c = taken(corvant_date_to(days, &n), n);
    const std::string after = StringHelper::dateTo(days);
    EXPECT_TRUE(c == before || c == after) << days;
  }
  // A GUID of the member's shape, and its line.
  StreamCapture out(stdout);
  const std::string guid = taken(corvant_create_guid(&n), n);
  const std::string lines = out.finish();
  ASSERT_EQ(guid.size(), 36u);
  EXPECT_EQ(lines, "guid: " + guid + "\n");
  for (size_t i = 0; i < guid.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(guid[i], '-');
    } else if (i >= 14 && i < 18) {
      EXPECT_TRUE(std::strchr("0123456789abcdef", guid[i])) << guid;
    } else {
      EXPECT_TRUE(std::strchr("0123456789ABCDEF", guid[i])) << guid;
    }
  }
  EXPECT_EQ(guid[14], '4');
}

TEST(CInterfaceDifferential, PathType) {
  TempDir dir;
  CorvantSpace::testing::writeFileBytes(dir.file("a file"), "x");
  for (const std::string& path :
       {dir.path(), dir.file("a file"), dir.file("missing"), std::string("/dev/null"), std::string()}) {
    StreamCapture cOut(stdout);
    const int32_t c = corvant_path_type(path.c_str());
    const std::string cLine = cOut.finish();
    StreamCapture cppOut(stdout);
    const int cpp = StringHelper::pathType(path);
    const std::string cppLine = cppOut.finish();
    EXPECT_EQ(c, cpp) << path;
    EXPECT_EQ(cLine, cppLine) << path;
  }
}

// ---- The record ---------------------------------------------------------------

struct OpenDatabase : ::testing::Test {
  TempDir dir;
  void SetUp() override { ASSERT_EQ(corvant_open(dir.file("ship.db").c_str()), CORVANT_OK) << corvant_last_error(); }
  void TearDown() override { EXPECT_EQ(corvant_close(), CORVANT_OK); }
};

// A value for each column that tells the columns apart.
double valueFor(size_t index, bool integer) {
  return integer ? static_cast<double>(index * 3 + 1) : index + 0.125 + 1.0 / 3;
}

TEST_F(OpenDatabase, TheRecordsValuesAreTheMembers) {
  ASSERT_EQ(corvant_basic_data_column_count(), static_cast<int32_t>(CorvantSpace::kBasicDataColumnCount));
  corvant_basic_data* record = corvant_basic_data_new();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(corvant_basic_data_id(record), 0);
  const CorvantSpace::BasicDataColumn* columns = CorvantSpace::basicDataColumns();
  for (int32_t i = 0; i < corvant_basic_data_column_count(); ++i) {
    const CorvantSpace::BasicDataColumn& column = columns[i];
    EXPECT_STREQ(corvant_basic_data_column_name(i), column.name);
    EXPECT_EQ(corvant_basic_data_column_type(i), column.isInteger() ? CORVANT_COLUMN_INTEGER : CORVANT_COLUMN_REAL);
    double zero = -1;
    ASSERT_EQ(corvant_basic_data_get(record, column.name, &zero), CORVANT_OK);
    EXPECT_EQ(zero, 0.0);
    ASSERT_EQ(corvant_basic_data_set(record, column.name, valueFor(i, column.isInteger())), CORVANT_OK);
  }
  ASSERT_EQ(corvant_basic_data_save(record), CORVANT_OK) << corvant_last_error();
  EXPECT_GT(corvant_basic_data_id(record), 0);

  // What the C side saved, read by the C++ finder, member by member.
  BasicDataDAO* found = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindByID(corvant_basic_data_id(record), found).ok());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, corvant_basic_data_id(record));
  for (size_t i = 0; i < CorvantSpace::kBasicDataColumnCount; ++i) {
    const CorvantSpace::BasicDataColumn& column = columns[i];
    const double stored = column.isInteger() ? found->*column.intMember : found->*column.realMember;
    const double expected = StringHelper::stringTodouble(StringHelper::doubleTostring(valueFor(i, column.isInteger())));
    EXPECT_EQ(stored, expected) << column.name;
  }

  // What the C++ side saves, read by the C finders.
  found->CLPP_1 = 185.25;
  found->CBilgeKeel_1 = -3;
  ASSERT_TRUE(found->save(0).ok());
  corvant_basic_data* all = nullptr;
  corvant_basic_data* byId = nullptr;
  ASSERT_EQ(corvant_basic_data_find_all(&all), CORVANT_OK);
  ASSERT_EQ(corvant_basic_data_find_by_id(found->id, &byId), CORVANT_OK);
  for (corvant_basic_data* read : {all, byId}) {
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(corvant_basic_data_id(read), found->id);
    for (size_t i = 0; i < CorvantSpace::kBasicDataColumnCount; ++i) {
      const CorvantSpace::BasicDataColumn& column = columns[i];
      double value = 0;
      ASSERT_EQ(corvant_basic_data_get(read, column.name, &value), CORVANT_OK);
      EXPECT_EQ(value, column.isInteger() ? found->*column.intMember : found->*column.realMember) << column.name;
    }
  }
  // One row: the C save of a new record takes over the stored id.
  corvant_basic_data* second = corvant_basic_data_new();
  ASSERT_EQ(corvant_basic_data_save(second), CORVANT_OK);
  EXPECT_EQ(corvant_basic_data_id(second), found->id);
  corvant_basic_data* missing = record;
  ASSERT_EQ(corvant_basic_data_find_by_id(found->id + 1, &missing), CORVANT_OK);
  EXPECT_EQ(missing, nullptr);
  delete found;
  for (corvant_basic_data* r : {record, all, byId, second}) corvant_basic_data_free(r);
  corvant_basic_data_free(nullptr);
}

TEST_F(OpenDatabase, RefusalsGiveTheirCodeAndMessage) {
  corvant_basic_data* record = corvant_basic_data_new();
  double value = 9;
  EXPECT_EQ(corvant_basic_data_get(record, "CLpp_1", &value), CORVANT_ERROR);
  EXPECT_EQ(corvant_last_error_code(), CORVANT_ERROR);
  EXPECT_NE(std::string(corvant_last_error()).find("\"CLpp_1\""), std::string::npos) << corvant_last_error();
  EXPECT_EQ(value, 9);
  EXPECT_EQ(corvant_basic_data_set(record, "nope", 1), CORVANT_ERROR);
  // An integer column takes integral values in its range only; the record
  // keeps its value.
  ASSERT_EQ(corvant_basic_data_set(record, "CBilgeKeel_1", 2147483647.0), CORVANT_OK);
  ASSERT_EQ(corvant_basic_data_set(record, "CBilgeKeel_1", -2147483648.0), CORVANT_OK);
  for (double bad : {1.5, 2147483648.0, -2147483649.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(corvant_basic_data_set(record, "CBilgeKeel_1", bad), CORVANT_RANGE) << bad;
    EXPECT_NE(std::string(corvant_last_error()).find("CBilgeKeel_1"), std::string::npos);
  }
  ASSERT_EQ(corvant_basic_data_get(record, "CBilgeKeel_1", &value), CORVANT_OK);
  EXPECT_EQ(value, -2147483648.0);
  // A real column takes any double.
  EXPECT_EQ(corvant_basic_data_set(record, "CLPP_1", std::nan("")), CORVANT_OK);
  // NULLs and indexes out of range.
  EXPECT_EQ(corvant_basic_data_get(nullptr, "CLPP_1", &value), CORVANT_MISUSE);
  EXPECT_EQ(corvant_basic_data_get(record, nullptr, &value), CORVANT_MISUSE);
  EXPECT_EQ(corvant_basic_data_get(record, "CLPP_1", nullptr), CORVANT_MISUSE);
  EXPECT_EQ(corvant_basic_data_save(nullptr), CORVANT_MISUSE);
  EXPECT_EQ(corvant_basic_data_find_all(nullptr), CORVANT_MISUSE);
  EXPECT_EQ(corvant_open(nullptr), CORVANT_MISUSE);
  EXPECT_EQ(corvant_basic_data_column_name(44), nullptr);
  EXPECT_EQ(corvant_last_error_code(), CORVANT_RANGE);
  EXPECT_EQ(corvant_basic_data_column_name(-1), nullptr);
  EXPECT_EQ(corvant_basic_data_column_type(44), 0);
  EXPECT_EQ(corvant_basic_data_id(nullptr), 0);
  // A success leaves the last failure as it was.
  EXPECT_EQ(corvant_basic_data_set(record, "CLPP_1", 1.0), CORVANT_OK);
  EXPECT_EQ(corvant_last_error_code(), CORVANT_RANGE);
  corvant_basic_data_free(record);
}

TEST(CInterfaceDifferential, FrameworkFailuresAnswerTheFrameworksCodeAndMessage) {
  ASSERT_EQ(corvant_close(), CORVANT_OK);
  corvant_basic_data* found = nullptr;
  BasicDataDAO* foundCpp = nullptr;
  const CorvantSpace::ResultMsg cpp = BasicDataDAO::FindAll(foundCpp);
  EXPECT_EQ(corvant_basic_data_find_all(&found), cpp.code);
  EXPECT_EQ(cpp.code, CORVANT_MISUSE);
  EXPECT_EQ(corvant_last_error(), cpp.msg);
  EXPECT_EQ(found, nullptr);

  TempDir dir;
  CorvantSpace::testing::writeFileBytes(dir.file("not.db"), std::string(4096, 'x'));
  const CorvantSpace::ResultMsg opened = InstanceDataManager::instance()->open(dir.file("not.db"));
  EXPECT_EQ(corvant_open(dir.file("not.db").c_str()), opened.code);
  EXPECT_EQ(opened.code, CORVANT_NOT_A_DATABASE);
  EXPECT_EQ(corvant_last_error(), opened.msg);
}

TEST(CInterfaceDifferential, InPlaceMembersOnSmallBuffers) {
  // A GBK text whose UTF-8 is longer than the buffer: refused, the length
  // it needs told, the buffer untouched.
  char buffer[8] = "\xD6\xD0\xCE\xC4";  // 4 bytes of GBK, 6 of UTF-8
  size_t needed = 0;
  EXPECT_EQ(corvant_gbk_to_utf8_in_place(buffer, 6, &needed), CORVANT_RANGE);
  EXPECT_EQ(needed, 6u);
  EXPECT_STREQ(buffer, "\xD6\xD0\xCE\xC4");
  // Room for it, though less than three bytes a byte.
  EXPECT_EQ(corvant_gbk_to_utf8_in_place(buffer, 7, &needed), CORVANT_OK);
  EXPECT_STREQ(buffer, "\xE4\xB8\xAD\xE6\x96\x87");
  // No NUL within the capacity; a NULL buffer.
  char unterminated[3] = {'a', 'b', 'c'};
  EXPECT_EQ(corvant_utf8_to_gbk_in_place(unterminated, 3, nullptr), CORVANT_MISUSE);
  EXPECT_EQ(corvant_gbk_to_utf8_in_place(nullptr, 3, nullptr), CORVANT_MISUSE);
  // string_replace: a text longer than its buffer is a misuse.
  char text[4] = "aaa";
  EXPECT_EQ(corvant_string_replace(text, 4, 3, "a", 1, "b", 1, nullptr), CORVANT_MISUSE);
  EXPECT_EQ(corvant_string_replace(nullptr, 0, 8, "a", 1, "b", 1, nullptr), CORVANT_MISUSE);
  // A NULL text with a length.
  EXPECT_EQ(corvant_gbk_to_utf8(nullptr, 1, nullptr), nullptr);
  EXPECT_EQ(corvant_last_error_code(), CORVANT_MISUSE);
  EXPECT_EQ(corvant_is_sub_str(nullptr, 1, "", 0), -1);
  EXPECT_EQ(corvant_trim_space(nullptr, 2, nullptr), CORVANT_MISUSE);
  // A NULL text without one is the empty text.
  EXPECT_EQ(corvant_is_sub_str(nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(corvant_path_type(nullptr), -2);
  // The list's refusals.
  corvant_string_list* list = corvant_split_string("a b", 3, " ");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(corvant_string_list_count(list), 2u);
  EXPECT_EQ(corvant_string_list_get(list, 2, nullptr), nullptr);
  EXPECT_EQ(corvant_last_error_code(), CORVANT_RANGE);
  EXPECT_EQ(corvant_string_list_get(nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(corvant_string_list_count(nullptr), 0u);
  corvant_string_list_free(list);
}

TEST(CInterfaceDifferential, Versions) {
  EXPECT_EQ(corvant_abi_version(), CORVANT_ABI_VERSION);
  EXPECT_STREQ(corvant_version(), CORVANT_EXPECTED_VERSION);
}

}  // namespace
