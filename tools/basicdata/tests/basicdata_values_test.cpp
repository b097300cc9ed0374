// The basicdata tool's strict value texts and its JSON and CSV forms, checked
// against plain oracles: a regular expression of the accepted grammar and the
// C library's strtod and strtoll in the "C" locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "tools/basicdata/record_csv.h"
#include "tools/basicdata/record_json.h"
#include "tools/basicdata/value_text.h"
#include "tools/basicdata/name_suggestion.h"
#include "tests/test_support/test_helpers.h"

namespace {

using namespace CorvantSpace::tool;
using CorvantSpace::testing::bitsOf;
using CorvantSpace::basicDataColumns;
using CorvantSpace::kBasicDataColumnCount;

// Built once, on the first call, because compiling a regular expression for each of the many
// random texts would be slow. Digits are needed on at least one side of the point, so "5." and
// ".5" match and "." does not; an exponent needs digits of its own.
const std::regex& realGrammar() {
  static const std::regex grammar("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?");
  return grammar;
}

// The oracle: accepted exactly when the grammar matches, strtod reads it
// without range error to a finite value, and that value's "%.15g" text reads
// back finite; the value is then strtod's.
bool oracleReal(const std::string& text, double& value) {
  // The grammar comes first because strtod alone is more lenient: it skips leading spaces, takes
  // "0x10" and "inf", and stops quietly at the first character it cannot use. After a full match
  // it consumes the whole text.
  if (!std::regex_match(text, realGrammar())) return false;
  // strtod sets errno on a range error but does not clear it on success.
  errno = 0;
  const double parsed = std::strtod(text.c_str(), nullptr);
  // Only overflow is refused here. Underflow may set ERANGE too, but its zero or tiny result is
  // finite and goes on as the expected value.
  if (errno == ERANGE && std::isinf(parsed)) return false;
  if (!std::isfinite(parsed)) return false;
  char buffer[64];
  // Rounding to 15 digits can push a finite value over the limit. 1.7976931348623157e308 is the
  // largest double, but its text becomes 1.79769313486232e+308, which reads back as infinity, so
  // the oracle refuses it. 1.79769313486231e308 stays below the limit and is accepted.
  std::snprintf(buffer, sizeof buffer, "%.15g", parsed);
  if (!std::isfinite(std::strtod(buffer, nullptr))) return false;
  value = parsed;
  return true;
}

// Checks one text against the oracle in three ways: the same decision, the same bits when
// accepted, and a reason when refused.
void expectRealAgreesWithOracle(const std::string& text) {
  double expected = 0.0;
  const bool oracleAccepts = oracleReal(text, expected);
  double value = 0.0;
  std::string error;
  const bool accepted = parseRealText(text, value, error);
  if (accepted != oracleAccepts) {
    // The one allowed difference: a text whose value underflows, which
    // from_chars may refuse as out of range where strtod gives a tiny
    // number or zero with ERANGE.
    errno = 0;
    const double tiny = std::strtod(text.c_str(), nullptr);
    // ERANGE alone would also cover overflow, which returns a huge value; the size check leaves
    // only underflow. For "1e-400" strtod gives 0 with ERANGE.
    const bool underflow = errno == ERANGE && std::fabs(tiny) < 1e-300;
    // The allowance goes one way: the parser may refuse an underflowing text, but accepting
    // something the oracle refuses is an error.
    EXPECT_TRUE(underflow && !accepted) << text << " accepted " << accepted << " error " << error;
    return;
  }
  if (accepted) {
    // Comparing bits tells -0 from 0, which == would treat as equal.
    EXPECT_EQ(bitsOf(value), bitsOf(expected)) << text;
  } else {
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(BasicdataValues, RealTextsAgreeWithTheGrammarAndStrtod) {
  // Edge cases by hand: signs, a missing digit before or after the point, both ends of the double
  // range, and texts that strtod or a locale might take but the grammar does not, such as
  // hexadecimal, "1,5", surrounding spaces and a digit outside ASCII.
  const std::vector<std::string> table = {
      "0", "-0", "+0", "1", "180.5", ".5", "5.", "+.5", "-.5e1", "1e5", "1E+05", "1e-05", "0.1",
      "123456789012345", "1234567890123456", "0.1234567890123456789", "2.2250738585072014e-308",
      "4.9e-324", "1e-400", "1e308", "1.79769313486231e308", "1.79769313486232e308",
      "1.7976931348623157e308", "1e309", "1e999", "-1e999", "00012.5000", "1e0000000000000000001",
      "", " ", "+", "-", ".", "e5", "1e", "1e+", "1.2.3", "1,5", "12.5kg", " 1", "1 ", "0x10", "0x1p3",
      "inf", "-inf", "INF", "infinity", "nan", "NaN", "-nan", "nan(1)", "1_000", "١",
  };
  for (const std::string& text : table) expectRealAgreesWithOracle(text);
}

TEST(BasicdataValues, RandomRealTextsAgreeWithTheGrammarAndStrtod) {
  // A fixed seed repeats the same texts on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(20261222);
  // The ten digits appear four times, so 40 of the 52 characters are digits. That makes many texts
  // valid numbers, while the rest of the alphabet yields near misses.
  const std::string alphabet = "0123456789012345678901234567890123456789..eE+-+- xaf";
  std::uniform_int_distribution<std::size_t> length(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int round = 0; round < 200000; ++round) {
    std::string text(length(random), ' ');
    for (char& c : text) c = alphabet[pick(random)];
    expectRealAgreesWithOracle(text);
  }
}

TEST(BasicdataValues, IntegerTextsAgreeWithStrtoll) {
  static const std::regex grammar("[+-]?[0-9]+");
  std::vector<std::string> table = {"0", "-0", "+7", "007", "2147483647", "-2147483648", "2147483648",
                                    "-2147483649", "4294967296", "99999999999999999999999999", "1.5",
                                    "1.0", "1e3", "", "-", "+", " 1", "1 ", "0x1F", "abc", "nan", "inf"};
  // The random texts join the table, so they and the hand-picked ones go through the same checks.
  // Up to 14 characters gives values on both sides of the int limits.
  std::mt19937 random(7);
  const std::string alphabet = "0123456789+-. e";
  std::uniform_int_distribution<std::size_t> length(0, 14);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int round = 0; round < 100000; ++round) {
    std::string text(length(random), ' ');
    for (char& c : text) c = alphabet[pick(random)];
    table.push_back(text);
  }
  for (const std::string& text : table) {
    bool oracleAccepts = false;
    long long expected = 0;
    if (std::regex_match(text, grammar)) {
      errno = 0;
      expected = std::strtoll(text.c_str(), nullptr, 10);
      // Two limits are checked. "99999999999999999999999999" exceeds long long, so strtoll sets
      // ERANGE; "2147483648" fits there but is one more than INT_MAX.
      oracleAccepts = errno == 0 && expected >= INT_MIN && expected <= INT_MAX;
    }
    int value = 0;
    std::string error;
    const bool accepted = parseIntegerText(text, value, error);
    ASSERT_EQ(accepted, oracleAccepts) << text << " " << error;
    if (accepted) {
      EXPECT_EQ(value, expected) << text;
    }
  }
  // The loop only compares decisions; these three texts check that the reason fits the kind of
  // mistake: a fraction, a value too large for int, and a word for a non-finite number.
  std::string error;
  int value = 0;
  EXPECT_FALSE(parseIntegerText("1.5", value, error));
  EXPECT_NE(error.find("not an integer"), std::string::npos);
  EXPECT_FALSE(parseIntegerText("2147483648", value, error));
  EXPECT_NE(error.find("out of range"), std::string::npos);
  EXPECT_FALSE(parseIntegerText("nan", value, error));
  EXPECT_NE(error.find("not a finite number"), std::string::npos);
}

TEST(BasicdataValues, MessagesNameTheColumnAndQuoteTheText) {
  // ASSERT, because the pointer is dereferenced below.
  const auto* column = CorvantSpace::findBasicDataColumn("CLPP_1");
  ASSERT_NE(column, nullptr);
  MemberValue value;
  std::string error;
  EXPECT_FALSE(parseMemberValue(*column, "a\"b\n", value, error));
  // Without the C++ escaping the message holds a\"b\x0A: the quote gets a backslash and the line
  // end becomes a visible code, so the message stays on one line.
  EXPECT_EQ(error, "CLPP_1: \"a\\\"b\\x0A\" is not a number");
  // A long text is cut after 60 characters, and the dots stand outside the closing quote to show
  // that they are not part of it.
  EXPECT_EQ(quoteForMessage(std::string(100, 'x')), "\"" + std::string(60, 'x') + "\"...");
}

// A CSV record: every member, the value of member i being `i` for integers
// and `i.25` for reals, columns in reverse order to show that order is free.
std::string reversedCsv(const std::string& lineEnd, bool quoted) {
  std::string header;
  std::string row;
  // The test comes before the decrement, so k runs from the last index down to 0 without the
  // unsigned counter wrapping inside the body.
  for (std::size_t k = kBasicDataColumnCount; k-- > 0;) {
    const auto& column = basicDataColumns()[k];
    // An empty header marks the first column written, the only one without a comma in front.
    const std::string sep = header.empty() ? "" : ",";
    const std::string value = std::to_string(k) + (column.isInteger() ? "" : ".25");
    header += sep + (quoted ? "\"" + std::string(column.name) + "\"" : column.name);
    row += sep + (quoted ? "\"" + value + "\"" : value);
  }
  return header + lineEnd + row + lineEnd;
}

// Expects slot k to belong to column k although the file had the columns reversed, so values are
// placed by name and not by position. The quarter is exact in binary, which makes plain equality
// valid for the reals.
void expectReversedValues(const ImportedRecord& record) {
  for (std::size_t k = 0; k < kBasicDataColumnCount; ++k) {
    const auto& column = basicDataColumns()[k];
    ASSERT_EQ(record.values[k].column, &column);
    if (column.isInteger()) {
      EXPECT_EQ(record.values[k].integer, static_cast<int>(k));
    } else {
      EXPECT_EQ(record.values[k].real, static_cast<double>(k) + 0.25);
    }
  }
}

TEST(BasicdataValues, CsvReadsQuotedFieldsLineEndsAndAnyColumnOrder) {
  // The same record in six forms: plain, with CRLF, with all fields quoted, with a UTF-8 byte
  // order mark, with blank lines at the end, and without the last line end.
  const std::vector<std::string> texts = {
      reversedCsv("\n", false),
      reversedCsv("\r\n", false),
      reversedCsv("\n", true),
      "\xEF\xBB\xBF" + reversedCsv("\n", false),
      reversedCsv("\n", false) + "\n\n",
      reversedCsv("\n", false).substr(0, reversedCsv("\n", false).size() - 1),  // no last line end
  };
  for (const std::string& text : texts) {
    ImportedRecord record;
    std::string error;
    ASSERT_TRUE(parseCsvRecord(text, record, error)) << error << "\n" << text;
    // reversedCsv writes no id column, and the reader must report that instead of making up an id.
    EXPECT_FALSE(record.hasId);
    expectReversedValues(record);
  }
  // A quoted field may hold a doubled quote or a line end; such a value is
  // then simply not a number.
  std::string withQuote = reversedCsv("\n", false);
  // rfind finds the last value of the row, which belongs to column 0 because the order is
  // reversed. The field \"0\"\"25\" decodes to 0"25, and the message shows that quote with a
  // backslash.
  withQuote.replace(withQuote.rfind("0.25"), 4, "\"0\"\"25\"");
  ImportedRecord record;
  std::string error;
  EXPECT_FALSE(parseCsvRecord(withQuote, record, error));
  EXPECT_NE(error.find("\"0\\\"25\" is not a number"), std::string::npos) << error;
  std::string withLineEnd = reversedCsv("\n", false);
  // Inside quotes the line end belongs to the field. If it ended the row, the error would be about
  // the shape of the file and not about a number.
  withLineEnd.replace(withLineEnd.rfind("0.25"), 4, "\"0\n25\"");
  EXPECT_FALSE(parseCsvRecord(withLineEnd, record, error));
  EXPECT_NE(error.find("is not a number"), std::string::npos) << error;
}

TEST(BasicdataValues, JsonAndCsvOfARecordReadBackToTheSameValues) {
  CorvantSpace::BasicDataDAO record;
  record.id = 17;
  for (std::size_t k = 0; k < kBasicDataColumnCount; ++k) {
    const auto& column = basicDataColumns()[k];
    if (column.isInteger()) {
      record.*(column.intMember) = static_cast<int>(k) * -12345;
    } else {
      // Values a 15-digit text holds exactly (as the table holds them).
      char buffer[64];
      // Rounding first matters: a double straight from sqrt may need 17 digits and would not come
      // back with the same bits from a 15-digit text. For k = 0 the text is 0.0014142135623731,
      // and its nearest double is what the record holds.
      std::snprintf(buffer, sizeof buffer, "%.15g", std::sqrt(static_cast<double>(k) + 2.0) * 1e-3);
      record.*(column.realMember) = std::strtod(buffer, nullptr);
    }
  }
  for (const bool json : {true, false}) {
    const std::string text = json ? formatJson(record) : formatCsv(record);
    ImportedRecord read;
    std::string error;
    ASSERT_TRUE(json ? parseJsonRecord(text, read, error) : parseCsvRecord(text, read, error)) << error;
    EXPECT_TRUE(read.hasId);
    EXPECT_EQ(read.id, 17);
    CorvantSpace::BasicDataDAO copy;
    // The id is not among the values; the reader returns it separately in hasId and id, checked
    // above.
    for (const MemberValue& value : read.values) applyValue(copy, value);
    for (std::size_t k = 0; k < kBasicDataColumnCount; ++k) {
      const auto& column = basicDataColumns()[k];
      if (column.isInteger()) {
        EXPECT_EQ(copy.*(column.intMember), record.*(column.intMember)) << column.name;
      } else {
        EXPECT_EQ(bitsOf(copy.*(column.realMember)), bitsOf(record.*(column.realMember))) << column.name;
      }
    }
  }
}

TEST(BasicdataValues, JsonWritesNonFiniteValuesAsNull) {
  CorvantSpace::BasicDataDAO record;
  // The two members are the first and the last in the JSON text, so the expected texts also check
  // the punctuation: a comma after CLPP_1, none after CZf_49. -HUGE_VAL is negative infinity.
  record.CLPP_1 = std::nan("");
  record.CZf_49 = -HUGE_VAL;
  const std::string text = formatJson(record);
  EXPECT_NE(text.find("\"CLPP_1\": null,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"CZf_49\": null\n"), std::string::npos) << text;
}

// Damaged files: random bytes changed, dropped or added. Each is either
// refused with a reason or read as a whole record, and a record read is
// written and read again to the same values.
TEST(BasicdataValues, DamagedFilesAreRefusedOrReadWhole) {
  CorvantSpace::BasicDataDAO record;
  record.id = 3;
  for (std::size_t k = 0; k < kBasicDataColumnCount; ++k) {
    const auto& column = basicDataColumns()[k];
    if (column.isInteger()) {
      record.*(column.intMember) = static_cast<int>(k);
    } else {
      // Halves are exact in binary and short in decimal, so a value altered by a few edits still
      // has few digits and can be compared by its bits after another round.
      record.*(column.realMember) = static_cast<double>(k) * 0.5;
    }
  }
  std::mt19937 random(99);
  // Mostly characters with a meaning in one of the two formats, so that the damage reaches the
  // parsers' structure and number handling.
  const std::string bytes = "0123456789,.\"{}[]:eE+-\n\r nx";
  int accepted = 0;
  for (const bool json : {true, false}) {
    const std::string original = json ? formatJson(record) : formatCsv(record);
    for (int round = 0; round < 20000; ++round) {
      std::string text = original;
      // One to three edits. The position is drawn anew from the current size each time, since
      // erasing and inserting change it; the text is far too long for three erasures to empty it,
      // so the modulo is never by zero.
      const int edits = 1 + static_cast<int>(random() % 3);
      for (int e = 0; e < edits; ++e) {
        const std::size_t at = random() % text.size();
        const char c = bytes[random() % bytes.size()];
        switch (random() % 3) {
          case 0: text[at] = c; break;
          case 1: text.erase(at, 1); break;
          default: text.insert(at, 1, c); break;
        }
      }
      ImportedRecord read;
      std::string error;
      const bool ok = json ? parseJsonRecord(text, read, error) : parseCsvRecord(text, read, error);
      if (!ok) {
        EXPECT_FALSE(error.empty()) << text;
        continue;
      }
      ++accepted;
      CorvantSpace::BasicDataDAO copy;
      copy.id = read.hasId ? read.id : 0;
      for (const MemberValue& value : read.values) {
        // A file read without the partial option must fill every slot, and applyValue relies on
        // the column to know which member to set.
        ASSERT_NE(value.column, nullptr) << "every member is set";
        applyValue(copy, value);
      }
      ImportedRecord again;
      ASSERT_TRUE(json ? parseJsonRecord(formatJson(copy), again, error)
                       : parseCsvRecord(formatCsv(copy), again, error))
          << error;
      for (std::size_t k = 0; k < kBasicDataColumnCount; ++k) {
        // Both number fields are compared in every slot, whatever the column's type, so the one a
        // column does not use has to agree as well.
        EXPECT_EQ(again.values[k].integer, read.values[k].integer);
        EXPECT_EQ(bitsOf(again.values[k].real), bitsOf(read.values[k].real));
      }
    }
  }
  // Refused texts skip the checks above, so a parser that refused everything would otherwise pass
  // this test.
  EXPECT_GT(accepted, 0) << "some damage (a digit changed) leaves a valid file";
}

// The edit distance against a plain recursive definition (insert, delete,
// replace, swap of neighbours; letter case ignored), over short random words
// of few letters, where slips and swaps are common.
std::size_t referenceDistance(const std::string& a, const std::string& b) {
  // With one word used up, the rest of the other costs one insertion or deletion per letter; these
  // two cases also end the recursion.
  if (a.empty()) return b.size();
  if (b.empty()) return a.size();
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  const bool same = lower(a[0]) == lower(b[0]);
  // Tries dropping the first letter of a, dropping that of b, and pairing the two, which is free
  // when they match. Each call branches again, so the time grows exponentially and only short
  // words are practical.
  std::size_t best = std::min({referenceDistance(a.substr(1), b) + 1, referenceDistance(a, b.substr(1)) + 1,
                               referenceDistance(a.substr(1), b.substr(1)) + (same ? 0 : 1)});
  // A swap costs 1, where "ab" to "ba" would otherwise cost 2. Both letters are used up at once,
  // so a swapped pair cannot be edited further: "ca" to "abc" costs 3, not a swap plus an
  // insertion.
  if (a.size() > 1 && b.size() > 1 && lower(a[0]) == lower(b[1]) && lower(a[1]) == lower(b[0])) {
    best = std::min(best, referenceDistance(a.substr(2), b.substr(2)) + 1);
  }
  return best;
}

TEST(NameSuggestion, EditDistanceAgreesWithTheRecursiveDefinition) {
  std::mt19937 random(20261224);
  // Lengths start at 0, so empty words occur as well. The letters include both 'a' and 'A', which
  // tests that case is ignored.
  std::uniform_int_distribution<int> length(0, 6);
  std::uniform_int_distribution<int> letter(0, 4);
  auto word = [&]() {
    std::string text;
    for (int i = length(random); i > 0; --i) text += "abAcd"[letter(random)];
    return text;
  };
  for (int i = 0; i < 3000; ++i) {
    const std::string a = word();
    const std::string b = word();
    ASSERT_EQ(editDistance(a, b), referenceDistance(a, b)) << a << " / " << b;
  }
}

TEST(NameSuggestion, TheNearestNameIsSuggestedOnlyWhenItIsNear) {
  const std::vector<std::string_view> commands = {"show", "set", "get", "export", "import", "fields", "delete", "help"};
  // An empty second text means that no suggestion is expected. "gte" is one swap from "get" but
  // two edits from "set", so the swap rule decides for the nearer name; "showme" is still near
  // enough with two letters too many.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"shw", "show"},   {"SHOW", "show"},    {"sohw", "show"},  {"imprt", "import"}, {"exprot", "export"},
      {"delte", "delete"}, {"fild", "fields"}, {"st", "set"},    {"hlp", "help"},     {"frobnicate", ""},
      {"x", ""},         {"", ""},            {"showme", "show"}, {"gte", "get"}, {"list", ""},
  };
  for (const auto& [typed, expected] : cases) EXPECT_EQ(nearestName(typed, commands), expected) << typed;
  // The result starts with a space because it is meant to follow an error message directly. With
  // no near name it points to the list of fields instead.
  EXPECT_EQ(suggestMember("clpp_1"), " (did you mean CLPP_1?)");
  EXPECT_EQ(suggestMember("CMouldedBreath_1"), " (did you mean CMouldedBreadth_1?)");
  EXPECT_EQ(suggestMember("Nope"), " (run 'basicdata fields' for the list)");
}

// A record as the rows layout writes it reads back the same; partial files
// give only their members; names are whole byte strings.
TEST(RecordForms, RowsLayoutPartialRecordsAndWholeNames) {
  CorvantSpace::BasicDataDAO record;
  record.id = 7;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    if (column.isInteger()) {
      record.*(column.intMember) = static_cast<int>(i) - 20;
    } else {
      // Most of these fractions have no finite decimal text, so they test the rounding of the
      // writer. The 0.125 expected below for CBlockCoefficient_1 is 1 / (5 + 3), from index 5.
      record.*(column.realMember) = 1.0 / (static_cast<double>(i) + 3.0);
    }
  }
  const std::string rows = formatCsv(record, CsvLayout::rows);
  // By group (main dimensions first), with units.
  ASSERT_EQ(rows.rfind("name,value,unit\nid,7,\nCLPP_1,", 0), 0u) << rows;
  EXPECT_NE(rows.find("\nCBlockCoefficient_1,0.125,\n"), std::string::npos) << rows;
  // With false as the last argument the unit column goes entirely: neither the heading nor the id
  // line keeps its last comma.
  EXPECT_EQ(formatCsv(record, CsvLayout::rows, {}, false).rfind("name,value\nid,7\nCLPP_1,", 0), 0u);
  ImportedRecord read;
  std::string error;
  ASSERT_TRUE(parseCsvRecord(rows, read, error, CsvLayout::rows)) << error;
  EXPECT_TRUE(read.hasId);
  EXPECT_EQ(read.id, 7);
  // Compares two written texts and not bits, because a value such as 1/3 is rounded when written.
  // The lambda is called on the spot to build the copy from what was read.
  EXPECT_EQ(formatCsv(record), [&] {
    CorvantSpace::BasicDataDAO copy;
    copy.id = read.id;
    for (const MemberValue& value : read.values) applyValue(copy, value);
    return formatCsv(copy);
  }());

  ImportedRecord partial;
  // The last argument allows a partial record. This text also has no "name,value" heading and uses
  // CRLF, and both must be accepted.
  ASSERT_TRUE(parseCsvRecord("CZf_49,2.5\r\nCBilgeKeel_1,3\r\n", partial, error, CsvLayout::rows, true)) << error;
  // Reads into the same object on purpose: the count below is 1 only if the reader clears the two
  // members left from the CSV text.
  ASSERT_TRUE(parseJsonRecord("{\"CLPP_1\": 180.5}", partial, error, true)) << error;
  std::size_t given = 0;
  for (const MemberValue& value : partial.values) given += value.column != nullptr ? 1 : 0;
  EXPECT_EQ(given, 1u) << "the JSON file replaced the CSV one";
  EXPECT_FALSE(parseJsonRecord("{\"CLPP_1\": 180.5}", partial, error)) << "not partial: all 44 needed";
  EXPECT_NE(error.find("missing columns"), std::string::npos) << error;

  // The lengths are given explicitly because a string built from the bare literal would end at the
  // zero byte. Compared as C strings, the first two names would pass for CLPP_1.
  for (const std::string& name : {std::string("CLPP_1\0", 7), std::string("CLPP_1\0x", 8), std::string("\0CLPP_1", 7)}) {
    ImportedRecord refused;
    EXPECT_FALSE(parseJsonRecord("{\"" + std::string(name).replace(name.find('\0'), 1, "\\u0000") + "\": 1}", refused,
                                 error, true));
    EXPECT_NE(error.find("unknown column"), std::string::npos) << error;
    EXPECT_FALSE(parseCsvRecord(name + ",1\n", refused, error, CsvLayout::rows, true));
    EXPECT_NE(error.find("unknown column"), std::string::npos) << error;
  }
}

}  // namespace
