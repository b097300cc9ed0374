// The basicdata program, run as a user runs it: a child process on a real
// SQLite file. What it prints is checked against the C library's own
// "%.15g" and strtod, and the sqlite3 command-line client reads what it wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "tests/test_support/SqliteClient.h"
#include "tests/test_support/TempDir.h"
#include "tests/test_support/child_process.h"
#include "tests/test_support/test_helpers.h"
#include "tools/basicdata/tests/run_tool.h"

namespace {

namespace fs = std::filesystem;
using CorvantSpace::testing::bitsOf;
using CorvantSpace::testing::runProgram;
using CorvantSpace::testing::runTool;
using CorvantSpace::testing::ToolRun;
using CorvantSpace::testing::describe;
using CorvantSpace::testing::SqliteClient;
using CorvantSpace::testing::readFileBytes;
using CorvantSpace::testing::TempDir;
using CorvantSpace::testing::writeFileBytes;
using CorvantSpace::basicDataColumns;
using CorvantSpace::kBasicDataColumnCount;

// What the table holds after `text` is saved: the nearest double to the
// text, written with 15 significant digits and read back, by the C library.
// An SQLite REAL column keeps no negative zero: -0 is stored as 0.
double storedReal(const std::string& text) {
  // For example "1234567890123456" prints as 1.23456789012346e+15 and is read back as
  // 1234567890123460, and "0.1234567890123456789" becomes 0.123456789012346. The text "180.5" is
  // short enough to come back unchanged.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", std::strtod(text.c_str(), nullptr));
  const double stored = std::strtod(buffer, nullptr);
  return stored == 0.0 ? 0.0 : stored;
}

std::string fifteenDigits(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

// A folder with a database path in it; runs the tool there with --db.
class Workspace {
 public:
  std::string folder() const { return m_dir.path(); }
  std::string db() const { return m_dir.file("ship.db"); }
  std::string file(const std::string& name) const { return m_dir.file(name); }
  bool dbExists() const { return fs::exists(db()); }

  // args is a copy, so --db goes in front of the command without changing the caller's list. The
  // child runs inside the folder, so tests can name files there by their bare names, as in import
  // r.json. The status is handed back unjudged, for tests that expect a failure or a warning.
  ToolRun run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--db", db()});
    return runTool(args, folder());
  }
  // Runs with `input` as standard input.
  ToolRun runWithInput(std::vector<std::string> args, const std::string& input) const {
    args.insert(args.begin(), {"--db", db()});
    return CorvantSpace::testing::runToolWithInput(args, folder(), input);
  }
  // Runs and insists on success.
  std::string ok(const std::vector<std::string>& args) const {
    // Standard error must be empty too, so a command that succeeds with a warning fails here;
    // tests that expect one use run. EXPECT lets the test carry on with whatever standard output
    // held.
    const ToolRun result = run(args);
    EXPECT_EQ(result.status, 0) << describe(result);
    EXPECT_EQ(result.err, "") << describe(result);
    return result.out;
  }

  // The database and any side file SQLite keeps beside it.
  std::map<std::string, std::string> snapshot() const {
    // The key is the suffix, with "" for the database itself. Files that do not exist are left
    // out, so two equal maps mean the same files with the same bytes, and an empty map means that
    // no database was made.
    std::map<std::string, std::string> files;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      const std::string path = db() + suffix;
      if (fs::exists(path)) files[suffix] = readFileBytes(path);
    }
    return files;
  }

 private:
  // Each Workspace has a folder of its own, so tests and loop rounds do not see each other's
  // files.
  TempDir m_dir;
};

// "NAME=VALUE" for every member: distinct values, reals with more digits
// than the table keeps.
std::vector<std::string> everyMember() {
  std::vector<std::string> assignments;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    std::string value;
    if (column.isInteger()) {
      // The step of 1000003 keeps the integers apart and makes them change sign on the way: index
      // 19 gives -999943, index 20 gives 60. If two columns were mixed up, the values would differ
      // and show it.
      value = std::to_string(static_cast<int>(i) * 1000003 - 20000000);
    } else {
      char buffer[64];
      // 17 digits are enough to write a double exactly, two more than the table keeps, so the
      // rounding is put to work. The power of ten runs from 1e-4 to 1e4 with the index: index 0
      // gives about 1.57e-05, index 8 about 14142.9.
      std::snprintf(buffer, sizeof buffer, "%.17g", (static_cast<double>(i) + 1.0) * 1.1 / 7.0 * std::pow(10.0, static_cast<double>(i % 9) - 4.0));
      value = buffer;
    }
    assignments.push_back(std::string(column.name) + "=" + value);
  }
  return assignments;
}

// One set command stores the whole list; then show as JSON is parsed and compared with what the C
// library says about the same texts. Members outside the list must read 0. The list holds
// spellings that the parser has to take as they are, such as "+.5", "7." and "-2.5E+3".
TEST(BasicdataCli, SetThenShowJsonGivesTheStoredValuesExactly) {
  Workspace ws;
  // Awkward reals and the integer limits, with what the table must hold.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"CLPP_1", "180.5"},
      {"CMouldedBreadth_1", "32.25"},
      {"CAWL_49", "0.1"},
      {"CAdk_49", "1e-05"},
      {"CB1_49", "123456789012345"},
      {"CBallastDraught_1", "1234567890123456"},
      {"CBlockCoefficient_1", "0.1234567890123456789"},
      {"CBlockCoefficient_Tbal_49", "-0"},
      {"CD1Distance_1", "2.5e-300"},
      {"CDesignDraught_1", "1.79769313486231e308"},
      {"CDesignSpeed_1", "+.5"},
      {"CEmeBallDraught_1", "7."},
      {"CFPMinDraught_1", "-2.5E+3"},
      {"CZf_49", "4.9e-324"},
      {"CBilgeKeel_1", "1"},
      {"CCalflag_8", "-2147483648"},
      {"CFreeboardType_1", "2147483647"},
      {"CMainOperateArea_49", "007"},
      {"CRudderStockFlag_1", "+3"},
  };
  std::vector<std::string> args = {"set"};
  for (const auto& [name, text] : values) args.push_back(name + "=" + text);
  ws.ok(args);

  const std::string out = ws.ok({"show", "--format", "json"});
  // ordered_json keeps the members in the order of the text; plain json would sort them by name,
  // and the check of the column order would mean nothing.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(out);
  ASSERT_TRUE(json.is_object());
  ASSERT_EQ(json.size(), kBasicDataColumnCount + 1);
  auto it = json.begin();
  EXPECT_EQ(it.key(), "id");
  EXPECT_TRUE(it->is_number_integer());
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    ++it;
    EXPECT_EQ(it.key(), basicDataColumns()[i].name) << "members in their order";
  }

  std::map<std::string, std::string> given(values.begin(), values.end());
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    const auto found = given.find(column.name);
    const std::string text = found == given.end() ? "0" : found->second;
    const nlohmann::ordered_json& value = json.at(column.name);
    if (column.isInteger()) {
      ASSERT_TRUE(value.is_number_integer()) << column.name;
      // Base 10 is given so that "007" is seven; with base 0 strtoll would take the leading zero
      // as a sign of octal.
      EXPECT_EQ(value.get<std::int64_t>(), std::strtoll(text.c_str(), nullptr, 10)) << column.name;
    } else {
      ASSERT_TRUE(value.is_number()) << column.name;
      // Compared as bits: the two numbers must be the same double, not merely close, and a stored
      // -0 must have come back as 0.
      EXPECT_EQ(bitsOf(value.get<double>()), bitsOf(storedReal(text)))
          << column.name << " given " << text << " read " << value.dump();
      // get prints the very text the table holds.
      EXPECT_EQ(ws.ok({"get", column.name}), fifteenDigits(storedReal(text)) + "\n") << column.name;
    }
  }
  EXPECT_EQ(ws.ok({"get", "CCalflag_8"}), "-2147483648\n");
  EXPECT_EQ(ws.ok({"get", "CMainOperateArea_49"}), "7\n");
}

TEST(BasicdataCli, ShowAsTextAndCsvListTheSameValuesInOrder) {
  Workspace ws;
  const std::vector<std::string> assignments = everyMember();
  std::vector<std::string> args = {"set"};
  args.insert(args.end(), assignments.begin(), assignments.end());
  ws.ok(args);

  const std::string text = ws.ok({"show"});
  const std::string csv = ws.ok({"show", "--format", "csv"});
  // CSV: a header line, a line of units and one row of values.
  const std::size_t newline = csv.find('\n');
  ASSERT_NE(newline, std::string::npos);
  const std::size_t secondNewline = csv.find('\n', newline + 1);
  ASSERT_NE(secondNewline, std::string::npos);
  const std::string header = csv.substr(0, newline);
  const std::string units = csv.substr(newline + 1, secondNewline - newline);
  const std::string row = csv.substr(secondNewline + 1);
  ASSERT_FALSE(row.empty());
  EXPECT_EQ(row.back(), '\n');
  EXPECT_EQ(row.find('\n'), row.size() - 1) << "one row";
  EXPECT_EQ(ws.ok({"show", "--format", "csv", "--no-units"}), header + "\n" + row) << "--no-units";

  std::vector<std::string> headerFields;
  std::vector<std::string> unitFields;
  std::vector<std::string> rowFields;
  for (const auto& [source, target] :
       {std::pair{&header, &headerFields}, std::pair{&units, &unitFields}, std::pair{&row, &rowFields}}) {
    std::string field;
    for (char c : *source) {
      if (c == ',' || c == '\n') {
        target->push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    if (!field.empty()) target->push_back(field);
  }
  ASSERT_EQ(headerFields.size(), kBasicDataColumnCount + 1);
  ASSERT_EQ(unitFields.size(), kBasicDataColumnCount + 1);
  ASSERT_EQ(rowFields.size(), kBasicDataColumnCount + 1);
  EXPECT_EQ(headerFields[0], "id");

  // Text: the id, then each group's heading and one line per member of the
  // group: name, value and unit, the value column aligned.
  std::map<std::string, std::string> lineOf;  // member name -> its line from the value on
  std::map<std::string, std::string> symbolOf;  // member name -> the symbol shown
  std::vector<std::string> order;             // headings and names as they come
  std::size_t start = 0;
  std::size_t valueColumn = std::string::npos;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    if (line[0] != ' ') {
      order.push_back(line);
      continue;
    }
    // name, symbol (none for the id, the flags and the codes), value: the
    // value column is the id's, counted in characters (a symbol may be
    // "Δ", two bytes).
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    if (valueColumn == std::string::npos) valueColumn = line.find_first_not_of(' ', 2 + name.size());
    std::size_t column = 0;
    std::size_t shown = 0;
    while (column < line.size() && shown < valueColumn) {
      ++column;
      if (column == line.size() || (static_cast<unsigned char>(line[column]) & 0xC0) != 0x80) ++shown;
    }
    EXPECT_EQ(line[column - 1], ' ') << line;
    const std::string symbol = line.substr(2 + name.size(), column - 2 - name.size());
    symbolOf[name] = symbol.substr(symbol.find_first_not_of(' ') == std::string::npos ? symbol.size() : symbol.find_first_not_of(' '));
    symbolOf[name] = symbolOf[name].substr(0, symbolOf[name].find(' '));
    EXPECT_TRUE(lineOf.emplace(name, line.substr(column)).second) << name;
    order.push_back(name);
  }
  EXPECT_EQ(lineOf["id"], rowFields[0]);
  // The usual symbols, as naval architects write them (a subscript after
  // '_'); flags and codes have none.
  for (const auto& [member, symbol] : std::vector<std::pair<std::string, std::string>>{
           {"CLengthOverall_1", "L_OA"}, {"CLWL_1", "L_WL"}, {"CLPP_1", "L_pp"}, {"CMouldedBreadth_1", "B"},
           {"CMouldedDepth_1", "D"}, {"CDesignDraught_1", "T"}, {"CScantlingDraught_1", "T_sc"},
           {"CBlockCoefficient_1", "C_B"}, {"CDesignSpeed_1", "V"}, {"CDesignDraughtDisplace_1", "Δ"},
           {"CDesignDraughtDeadweight_1", "DWT"}, {"CBilgeKeel_1", ""}, {"id", ""}}) {
    EXPECT_EQ(symbolOf[member], symbol) << member;
  }
  ASSERT_EQ(lineOf.size(), kBasicDataColumnCount + 1);
  // The CSV's columns in the order the text lists them: by group.
  std::vector<std::string> textNames;
  for (const std::string& entry : order) {
    if (entry.find('_') != std::string::npos) textNames.push_back(entry);
  }
  EXPECT_EQ(std::vector<std::string>(headerFields.begin() + 1, headerFields.end()), textNames);
  EXPECT_EQ(unitFields[0], "") << "the id has no unit";
  std::map<std::string, std::size_t> csvColumn;
  for (std::size_t k = 0; k < headerFields.size(); ++k) csvColumn[headerFields[k]] = k;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    const std::string value = assignments[i].substr(assignments[i].find('=') + 1);
    const std::string expected = column.isInteger() ? value : fifteenDigits(storedReal(value));
    ASSERT_EQ(csvColumn.count(column.name), 1u) << column.name;
    EXPECT_EQ(rowFields[csvColumn[column.name]], expected) << column.name;
    EXPECT_EQ(unitFields[csvColumn[column.name]], column.unit) << column.name;
    EXPECT_EQ(lineOf[column.name], *column.unit ? expected + " " + column.unit : expected) << column.name;
    // Under its group's heading.
    const auto at = std::find(order.begin(), order.end(), column.name);
    const auto heading = std::find_if(std::make_reverse_iterator(at), order.rend(),
                                      [](const std::string& entry) { return entry.find('_') == std::string::npos && entry != "id"; });
    ASSERT_NE(heading, order.rend()) << column.name;
    EXPECT_EQ(*heading, CorvantSpace::basicDataGroupName(column.group)) << column.name;
  }
}

// The text of show as JSON serves as the yardstick: it holds the id and the members, so an equal
// text after an import means that nothing was lost, rounded again or moved to another column.
TEST(BasicdataCli, ExportAndImportRoundTripThroughJsonAndCsv) {
  Workspace from;
  const std::vector<std::string> assignments = everyMember();
  std::vector<std::string> args = {"set"};
  args.insert(args.end(), assignments.begin(), assignments.end());
  from.ok(args);
  const std::string shown = from.ok({"show", "--format", "json"});

  for (const std::string format : {"json", "csv"}) {
    SCOPED_TRACE(format);
    const std::string exported = from.ok({"export", "--format", format});
    const std::string file = from.file("record." + format);
    from.ok({"export", "--format", format, "-o", file});
    EXPECT_EQ(readFileBytes(file), exported) << "-o writes what standard output gets";

    // Into a new database, and over a record that holds other values.
    Workspace into;
    into.ok({"import", file});
    EXPECT_EQ(into.ok({"export", "--format", format}), exported);
    EXPECT_EQ(into.ok({"show", "--format", "json"}), shown);

    // Two members are changed first, so that the import has something to put right; on an
    // untouched record it could do nothing and still pass.
    into.ok({"set", "CLPP_1=1", "CBilgeKeel_1=9"});
    into.ok({"import", file});
    EXPECT_EQ(into.ok({"show", "--format", "json"}), shown);

    // The extension tells the format; --format overrides it.
    const std::string odd = into.file("record.txt");
    writeFileBytes(odd, exported);
    into.ok({"delete"});
    into.ok({"import", "--format", format, odd});
    EXPECT_EQ(into.ok({"show", "--format", "json"}), shown);
  }
  EXPECT_EQ(from.ok({"export"}), shown) << "JSON is the default";
}

// A JSON record with every member: integers 1, reals 1.5.
std::string validJson() {
  // The layout matters to the cases below: they look for pieces such as a comma, a line break, two
  // spaces and "CZf_49": 1.5, and edit the text there. A change of indentation here would make
  // those searches fail.
  std::string text = "{\n  \"id\": 1";
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    text += ",\n  \"" + std::string(column.name) + "\": " + (column.isInteger() ? "1" : "1.5");
  }
  return text + "\n}\n";
}

// The same record as CSV, with `header` and `row` changed by `edit`.
template <typename Edit>
std::string csvWith(Edit edit) {
  std::vector<std::string> header = {"id"};
  std::vector<std::string> row = {"1"};
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    header.emplace_back(basicDataColumns()[i].name);
    row.emplace_back(basicDataColumns()[i].isInteger() ? "1" : "1.5");
  }
  // edit may change names, values and the number of fields in each line independently. Element 0
  // is the id, so column i stands at i + 1. Nothing is quoted on joining, so a quote or comma put
  // into a field reaches the file raw.
  edit(header, row);
  std::string text;
  for (const auto* line : {&header, &row}) {
    for (std::size_t i = 0; i < line->size(); ++i) text += (i ? "," : "") + (*line)[i];
    text += '\n';
  }
  return text;
}

std::string replaced(std::string text, const std::string& search, const std::string& replacement) {
  // Only the first occurrence is replaced: in the CSV cases, exchanging a line break touches the
  // end of the header and leaves the row's. A search text that is absent fails the test, as the
  // case would otherwise run on valid input.
  const std::size_t at = text.find(search);
  EXPECT_NE(at, std::string::npos) << search;
  if (at != std::string::npos) text.replace(at, search.size(), replacement);
  return text;
}

std::string replaceAll(std::string text, const std::string& search, const std::string& replacement) {
  // The search goes on behind the inserted text. When a line break becomes a comma and a line
  // break, starting again at the same place would find the new line break and never end.
  for (std::size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + replacement.size())) {
    text.replace(at, search.size(), replacement);
  }
  return text;
}

// One call that the tool must refuse. args leaves out --db, which Workspace::run adds, and
// fileName is relative to the workspace folder, where the child runs.
struct BadInput {
  std::string label;
  std::vector<std::string> args;
  std::string fileName;     // written into the folder first when not empty
  std::string fileContent;
  std::string messagePart;  // standard error must contain it
};

std::vector<BadInput> badInputs() {
  using Row = std::vector<std::string>;
  const std::string json = validJson();
  const std::string csv = csvWith([](Row&, Row&) {});
  std::vector<BadInput> cases = {
      {"unknown member", {"set", "CLPP_2=1"}, "", "", "unknown member \"CLPP_2\""},
      {"member names are exact", {"set", "clpp_1=1"}, "", "", "did you mean CLPP_1?"},
      {"unknown member among good ones", {"set", "CLPP_1=1", "Nope=2"}, "", "", "Nope"},
      {"id is not a member", {"set", "id=5"}, "", "", "id"},
      {"no equals sign", {"set", "CLPP_1"}, "", "", "NAME=VALUE"},
      {"member twice", {"set", "CLPP_1=1", "CLPP_1=2"}, "", "", "more than once"},
      {"not a number", {"set", "CLPP_1=abc"}, "", "", "not a number"},
      {"empty value", {"set", "CLPP_1="}, "", "", "not a number"},
      {"leading space", {"set", "CLPP_1= 1"}, "", "", "not a number"},
      {"trailing text", {"set", "CLPP_1=12.5kg"}, "", "", "not a number"},
      {"decimal comma", {"set", "CLPP_1=1,5"}, "", "", "not a number"},
      {"hexadecimal", {"set", "CLPP_1=0x10"}, "", "", "not a number"},
      {"two points", {"set", "CLPP_1=1.2.3"}, "", "", "not a number"},
      {"exponent without digits", {"set", "CLPP_1=1e"}, "", "", "not a number"},
      {"sign alone", {"set", "CLPP_1=-"}, "", "", "not a number"},
      {"bad value after good ones", {"set", "CLPP_1=1", "CMouldedBreadth_1=x"}, "", "", "CMouldedBreadth_1"},
      {"integer with a fraction", {"set", "CBilgeKeel_1=1.5"}, "", "", "not an integer"},
      {"integer written as real", {"set", "CBilgeKeel_1=1.0"}, "", "", "not an integer"},
      {"integer with exponent", {"set", "CCalflag_8=1e3"}, "", "", "not an integer"},
      {"integer above range", {"set", "CFreeboardType_1=2147483648"}, "", "", "out of range"},
      {"integer below range", {"set", "CFreeboardType_1=-2147483649"}, "", "", "out of range"},
      {"integer far out of range", {"set", "CFreeboardType_1=99999999999999999999999"}, "", "", "out of range"},
      {"integer not a number", {"set", "CRudderStockFlag_1=yes"}, "", "", "not a number"},
      {"nan", {"set", "CLPP_1=nan"}, "", "", "not a finite number"},
      {"NaN", {"set", "CLPP_1=NaN"}, "", "", "not a finite number"},
      {"inf", {"set", "CLPP_1=inf"}, "", "", "not a finite number"},
      {"minus infinity", {"set", "CLPP_1=-Infinity"}, "", "", "not a finite number"},
      {"integer member nan", {"set", "CBilgeKeel_1=nan"}, "", "", "not a finite number"},
      {"real overflow", {"set", "CLPP_1=1e999"}, "", "", "out of range"},
      {"largest finite real", {"set", "CLPP_1=1.7976931348623157e308"}, "", "", "out of range"},
      {"unknown command", {"frobnicate"}, "", "", "unknown command \"frobnicate\""},
      {"unknown command suggests the nearest", {"shw"}, "", "", "unknown command \"shw\" (did you mean \"show\"?)"},
      {"help of an unknown command", {"help", "imprt"}, "", "", "unknown command \"imprt\" (did you mean \"import\"?)"},
      {"no command", {}, "", "", "no command given"},
      {"set without values", {"set"}, "", "", "set needs NAME=VALUE"},
      {"get without name", {"get"}, "", "", "get needs a NAME"},
      {"import without a file", {"import"}, "", "", "import needs a FILE"},
      {"a typo suggests the member", {"set", "CMouldedBreath_1=1"}, "", "", "did you mean CMouldedBreadth_1?"},
      {"get of several, one unknown", {"get", "CLPP_1", "Nope"}, "", "", "unknown member \"Nope\""},
      {"export to an unknown extension", {"export", "-o", "out.txt"}, "", "", "give --format json or --format csv"},
      {"layout for JSON", {"export", "--format", "json", "--layout", "rows"}, "", "", "--layout is for CSV"},
      {"layout for text", {"show", "--layout", "rows"}, "", "", "--layout is for CSV"},
      {"import from standard input without a format", {"import", "-"}, "", "", "give --format"},
      {"timeout not a number", {"--timeout", "soon", "show"}, "", "", "--timeout"},
      {"timeout negative", {"--timeout=-1", "show"}, "", "", "--timeout"},
      {"unknown option", {"show", "--colour"}, "", "", "unknown option --colour; run 'basicdata help show'"},
      // Every unknown option is named, before the command word or after it,
      // with the nearest known one; never dropped, never blamed on its value.
      {"unknown program option", {"--dbb", "x", "show"}, "", "", "unknown option --dbb (did you mean --db?)"},
      {"unknown command option", {"show", "--fromat", "json"}, "", "", "unknown option --fromat (did you mean --format?)"},
      {"unknown option among arguments", {"get", "CLPP_1", "--timout", "3", "CLPP_1"}, "", "", "unknown option --timout (did you mean --timeout?)"},
      {"unknown option with its value", {"show", "--fromat=json"}, "", "", "unknown option --fromat (did you mean --format?)"},
      {"another command's option", {"export", "--partial"}, "", "", "unknown option --partial; run 'basicdata help export'"},
      {"program option misspelt after the command", {"show", "--timout", "3"}, "", "", "unknown option --timout (did you mean --timeout?)"},
      {"unknown option of a command without options", {"delete", "--al"}, "", "", "unknown option --al"},
      {"an argument a command does not take", {"show", "extra"}, "", "", "unexpected argument \"extra\" for show"},
      {"partial import without members", {"import", "--partial", "r.json"}, "r.json", "{\"id\": 3}", "no member columns"},
      {"get of an unknown member", {"get", "CLPP_2"}, "", "", "unknown member"},
      {"unknown show format", {"show", "--format", "xml"}, "", "", "xml"},
      {"unknown export format", {"export", "--format", "text"}, "", "", "text"},
      {"export over the database", {"export", "-o", "ship.db"}, "", "", "database itself"},
      {"import of a missing file", {"import", "absent.json"}, "", "", "cannot read absent.json: no such file"},
      {"import without a known format", {"import", "record.txt"}, "record.txt", json, "--format"},
      {"import of a folder", {"import", "--format", "json", "."}, "", "", "cannot read"},
      // JSON
      {"JSON empty file", {"import", "r.json"}, "r.json", "", "malformed JSON"},
      {"JSON cut short", {"import", "r.json"}, "r.json", json.substr(0, json.size() / 2), "malformed JSON"},
      {"JSON trailing text", {"import", "r.json"}, "r.json", json + "x", "malformed JSON"},
      {"JSON two objects", {"import", "r.json"}, "r.json", json + json, "malformed JSON"},
      {"JSON array", {"import", "r.json"}, "r.json", "[" + json + "]", "malformed JSON"},
      {"JSON a number", {"import", "r.json"}, "r.json", "42", "malformed JSON"},
      {"JSON with a comment", {"import", "r.json"}, "r.json", "// note\n" + json, "malformed JSON"},
      {"JSON CSV given as JSON", {"import", "--format", "json", "r.csv"}, "r.csv", csv, "malformed JSON"},
      {"JSON unknown column", {"import", "r.json"}, "r.json", replaced(json, "{\n", "{\n  \"CLPP_2\": 1,\n"), "unknown column \"CLPP_2\""},
      {"JSON missing column", {"import", "r.json"}, "r.json", replaced(json, ",\n  \"CZf_49\": 1.5", ""), "missing column CZf_49"},
      {"JSON column twice", {"import", "r.json"}, "r.json", replaced(json, "{\n", "{\n  \"CLPP_1\": 1,\n"), "more than once"},
      {"JSON id twice", {"import", "r.json"}, "r.json", replaced(json, "{\n", "{\n  \"id\": 1,\n"), "more than once"},
      {"JSON value as string", {"import", "r.json"}, "r.json", replaced(json, "\"CLPP_1\": 1.5", "\"CLPP_1\": \"1.5\""), "expected a number"},
      {"JSON value null", {"import", "r.json"}, "r.json", replaced(json, "\"CLPP_1\": 1.5", "\"CLPP_1\": null"), "expected a number"},
      {"JSON value true", {"import", "r.json"}, "r.json", replaced(json, "\"CLPP_1\": 1.5", "\"CLPP_1\": true"), "expected a number"},
      {"JSON nested object", {"import", "r.json"}, "r.json", replaced(json, "\"CLPP_1\": 1.5", "\"CLPP_1\": {}"), "expected a number"},
      {"JSON nested array", {"import", "r.json"}, "r.json", replaced(json, "\"CLPP_1\": 1.5", "\"CLPP_1\": [1.5]"), "expected a number"},
      {"JSON NaN token", {"import", "r.json"}, "r.json", replaced(json, "\"CLPP_1\": 1.5", "\"CLPP_1\": NaN"), "malformed JSON"},
      {"JSON real overflow", {"import", "r.json"}, "r.json", replaced(json, "\"CLPP_1\": 1.5", "\"CLPP_1\": 1e999"), "overflow"},
      {"JSON largest finite real", {"import", "r.json"}, "r.json", replaced(json, "\"CLPP_1\": 1.5", "\"CLPP_1\": 1.7976931348623157e308"), "out of range"},
      {"JSON integer with fraction", {"import", "r.json"}, "r.json", replaced(json, "\"CBilgeKeel_1\": 1", "\"CBilgeKeel_1\": 1.5"), "not an integer"},
      {"JSON integer as real", {"import", "r.json"}, "r.json", replaced(json, "\"CBilgeKeel_1\": 1", "\"CBilgeKeel_1\": 1.0"), "not an integer"},
      {"JSON integer above range", {"import", "r.json"}, "r.json", replaced(json, "\"CBilgeKeel_1\": 1", "\"CBilgeKeel_1\": 2147483648"), "out of range"},
      {"JSON integer below range", {"import", "r.json"}, "r.json", replaced(json, "\"CBilgeKeel_1\": 1", "\"CBilgeKeel_1\": -2147483649"), "out of range"},
      {"JSON integer beyond 64 bits", {"import", "r.json"}, "r.json", replaced(json, "\"CBilgeKeel_1\": 1", "\"CBilgeKeel_1\": 18446744073709551616"), "not an integer"},
      {"JSON name with a NUL byte", {"import", "r.json"}, "r.json", replaced(json, "\"CAWL_49\"", "\"CAWL_49\\u0000junk\""), "unknown column \"CAWL_49\\x00junk\""},
      {"JSON name with a NUL byte, partial", {"import", "--partial", "r.json"}, "r.json", "{\"CAWL_49\\u0000\": 2}", "unknown column \"CAWL_49\\x00\""},
      {"JSON id not an integer", {"import", "r.json"}, "r.json", replaced(json, "\"id\": 1", "\"id\": 1.5"), "not an integer"},
      // CSV
      {"CSV empty file", {"import", "r.csv"}, "r.csv", "", "malformed CSV"},
      {"CSV header only", {"import", "r.csv"}, "r.csv", csv.substr(0, csv.find('\n') + 1), "malformed CSV"},
      {"CSV two rows", {"import", "r.csv"}, "r.csv", csv + csv.substr(csv.find('\n') + 1), "malformed CSV"},
      {"CSV empty line between", {"import", "r.csv"}, "r.csv", replaced(csv, "\n", "\n\n"), "malformed CSV"},
      {"CSV short row", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row.pop_back(); }), "malformed CSV"},
      {"CSV long row", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row.push_back("1"); }), "malformed CSV"},
      {"CSV open quote", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row[1] = "\"1.5"; }), "malformed CSV"},
      {"CSV text after quote", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row[1] = "\"1.5\"x"; }), "malformed CSV"},
      {"CSV quote inside field", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row[1] = "1\"5"; }), "malformed CSV"},
      {"CSV lone carriage return", {"import", "r.csv"}, "r.csv", replaced(csv, "\n", "\r"), "malformed CSV"},
      {"CSV JSON given as CSV", {"import", "--format", "csv", "r.json"}, "r.json", json, "malformed CSV"},
      {"CSV unknown column", {"import", "r.csv"}, "r.csv", csvWith([](Row& header, Row& row) { header.push_back("CLPP_2"); row.push_back("1"); }), "unknown column \"CLPP_2\""},
      {"CSV missing column", {"import", "r.csv"}, "r.csv", csvWith([](Row& header, Row& row) { header.pop_back(); row.pop_back(); }), "missing column CZf_49"},
      {"CSV column twice", {"import", "r.csv"}, "r.csv", csvWith([](Row& header, Row& row) { header.push_back("CLPP_1"); row.push_back("1"); }), "more than once"},
      {"CSV padded name", {"import", "r.csv"}, "r.csv", csvWith([](Row& header, Row&) { header[1] = " " + header[1]; }), "unknown column"},
      {"CSV not a number", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row[5] = "abc"; }), "not a number"},
      {"CSV empty value", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row[5] = ""; }), "not a number"},
      {"CSV padded value", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row[1] = " 1.5"; }), "not a number"},
      {"CSV nan", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row[1] = "nan"; }), "not a finite number"},
      {"CSV inf", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row[1] = "-inf"; }), "not a finite number"},
      {"CSV integer fraction", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row[5] = "0.5"; }), "not an integer"},
      {"CSV integer out of range", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row[5] = "4294967296"; }), "out of range"},
      {"CSV name with a NUL byte", {"import", "r.csv"}, "r.csv", csvWith([](Row& header, Row&) { header[1] = std::string("CAWL_49\0junk", 12); }), "unknown column \"CAWL_49\\x00junk\""},
      {"CSV unknown column suggests", {"import", "r.csv"}, "r.csv", csvWith([](Row& header, Row&) { header[1] = "cawl_49"; }), "did you mean CAWL_49?"},
      {"CSV separated by semicolons", {"import", "r.csv"}, "r.csv", replaceAll(csv, ",", ";"), "separated by ';'"},
      {"CSV decimal commas", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row[1] = "1,5"; }), "',' as the decimal point"},
      {"CSV trailing comma", {"import", "r.csv"}, "r.csv", replaceAll(csv, "\n", ",\n"), "trailing delimiter"},
      {"CSV rows layout without --layout", {"import", "r.csv"}, "r.csv", "name,value\nCLPP_1,1.5\nCAWL_49,2\n", "add --layout rows"},
      {"CSV rows: three fields", {"import", "--layout", "rows", "--partial", "r.csv"}, "r.csv", "name,value\nCLPP_1,1,5\n", "',' as the decimal point"},
      {"CSV rows: unknown name", {"import", "--layout", "rows", "--partial", "r.csv"}, "r.csv", "name,value\nCLPP_2,1\n", "unknown column \"CLPP_2\""},
      {"CSV rows: a name twice", {"import", "--layout", "rows", "--partial", "r.csv"}, "r.csv", "CLPP_1,1\nCLPP_1,2\n", "more than once"},
      {"CSV rows: members missing", {"import", "--layout", "rows", "r.csv"}, "r.csv", "name,value\nCLPP_1,1\n", "missing columns"},
      {"CSV rows: a bad value", {"import", "--layout", "rows", "--partial", "r.csv"}, "r.csv", "CLPP_1,12 m\n", "not a number"},
      {"CSV bad id", {"import", "r.csv"}, "r.csv", csvWith([](Row&, Row& row) { row[0] = "one"; }), "not a number"},
  };
  EXPECT_EQ(basicDataColumns()[4].name, std::string("CBilgeKeel_1"));  // row[5] above
  return cases;
}

void writeCaseFile(const Workspace& ws, const BadInput& bad) {
  if (!bad.fileName.empty()) writeFileBytes(ws.file(bad.fileName), bad.fileContent);
}

// The cases run one after another on the same database, so a single snapshot taken before them
// serves as the reference for each. A refused command must exit with 2, explain itself on standard
// error after the program's name, print nothing on standard output and leave the files as they
// were.
TEST(BasicdataCli, BadInputExitsTwoAndLeavesTheDatabaseByteForByte) {
  Workspace ws;
  ws.ok({"set", "CLPP_1=180.5", "CMouldedBreadth_1=32.25", "CBilgeKeel_1=1"});
  const auto before = ws.snapshot();
  // Makes sure that the snapshot holds the database; two empty maps would be equal as well and
  // prove nothing.
  ASSERT_EQ(before.count(""), 1u);
  for (const BadInput& bad : badInputs()) {
    SCOPED_TRACE(bad.label);
    writeCaseFile(ws, bad);
    const ToolRun result = ws.run(bad.args);
    EXPECT_EQ(result.status, 2) << describe(result);
    EXPECT_EQ(result.err.rfind("basicdata: ", 0), 0u) << describe(result);
    EXPECT_NE(result.err.find(bad.messagePart), std::string::npos) << describe(result);
    EXPECT_EQ(result.out, "") << describe(result);
    EXPECT_TRUE(ws.snapshot() == before) << "the database changed";
  }
  EXPECT_EQ(ws.ok({"get", "CLPP_1"}), "180.5\n");
}

// Each case gets a fresh folder without a database. A missing database alone makes get, show and
// export exit with 1, so the 2 expected here also shows that the arguments and the input are
// judged before the missing database is reported.
TEST(BasicdataCli, BadInputNeverCreatesTheDatabase) {
  for (const BadInput& bad : badInputs()) {
    SCOPED_TRACE(bad.label);
    Workspace ws;
    writeCaseFile(ws, bad);
    const ToolRun result = ws.run(bad.args);
    EXPECT_EQ(result.status, 2) << describe(result);
    EXPECT_TRUE(ws.snapshot().empty()) << "a database file appeared";
  }
}

TEST(BasicdataCli, ReadingAMissingDatabaseExitsOneAndCreatesNothing) {
  Workspace ws;
  // A mistyped path is not an empty project: the read commands say so.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"show"}, {"show", "--format", "json"}, {"show", "--format", "csv"}, {"get", "CLPP_1"},
           {"get", "CLPP_1", "CZf_49"}, {"export"}, {"export", "-o", "out.json"}}) {
    SCOPED_TRACE(args[0] + " " + std::to_string(args.size()));
    const ToolRun result = ws.run(args);
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.out, "") << describe(result);
    EXPECT_NE(result.err.find(ws.db() + ": no such file"), std::string::npos) << describe(result);
  }
  EXPECT_FALSE(fs::exists(ws.file("out.json")));
  // Deleting from a database that is not there counts as done: the wanted state is already
  // reached, so the status is 0.
  const ToolRun result = ws.run({"delete"});
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_NE(result.out.find("no basic data stored"), std::string::npos) << describe(result);
  EXPECT_EQ(ws.ok({"fields"}).empty(), false);
  EXPECT_TRUE(ws.snapshot().empty()) << "a database file appeared";
  EXPECT_TRUE(fs::is_empty(ws.folder())) << "nothing at all appeared";

  // An empty file is an empty database: nothing stored, and left as it is.
  writeFileBytes(ws.db(), "");
  ToolRun shown = ws.run({"show"});
  EXPECT_EQ(shown.status, 0) << describe(shown);
  EXPECT_NE(shown.out.find("no basic data stored"), std::string::npos) << describe(shown);
  for (const std::string format : {"json", "csv"}) {
    shown = ws.run({"show", "--format", format});
    EXPECT_EQ(shown.status, 0) << describe(shown);
    EXPECT_EQ(shown.out, "") << "standard output stays clean for a reading program";
    EXPECT_NE(shown.err.find("no basic data stored"), std::string::npos) << describe(shown);
  }
  // get was asked for one value and has none to print, so it fails where show does not.
  shown = ws.run({"get", "CLPP_1"});
  EXPECT_EQ(shown.status, 1) << describe(shown);
  EXPECT_NE(shown.err.find("no basic data stored"), std::string::npos) << describe(shown);
  EXPECT_EQ(fs::file_size(ws.db()), 0u);
}

// The second set names another member and the third changes the first, so the expected values show
// that set reads the record, changes the named members and keeps the rest.
TEST(BasicdataCli, SetKeepsOneRowAndTheOtherMembers) {
  Workspace ws;
  ws.ok({"set", "CLPP_1=180.5"});
  ws.ok({"set", "CMouldedBreadth_1=32.25"});
  ws.ok({"set", "CLPP_1=181", "CBilgeKeel_1=2"});
  EXPECT_EQ(ws.ok({"get", "CLPP_1"}), "181\n");
  EXPECT_EQ(ws.ok({"get", "CMouldedBreadth_1"}), "32.25\n");
  EXPECT_EQ(ws.ok({"get", "CBilgeKeel_1"}), "2\n");
  const std::string id = ws.ok({"get", "id"});

  {
    // The client lives in a block of its own, so it is closed before the tool writes again.
    // min(id) must be the id that get printed; get ends its output with a line break, hence the
    // one added here.
    SqliteClient db(ws.db(), SqliteClient::Open::kReadOnly);
    ASSERT_TRUE(db.opened());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM T_BasicData_1"), "1");
    EXPECT_EQ(db.scalar("SELECT min(id) FROM T_BasicData_1") + "\n", id);
  }

  ws.ok({"delete"});
  const ToolRun shown = ws.run({"show"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.out.find("no basic data stored"), std::string::npos) << describe(shown);
  // After delete, set starts from an empty record. The breadth of 32.25 stored earlier must not
  // come back: it reads 0.
  ws.ok({"set", "CLPP_1=5"});
  EXPECT_EQ(ws.ok({"get", "CMouldedBreadth_1"}), "0\n") << "a new record after delete";
}

TEST(BasicdataCli, SetsRunningAtOnceLoseNoneOfEachOthersValues) {
  Workspace ws;
  ws.ok({"set", "CLPP_1=1"});
  // Each process reads the record, changes its own member and saves: with
  // the read and the save in one transaction no save undoes another's.
  std::vector<const CorvantSpace::BasicDataColumn*> reals;
  for (std::size_t i = 0; i < kBasicDataColumnCount && reals.size() < 16; ++i) {
    if (!basicDataColumns()[i].isInteger()) reals.push_back(&basicDataColumns()[i]);
  }
  // Sized before the threads start, so that each thread writes an element of its own and the
  // vector never moves; this is why no lock is needed.
  std::vector<ToolRun> results(reals.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < reals.size(); ++i) {
    // i is captured by value because the loop changes it while the threads run; the rest is
    // captured by reference and outlives them, as they are joined in this function.
    threads.emplace_back([&, i] {
      // Index 0 stores 2.5, index 1 stores 3.5 and so on, so a value in the wrong column shows.
      // These numbers are exact in binary, which allows the plain comparison below.
      results[i] = ws.run({"set", std::string(reals[i]->name) + "=" + std::to_string(i + 2) + ".5"});
    });
  }
  for (std::thread& thread : threads) thread.join();
  const nlohmann::json json = nlohmann::json::parse(ws.ok({"show", "--format", "json"}));
  for (std::size_t i = 0; i < reals.size(); ++i) {
    EXPECT_EQ(results[i].status, 0) << describe(results[i]);
    if (reals[i]->name != std::string("CLPP_1")) {
      EXPECT_EQ(json.at(reals[i]->name).get<double>(), static_cast<double>(i + 2) + 0.5) << reals[i]->name;
    }
  }
}

TEST(BasicdataCli, TheSqliteClientReadsWhatSetWrote) {
  if (!CorvantSpace::testing::onPath("sqlite3")) GTEST_SKIP() << "the sqlite3 command-line client is not installed";
  Workspace ws;
  ws.ok({"set", "CLPP_1=180.5", "CMouldedBreadth_1=32.25", "CBilgeKeel_1=1", "CZf_49=0.1", "CCalflag_8=-7"});
  // The query is answered by another program. CZf_49 = 0.1 is evaluated by SQLite and gives 1 when
  // the stored double is the one nearest to 0.1. CAWL_49 was not set and prints as 0.0, so it is
  // stored as a real zero and not as NULL.
  const ToolRun query = runProgram(
      "sqlite3", {"-readonly", ws.db(), "SELECT CLPP_1, CMouldedBreadth_1, CBilgeKeel_1, CZf_49 = 0.1, CCalflag_8, CAWL_49, count(*) FROM T_BasicData_1"},
      ws.folder());
  ASSERT_EQ(query.status, 0) << describe(query);
  EXPECT_EQ(query.out, "180.5|32.25|1|1|-7|0.0|1\n") << describe(query);
  // The storage class matters to other readers: a number stored as text could print the same as a
  // real one.
  const ToolRun types = runProgram(
      "sqlite3", {"-readonly", ws.db(), "SELECT typeof(CLPP_1), typeof(CBilgeKeel_1) FROM T_BasicData_1"},
      ws.folder());
  EXPECT_EQ(types.out, "real|integer\n") << describe(types);
}

TEST(BasicdataCli, AnInfinityStoredByAnotherProgramIsShownAndExportedAsJsonNull) {
  Workspace ws;
  ws.ok({"set", "CLPP_1=1"});
  // 1e999 is beyond the range of a double, so SQLite reads the literal as infinity; the tool's own
  // parser refuses such a value, which is why it is written past the tool.
  ASSERT_EQ(SqliteClient(ws.db()).exec("UPDATE T_BasicData_1 SET CLPP_1 = 1e999, CZf_49 = -1e999"), "");
  EXPECT_EQ(ws.ok({"get", "CLPP_1"}), "inf\n");
  const nlohmann::json json = nlohmann::json::parse(ws.ok({"show", "--format", "json"}));
  // JSON has no spelling for an infinity, so null stands in; get prints plain text and can say
  // inf.
  EXPECT_TRUE(json.at("CLPP_1").is_null());
  EXPECT_TRUE(json.at("CZf_49").is_null());
  EXPECT_EQ(json.at("CAWL_49"), 0);
  // Such a record cannot come back in: null is not a number.
  const std::string file = ws.file("r.json");
  ws.ok({"export", "-o", file});
  const ToolRun back = ws.run({"import", file});
  EXPECT_EQ(back.status, 2) << describe(back);
}

TEST(BasicdataCli, DatabaseErrorsExitOneWithTheFrameworksMessage) {
  Workspace ws;
  // 4096 bytes of x lack the header that starts an SQLite file, so SQLite itself refuses the file
  // when it reads it.
  const std::string notADatabase(4096, 'x');
  writeFileBytes(ws.db(), notADatabase);
  // The record is valid, so that import gets past its input and fails at the database: status 1,
  // where faulty input would give 2.
  writeFileBytes(ws.file("r.json"), validJson());
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"show"}, {"get", "CLPP_1"}, {"set", "CLPP_1=1"}, {"export"},
                                             {"import", "r.json"}, {"delete"}}) {
    SCOPED_TRACE(args[0]);
    const ToolRun result = ws.run(args);
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.err.rfind("basicdata: ", 0), 0u) << describe(result);
    EXPECT_NE(result.err.find("not a database"), std::string::npos) << describe(result);
    EXPECT_EQ(readFileBytes(ws.db()), notADatabase);
  }

  // A folder where the file should be.
  Workspace folder;
  fs::create_directory(folder.db());
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"show"}, {"set", "CLPP_1=1"}}) {
    const ToolRun result = folder.run(args);
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.err.rfind("basicdata: ", 0), 0u) << describe(result);
  }
}

// A copy of the tool and of the libraries this process has loaded from the
// build, in a folder that every user may enter: the user nobody may not be
// able to reach the checkout (a home folder of mode 700, say).
class ReachableToolCopy {
 public:
  ReachableToolCopy() {
    // A temporary folder is commonly open to its owner alone; read and enter rights for group and
    // others let the other user reach the copies.
    fs::permissions(m_dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    copy(fs::absolute(CorvantSpace::testing::toolPath()));
    // The kernel lists here each mapping of this process, with the path of a mapped file at the
    // end of the line. One library has several mappings, hence the set. Libraries without
    // libcorvant_ in the path are left for the system's loader to find.
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> libraries;
    for (std::string line; std::getline(maps, line);) {
      const std::size_t at = line.find('/');
      if (at != std::string::npos && line.find("libcorvant_", at) != std::string::npos) libraries.insert(line.substr(at));
    }
    // Each under its own name and its soname (libX.so.1 for libX.so.1.0.0),
    // the name that the tool asks the loader for.
    for (const std::string& library : libraries) {
      copy(library);
      const std::string name = fs::path(library).filename().string();
      const std::size_t so = name.find(".so.");
      if (so != std::string::npos) {
        // For libX.so.1.0.0 the search finds ".so.", steps over its four characters to the 1 and
        // looks for the next dot, which leaves libX.so.1. A name that ends in .so.1 has no further
        // dot and gets no second copy.
        const std::size_t major = name.find('.', so + 4);
        if (major != std::string::npos) copy(library, name.substr(0, major));
      }
    }
  }
  std::string tool() const { return m_dir.file(fs::path(CorvantSpace::testing::toolPath()).filename().string()); }
  std::string folder() const { return m_dir.path(); }

 private:
  // An empty name keeps the file's own. Overwriting is allowed because two sources may lead to the
  // same target name, and copy_file would otherwise throw. The rights are set on each copy, so
  // that another user may read and run it whatever the original allowed.
  void copy(const fs::path& from, const std::string& name = "") {
    const fs::path to = fs::path(m_dir.path()) / (name.empty() ? from.filename().string() : name);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  }
  TempDir m_dir;
};

// Runs the tool as a user who may not read the file: this user, or, when the
// tests run as root (who may read anything), the user nobody through setpriv,
// from a copy of the tool that nobody can reach.
ToolRun runWithoutAccess(const Workspace& ws, const std::vector<std::string>& args) {
  std::vector<std::string> full = {"--db", ws.db()};
  full.insert(full.end(), args.begin(), args.end());
  if (!CorvantSpace::testing::runningAsSuperuser()) return runTool(full, ws.folder());
  // Made at the first call that needs it and kept until the process ends, so the files are copied
  // once for all later calls.
  static const ReachableToolCopy copy;
  // 65534 is the usual number of the user and group nobody. --clear-groups drops the extra groups
  // of root, which could still give access. env sets LD_LIBRARY_PATH for the tool, so that the
  // loader looks for libraries among the copies.
  std::vector<std::string> asNobody = {"--reuid=65534", "--regid=65534", "--clear-groups", "env",
                                       "LD_LIBRARY_PATH=" + copy.folder(), copy.tool()};
  asNobody.insert(asNobody.end(), full.begin(), full.end());
  return runProgram("setpriv", asNobody, ws.folder());
}

TEST(BasicdataCli, AnUnreadableDatabaseExitsOneAndStaysAsItWas) {
  if (!CorvantSpace::testing::hasPosixPermissions()) {
    GTEST_SKIP() << "no permission bits keep a file's owner out on this platform";
  }
  if (CorvantSpace::testing::runningAsSuperuser() && !CorvantSpace::testing::onPath("setpriv")) {
    GTEST_SKIP() << "running as root without setpriv: every file is readable";
  }
  Workspace ws;
  ws.ok({"set", "CLPP_1=180.5"});
  // The folder may be entered by anyone: only the file's own permissions
  // keep the other user out.
  fs::permissions(ws.folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  if (CorvantSpace::testing::runningAsSuperuser()) {
    // --version needs no database. If the copy could not be started at all, the calls below would
    // fail for that reason and could be mistaken for a refused database.
    const ToolRun probe = runWithoutAccess(ws, {"--version"});
    ASSERT_EQ(probe.status, 0) << "the user nobody cannot run the copy of the tool\n" << describe(probe);
  }
  // Read while the permissions still allow it; the comparison has to wait until they are given
  // back.
  const std::string before = readFileBytes(ws.db());
  fs::permissions(ws.db(), fs::perms::none);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"show"}, {"get", "CLPP_1"}, {"set", "CLPP_1=1"}, {"export"}}) {
    SCOPED_TRACE(args[0]);
    const ToolRun result = runWithoutAccess(ws, args);
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.err.rfind("basicdata: ", 0), 0u) << describe(result);
    EXPECT_NE(result.err.find("ship.db"), std::string::npos) << "the message names the file";
  }
  // The rights are given back first: without them this process, unless it is root, could not read
  // the file either.
  fs::permissions(ws.db(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readFileBytes(ws.db()), before);
  EXPECT_EQ(ws.ok({"get", "CLPP_1"}), "180.5\n");
}

TEST(BasicdataCli, ALockedDatabaseFailsTheWriteAndKeepsTheLockHoldersWork) {
  Workspace ws;
  ws.ok({"set", "CLPP_1=180.5"});
  {
    SqliteClient holder(ws.db());
    // BEGIN IMMEDIATE takes the write lock at once, without changing anything, and keeps it until
    // ROLLBACK. The tool's set has to wait for it and gives up when its time is over.
    ASSERT_EQ(holder.exec("BEGIN IMMEDIATE"), "");
    const ToolRun result = ws.run({"set", "CLPP_1=1"});
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.err.rfind("basicdata: ", 0), 0u) << describe(result);
    EXPECT_NE(result.err.find("ship.db"), std::string::npos) << "the message names the file";
    // Readers are not held up by a writer.
    EXPECT_EQ(ws.ok({"get", "CLPP_1"}), "180.5\n");
    holder.exec("ROLLBACK");
  }  // the other program ends
  EXPECT_EQ(ws.ok({"get", "CLPP_1"}), "180.5\n");
}

// File names in any script reach the files as themselves: folders named in
// Chinese (in code page 936), in Korean (in no Chinese code page) and with a
// space; the database, an export and an import in each. On Windows the
// command line, the database's name and the files go through UTF-16.
TEST(BasicdataCli, FileNamesInAnyScriptAreTheFilesOfThoseNames) {
  for (const std::string folderName : {"船舶", "선박", "ship data"}) {
    SCOPED_TRACE(folderName);
    TempDir dir;
    // u8path takes the UTF-8 bytes of the literals as such; a path made from a plain string would
    // be read in the system's code page on Windows.
    const fs::path folder = fs::u8path(dir.path()) / fs::u8path(folderName);
    ASSERT_TRUE(fs::create_directory(folder));
    // These names are relative and given as UTF-8; the child resolves them in dir, its current
    // folder, while folder is the path by which this process looks at the result.
    const std::string db = folderName + "/ship.db";
    const std::string exported = folderName + "/导出 데이터.json";

    ToolRun run = runTool({"--db", db, "set", "CLPP_1=180.5"}, dir.path());
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_TRUE(fs::is_regular_file(folder / "ship.db"));
    run = runTool({"--db", db, "get", "CLPP_1"}, dir.path());
    EXPECT_EQ(run.out, "180.5\n") << describe(run);

    run = runTool({"--db", db, "export", "-o", exported}, dir.path());
    ASSERT_EQ(run.status, 0) << describe(run);
    const fs::path exportedPath = folder / fs::u8path("导出 데이터.json");
    ASSERT_TRUE(fs::is_regular_file(exportedPath));
    std::ifstream in(exportedPath, std::ios::binary);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(nlohmann::json::parse(json).at("CLPP_1").get<double>(), 180.5);

    // The stored value is changed to 1, so that the 180.5 read afterwards must come from the
    // imported file.
    ASSERT_EQ(runTool({"--db", db, "set", "CLPP_1=1"}, dir.path()).status, 0);
    run = runTool({"--db", db, "import", exported}, dir.path());
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(runTool({"--db", db, "get", "CLPP_1"}, dir.path()).out, "180.5\n");

    // A message names the file as it was given.
    run = runTool({"--db", db, "import", folderName + "/없는 파일.json"}, dir.path());
    EXPECT_EQ(run.status, 2) << describe(run);
    EXPECT_NE(run.err.find(folderName + "/없는 파일.json"), std::string::npos) << describe(run);
  }
}

TEST(BasicdataCli, TheDatabaseIsDbThenTheEnvironmentThenTheCurrentFolder) {
  TempDir dir;
  const std::string fromOption = dir.file("option.db");
  const std::string fromEnvironment = dir.file("environment.db");
  ToolRun result = runTool({"set", "CLPP_1=1"}, dir.path());
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_TRUE(fs::exists(dir.file("ship.db")));
  result = runTool({"set", "CLPP_1=2"}, dir.path(), {"BASICDATA_DB=" + fromEnvironment});
  EXPECT_EQ(result.status, 0) << describe(result);
  result = runTool({"--db", fromOption, "set", "CLPP_1=3"}, dir.path(), {"BASICDATA_DB=" + fromEnvironment});
  EXPECT_EQ(result.status, 0) << describe(result);
  // --db also after the command.
  result = runTool({"get", "CLPP_1", "--db", fromOption}, dir.path(), {"BASICDATA_DB=" + fromEnvironment});
  EXPECT_EQ(result.out, "3\n") << describe(result);
  result = runTool({"get", "CLPP_1"}, dir.path(), {"BASICDATA_DB=" + fromEnvironment});
  EXPECT_EQ(result.out, "2\n") << describe(result);
  result = runTool({"get", "CLPP_1"}, dir.path());
  EXPECT_EQ(result.out, "1\n") << describe(result);
  result = runTool({"get", "CLPP_1"}, dir.path(), {"BASICDATA_DB="});
  EXPECT_EQ(result.out, "1\n") << "an empty BASICDATA_DB is no setting";
  result = runTool({"--db", "", "show"}, dir.path());
  EXPECT_EQ(result.status, 2) << describe(result);
}

TEST(BasicdataCli, HelpVersionAndFields) {
  TempDir dir;
  ToolRun result = runTool({"--help"}, dir.path());
  EXPECT_EQ(result.status, 0) << describe(result);
  for (const char* command : {"show", "set", "get", "export", "import", "fields", "delete", "--db", "--version"}) {
    EXPECT_NE(result.out.find(command), std::string::npos) << command;
  }
  for (const char* command : {"show", "set", "get", "export", "import", "fields", "delete"}) {
    result = runTool({command, "--help"}, dir.path());
    EXPECT_EQ(result.status, 0) << command << describe(result);
    EXPECT_NE(result.out.find(std::string("basicdata ") + command), std::string::npos) << command << describe(result);
  }
  result = runTool({"--version"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, std::string("basicdata ") + BASICDATA_EXPECTED_VERSION + "\nSQLite " + sqlite3_libversion() + "\n");
  EXPECT_TRUE(fs::is_empty(dir.path())) << "help and version touch no database";

  // fields: every member once, under its group, with type, unit and
  // description; as JSON the same in member order.
  result = runTool({"fields"}, dir.path());
  EXPECT_EQ(result.status, 0) << describe(result);
  std::string group;
  std::size_t listed = 0;
  std::size_t start = 0;
  while (start < result.out.size()) {
    const std::size_t end = result.out.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = result.out.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    if (line[0] != ' ') {
      group = line;
      continue;
    }
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    const CorvantSpace::BasicDataColumn* column = CorvantSpace::findBasicDataColumn(name.c_str());
    ASSERT_NE(column, nullptr) << line;
    ++listed;
    EXPECT_EQ(group, CorvantSpace::basicDataGroupName(column->group)) << line;
    EXPECT_NE(line.find(column->isInteger() ? " integer " : " real "), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - std::strlen(column->description)), column->description) << line;
  }
  EXPECT_EQ(listed, kBasicDataColumnCount);

  result = runTool({"fields", "--format", "json"}, dir.path());
  EXPECT_EQ(result.status, 0) << describe(result);
  const nlohmann::json fields = nlohmann::json::parse(result.out);
  ASSERT_TRUE(fields.is_array());
  ASSERT_EQ(fields.size(), kBasicDataColumnCount);
  std::set<std::string> groups;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    const nlohmann::json& field = fields[i];
    EXPECT_EQ(field.size(), 6u) << field;
    EXPECT_EQ(field.at("name"), column.name);
    EXPECT_EQ(field.at("symbol").get<std::string>().empty(), column.isInteger()) << field;
    EXPECT_EQ(field.at("type"), column.isInteger() ? "integer" : "real");
    EXPECT_EQ(field.at("unit"), column.unit);
    EXPECT_EQ(field.at("group"), CorvantSpace::basicDataGroupName(column.group));
    EXPECT_EQ(field.at("description"), column.description);
    groups.insert(field.at("group").get<std::string>());
  }
  EXPECT_EQ(groups.size(), CorvantSpace::kBasicDataGroupCount);
  auto unitOf = [&fields](const char* name) {
    for (const auto& field : fields) {
      if (field.at("name") == name) return field.at("unit").get<std::string>();
    }
    return std::string("missing");
  };
  EXPECT_EQ(unitOf("CLPP_1"), "m");
  EXPECT_EQ(unitOf("CMouldedBreadth_1"), "m");
  EXPECT_EQ(unitOf("CDesignSpeed_1"), "kn");
  EXPECT_EQ(unitOf("CLightShipWeight_1"), "t");
  EXPECT_EQ(unitOf("CBlockCoefficient_1"), "");
  EXPECT_EQ(unitOf("CKeelthick_1"), "mm");
}

TEST(BasicdataCli, HelpNamesEveryCommandAndMessagesNameNoInternalArguments) {
  TempDir dir;
  ToolRun result = runTool({"help"}, dir.path());
  EXPECT_EQ(result.status, 0) << describe(result);
  for (const char* command : {"show", "set", "get", "export", "import", "fields", "delete", "check", "sketch", "report",
                              "help", "--db", "--timeout"}) {
    EXPECT_NE(result.out.find(command), std::string::npos) << command;
  }
  // Both spellings are compared in full, here for the program and below for each command, so the
  // two ways to the help cannot drift apart.
  EXPECT_EQ(result.out, runTool({"--help"}, dir.path()).out) << "help is --help";
  for (const char* command : {"show", "set", "get", "export", "import", "fields", "delete"}) {
    result = runTool({"help", command}, dir.path());
    EXPECT_EQ(result.status, 0) << describe(result);
    EXPECT_EQ(result.out, runTool({command, "--help"}, dir.path()).out) << command;
  }
  // What CLI11 calls the arguments inside never reaches the user.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"set"}, {"get"}, {"import"}, {}, {"shw"}, {"show", "extra"}, {"export", "-o"}, {"--db"}}) {
    // The calls cover a missing argument, no command, a mistyped one, an argument too many and an
    // option without its value, since the parser has a different complaint for each of these.
    result = runTool(args, dir.path());
    EXPECT_EQ(result.status, 2) << describe(result);
    for (const char* internal : {"is required", "assignments", "subcommand", "not expected", "Run 'basicdata --help'"}) {
      EXPECT_EQ(result.err.find(internal), std::string::npos) << internal << "\n" << describe(result);
    }
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(BasicdataCli, GetOfSeveralNamesPrintsNameValueLines) {
  Workspace ws;
  ws.ok({"set", "CLPP_1=180.5", "CMouldedBreadth_1=32.25", "CBilgeKeel_1=1"});
  EXPECT_EQ(ws.ok({"get", "CLPP_1", "CMouldedBreadth_1"}), "CLPP_1=180.5\nCMouldedBreadth_1=32.25\n");
  // get id prints the number and a line break; the first character is kept, which fits as long as
  // the id of the first record has one digit.
  EXPECT_EQ(ws.ok({"get", "CBilgeKeel_1", "id", "CLPP_1"}), "CBilgeKeel_1=1\nid=" + ws.ok({"get", "id"}).substr(0, 1) + "\nCLPP_1=180.5\n");
  EXPECT_EQ(ws.ok({"get", "CLPP_1"}), "180.5\n") << "one name: the value alone";
  // A name given twice is printed twice, in the order asked for; in set the same name twice is an
  // error.
  EXPECT_EQ(ws.ok({"get", "CLPP_1", "CLPP_1"}), "CLPP_1=180.5\nCLPP_1=180.5\n");
}

TEST(BasicdataCli, DashIsStandardInputAndOutputSoAPipeCopiesAProject) {
  Workspace from;
  const std::vector<std::string> assignments = everyMember();
  std::vector<std::string> args = {"set"};
  args.insert(args.end(), assignments.begin(), assignments.end());
  from.ok(args);
  const std::string shown = from.ok({"show", "--format", "json"});
  for (const std::string format : {"json", "csv"}) {
    for (const std::string layout : {"columns", "rows"}) {
      // --layout is refused for JSON, so that pair is left out.
      if (format == "json" && layout == "rows") continue;
      SCOPED_TRACE(format + " " + layout);
      std::vector<std::string> exportArgs = {"export", "--format", format, "-o", "-"};
      std::vector<std::string> showArgs = {"show", "--format", format};
      std::vector<std::string> importArgs = {"import", "--format", format, "-"};
      if (format == "csv") {
        // Put directly after the command name, at position 1, and for CSV alone. Export and import
        // are told the same layout here, since a rows file read without --layout rows is refused.
        for (auto* list : {&exportArgs, &showArgs, &importArgs}) list->insert(list->begin() + 1, {"--layout", layout});
      }
      const std::string exported = from.ok(exportArgs);
      EXPECT_EQ(exported, from.ok(showArgs)) << "-o - writes what show prints";
      Workspace into;
      const ToolRun imported = into.runWithInput(importArgs, exported);
      ASSERT_EQ(imported.status, 0) << describe(imported);
      EXPECT_EQ(into.ok({"show", "--format", "json"}), shown);
      EXPECT_FALSE(fs::exists(into.file("-"))) << "'-' is no file name";
    }
  }
  EXPECT_FALSE(fs::exists(from.file("-")));
}

TEST(BasicdataCli, ExportTakesTheFormatFromTheExtensionAndFormatWins) {
  Workspace ws;
  ws.ok({"set", "CLPP_1=180.5", "CBilgeKeel_1=1"});
  const std::string json = ws.ok({"export", "--format", "json"});
  const std::string csv = ws.ok({"export", "--format", "csv"});
  EXPECT_EQ(ws.ok({"export"}), json);
  EXPECT_EQ(ws.ok({"export", "-o", "-"}), json);
  // Each entry holds the options, the file they write and the text expected in it. The extension
  // counts in any mix of capitals, and --format decides against it on either side of -o: e.csv
  // gets JSON, f.json gets CSV.
  const std::vector<std::tuple<std::vector<std::string>, std::string, std::string>> cases = {
      {{"-o", "a.csv"}, "a.csv", csv},
      {{"-o", "b.CSV"}, "b.CSV", csv},
      {{"-o", "c.json"}, "c.json", json},
      {{"-o", "d.Json"}, "d.Json", json},
      {{"--format", "json", "-o", "e.csv"}, "e.csv", json},
      {{"-o", "f.json", "--format", "csv"}, "f.json", csv},
      {{"--format", "csv", "-o", "g.txt"}, "g.txt", csv},
  };
  for (const auto& [options, file, expected] : cases) {
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), options.begin(), options.end());
    EXPECT_EQ(ws.ok(args), "") << file;
    EXPECT_EQ(readFileBytes(ws.file(file)), expected) << file;
  }
  // Only the last extension counts, so i.json.bak is not taken for JSON. The refusal must come
  // without a file of that name appearing.
  for (const std::string file : {"h.txt", "noextension", "i.json.bak"}) {
    const ToolRun refused = ws.run({"export", "-o", file});
    EXPECT_EQ(refused.status, 2) << describe(refused);
    EXPECT_NE(refused.err.find(file), std::string::npos) << describe(refused);
    EXPECT_FALSE(fs::exists(ws.file(file)));
  }
}

TEST(BasicdataCli, RowsLayoutAndPartialImport) {
  Workspace ws;
  ws.ok({"set", "CLPP_1=180.5", "CMouldedBreadth_1=32.25", "CBilgeKeel_1=1"});
  const std::string rows = ws.ok({"export", "--format", "csv", "--layout", "rows"});
  EXPECT_EQ(rows, ws.ok({"show", "--format", "csv", "--layout", "rows"}));
  // "name,value,unit", the id, then each member by group, as show lists them.
  std::string expected = "name,value,unit\nid," + ws.ok({"get", "id"});
  expected.insert(expected.size() - 1, ",");
  std::string withoutUnits = "name,value\nid," + ws.ok({"get", "id"});
  for (std::size_t g = 0; g < CorvantSpace::kBasicDataGroupCount; ++g) {
    for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
      const auto& column = basicDataColumns()[i];
      if (static_cast<std::size_t>(column.group) != g) continue;
      std::string value = ws.ok({"get", column.name});
      value.pop_back();
      expected += std::string(column.name) + "," + value + "," + column.unit + "\n";
      withoutUnits += std::string(column.name) + "," + value + "\n";
    }
  }
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(ws.ok({"export", "--layout", "rows", "--no-units"}), withoutUnits);

  // A spreadsheet's two columns, in any order, CRLF, without the header line.
  writeFileBytes(ws.file("sheet.csv"), "CMouldedBreadth_1,33\r\nCLPP_1,185\r\n");
  ws.ok({"import", "--layout", "rows", "--partial", "sheet.csv"});
  EXPECT_EQ(ws.ok({"get", "CLPP_1", "CMouldedBreadth_1", "CBilgeKeel_1"}), "CLPP_1=185\nCMouldedBreadth_1=33\nCBilgeKeel_1=1\n");

  // Partial JSON and CSV keep the members they do not name.
  writeFileBytes(ws.file("part.json"), "{\"CBilgeKeel_1\": 2, \"CZf_49\": 0.5}");
  ws.ok({"import", "--partial", "part.json"});
  writeFileBytes(ws.file("part.csv"), "CDesignSpeed_1\n14.5\n");
  ws.ok({"import", "--partial", "part.csv"});
  EXPECT_EQ(ws.ok({"get", "CLPP_1", "CBilgeKeel_1", "CZf_49", "CDesignSpeed_1"}),
            "CLPP_1=185\nCBilgeKeel_1=2\nCZf_49=0.5\nCDesignSpeed_1=14.5\n");

  // A whole rows file, read from standard input: every value as it was exported.
  Workspace copy;
  const ToolRun imported = copy.runWithInput({"import", "--layout", "rows", "-"}, rows);
  ASSERT_EQ(imported.status, 0) << describe(imported);
  EXPECT_EQ(copy.ok({"export", "--format", "csv", "--layout", "rows"}), rows);
}

TEST(BasicdataCli, MemoryDatabasesAndFileUrisAreRefusedByEveryCommand) {
  TempDir dir;
  writeFileBytes(dir.file("r.json"), validJson());
  const std::vector<std::vector<std::string>> commands = {
      {"show"}, {"get", "CLPP_1"}, {"set", "CLPP_1=1"}, {"export"}, {"import", "r.json"}, {"delete"}};
  // SQLite gives these names a meaning of their own: a database that lives in memory, or a URI
  // with options. Data written to memory would be gone when the process ends, so a set that
  // reported success would have kept nothing.
  for (const std::string database : {":memory:", "file:ship.db", "file:ship.db?mode=memory", "file::memory:"}) {
    for (const auto& command : commands) {
      SCOPED_TRACE(database + " " + command[0]);
      std::vector<std::string> args = {"--db", database};
      args.insert(args.end(), command.begin(), command.end());
      ToolRun result = runTool(args, dir.path());
      EXPECT_EQ(result.status, 2) << describe(result);
      // Five characters, ":memo" or "file:", are enough to see that the message quotes the given
      // name.
      EXPECT_NE(result.err.find(database.substr(0, 5)), std::string::npos) << describe(result);
      // The same name through the environment: the message then has to point to the variable,
      // because the user typed no --db that could be corrected.
      result = runTool(command, dir.path(), {"BASICDATA_DB=" + database});
      EXPECT_EQ(result.status, 2) << describe(result);
      EXPECT_NE(result.err.find("BASICDATA_DB"), std::string::npos) << describe(result);
    }
  }
  // r.json was put there by the test, so a count of 1 means that no command made a file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "only r.json";
  // A file of such a name is reached by its path.
  const ToolRun local = runTool({"--db", "./file:ship.db", "set", "CLPP_1=2"}, dir.path());
  // With ./ in front the text no longer starts with file:, so it is taken as a path.
  EXPECT_EQ(local.status, 0) << describe(local);
  EXPECT_TRUE(fs::exists(dir.file("file:ship.db")));
}

// Runs SQL on the workspace's database with SQLite itself, as another
// program would.
void otherProgram(const Workspace& ws, const std::string& sql) {
  // The connection is a local variable and closes on return, so it holds no lock when the tool
  // runs next.
  SqliteClient db(ws.db());
  ASSERT_TRUE(db.opened());
  EXPECT_EQ(db.exec(sql), "");
}

TEST(BasicdataCli, ValuesThatAnotherProgramWroteAreNamedAndNeverRewrittenSilently) {
  Workspace ws;
  ws.ok({"set", "CLPP_1=180.5", "CMouldedBreadth_1=32.25", "CBilgeKeel_1=1"});
  // Each value is unfit for its column in another way: a text that is no number, a fraction in an
  // integer column, NULL, a blob, and 4294967296, which is 2 to the power 32 and too large for an
  // int. SQLite stores them all, since a column's type is a preference there and not a rule.
  otherProgram(ws, "UPDATE T_BasicData_1 SET CMouldedDepth_1 = '18 m', CBilgeKeel_1 = 2.5, CZf_49 = NULL, "
                   "CDesignSpeed_1 = x'00ff', CCalflag_8 = 4294967296");
  const std::vector<std::string> foreign = {"CMouldedDepth_1", "CBilgeKeel_1", "CZf_49", "CDesignSpeed_1", "CCalflag_8"};

  // Readers show what the record reads, and name the columns on standard error.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"show"}, {"show", "--format", "json"}, {"get", "CLPP_1"}, {"export"}}) {
    const ToolRun read = ws.run(args);
    EXPECT_EQ(read.status, 0) << describe(read);
    for (const std::string& name : foreign) EXPECT_NE(read.err.find(name), std::string::npos) << name << describe(read);
    EXPECT_NE(read.err.find("\"18 m\""), std::string::npos) << describe(read);
    EXPECT_EQ(read.err.find("CLPP_1"), std::string::npos) << "a number of its column is not named";
    EXPECT_EQ(read.err.find("CMouldedBreadth_1"), std::string::npos);
  }
  EXPECT_EQ(ws.run({"get", "CLPP_1"}).out, "180.5\n");

  // An unrelated set, and a partial import, are refused with the file as it was.
  writeFileBytes(ws.file("part.json"), "{\"CLPP_1\": 3}");
  const auto before = ws.snapshot();
  // The third call gives new values for four of the five members; CCalflag_8 is still left, so it
  // is refused like the others. A save would put the value that the tool read in place of the
  // foreign one, which the user did not ask for.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"set", "CLPP_1=181"}, {"import", "--partial", "part.json"},
           {"set", "CMouldedDepth_1=18", "CBilgeKeel_1=2", "CZf_49=0", "CDesignSpeed_1=14"}}) {
    const ToolRun refused = ws.run(args);
    EXPECT_EQ(refused.status, 2) << describe(refused);
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << describe(refused);
    EXPECT_NE(refused.err.find("CCalflag_8"), std::string::npos) << describe(refused);
    EXPECT_TRUE(ws.snapshot() == before) << "the database changed";
  }
  {
    SqliteClient db(ws.db(), SqliteClient::Open::kReadOnly);
    ASSERT_TRUE(db.opened());
    // Asked of SQLite directly, because the tool shows its own reading of the values, not what is
    // stored.
    EXPECT_EQ(db.scalar("SELECT CMouldedDepth_1 FROM T_BasicData_1"), "18 m");
    EXPECT_EQ(db.scalar("SELECT typeof(CZf_49) FROM T_BasicData_1"), "null");
  }

  // A NaN that a host saved is the framework's own text, not another
  // program's value.
  const ToolRun nan = ws.run({"show"});
  // The notice from before and after the change must be the same text, so the 'nan' in CLPP_1 adds
  // nothing to it.
  otherProgram(ws, "UPDATE T_BasicData_1 SET CLPP_1 = 'nan'");
  EXPECT_EQ(ws.run({"show"}).err, nan.err);

  // Giving every such member is no silent rewrite; nor is --force.
  ws.ok({"set", "CMouldedDepth_1=18", "CBilgeKeel_1=2", "CZf_49=0", "CDesignSpeed_1=14", "CCalflag_8=1"});
  // The five foreign values are gone after the set above, so this puts a single one back for
  // --force to deal with.
  otherProgram(ws, "UPDATE T_BasicData_1 SET CMouldedDepth_1 = '18 m'");
  // --force lets the save through but still names the column. Reading '18 m' yields 18, its
  // leading number, and this is what the save then writes.
  const ToolRun forced = ws.run({"set", "CLPP_1=182", "--force"});
  EXPECT_EQ(forced.status, 0) << describe(forced);
  EXPECT_NE(forced.err.find("CMouldedDepth_1"), std::string::npos) << describe(forced);
  EXPECT_EQ(ws.ok({"get", "CLPP_1", "CMouldedDepth_1"}), "CLPP_1=182\nCMouldedDepth_1=18\n");
}

TEST(BasicdataCli, RowsThatAnotherProgramAddedAreNamed) {
  Workspace ws;
  ws.ok({"set", "CLPP_1=180.5"});
  const std::string id = ws.ok({"get", "id"});
  // The ids 70 and 71 come after that of the stored record, so the tool goes on using its own row
  // and has these two to name.
  otherProgram(ws, "INSERT INTO T_BasicData_1 (id, CLPP_1) VALUES (70, 1), (71, 2)");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"show"}, {"get", "CLPP_1"}, {"set", "CLPP_1=181"}}) {
    const ToolRun result = ws.run(args);
    EXPECT_EQ(result.status, 0) << describe(result);
    EXPECT_NE(result.err.find("2 more rows (id 70, 71)"), std::string::npos) << describe(result);
  }
  EXPECT_EQ(ws.run({"get", "CLPP_1"}).out, "181\n") << "the first row is the one read and written";
  const ToolRun deleted = ws.run({"delete"});
  EXPECT_EQ(deleted.status, 0) << describe(deleted);
  EXPECT_EQ(deleted.err, "") << "delete removes every row";
}

TEST(BasicdataCli, ABusyDatabaseIsWaitedForWithAWordAndTheFinalMessageSaysWhatToDo) {
  Workspace ws;
  ws.ok({"set", "CLPP_1=180.5"});
  const auto before = ws.snapshot();
  {
    SqliteClient holder(ws.db());
    ASSERT_EQ(holder.exec("BEGIN IMMEDIATE"), "");
    // The lock is held for the whole call, so the wait of 1.5 seconds runs out. The message has to
    // name the file, the time waited and the option that lengthens it.
    ToolRun result = ws.run({"--timeout", "1.5", "set", "CLPP_1=1"});
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_NE(result.err.find("waiting for another program's write to " + ws.db()), std::string::npos) << describe(result);
    EXPECT_NE(result.err.find("stayed busy for 1.5 seconds"), std::string::npos) << describe(result);
    EXPECT_NE(result.err.find("--timeout SECONDS"), std::string::npos) << describe(result);
    // No wait at all: no word about waiting, the same advice.
    result = ws.run({"set", "CLPP_1=1", "--timeout", "0"});
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_EQ(result.err.find("waiting"), std::string::npos) << describe(result);
    EXPECT_NE(result.err.find("--timeout SECONDS"), std::string::npos) << describe(result);
    holder.exec("ROLLBACK");
  }  // the other program ends
  EXPECT_TRUE(ws.snapshot() == before);
  // Once the other program is done the wait ends at once.
  EXPECT_EQ(ws.ok({"--timeout", "30", "set", "CLPP_1=2"}), "");
  EXPECT_EQ(ws.ok({"get", "CLPP_1"}), "2\n");
}

TEST(BasicdataCli, FileFailuresGiveTheSystemsReason) {
  Workspace ws;
  ws.ok({"set", "CLPP_1=180.5"});
  // The folders in this path do not exist. A failed write is the fault of the place, status 1; an
  // import that cannot be read counts as bad input, status 2, as the calls below show.
  ToolRun result = ws.run({"export", "-o", ws.file("no/such/folder/out.json")});
  EXPECT_EQ(result.status, 1) << describe(result);
  EXPECT_NE(result.err.find("cannot write " + ws.file("no/such/folder/out.json") + ": no such file"), std::string::npos) << describe(result);
  // A folder can carry the extension .json, so the name passes the check of the format and the
  // failure comes from the file system.
  fs::create_directory(ws.file("folder.json"));
  result = ws.run({"export", "-o", "folder.json"});
  EXPECT_EQ(result.status, 1) << describe(result);
  EXPECT_NE(result.err.find("it is a folder"), std::string::npos) << describe(result);
  result = ws.run({"import", "folder.json"});
  EXPECT_EQ(result.status, 2) << describe(result);
  EXPECT_NE(result.err.find("cannot read folder.json: it is a folder"), std::string::npos) << describe(result);
  // A file that this user (or, as root, the user nobody) may not read;
  // Windows has no permission bits that keep a file's owner out.
  if (!CorvantSpace::testing::hasPosixPermissions()) return;
  fs::permissions(ws.folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  if (CorvantSpace::testing::runningAsSuperuser()) {
    ASSERT_TRUE(CorvantSpace::testing::onPath("setpriv")) << "running as root needs setpriv to drop to the user nobody";
    const ToolRun probe = runWithoutAccess(ws, {"--version"});
    ASSERT_EQ(probe.status, 0) << "the user nobody cannot run the copy of the tool\n" << describe(probe);
  }
  writeFileBytes(ws.file("locked.json"), validJson());
  fs::permissions(ws.file("locked.json"), fs::perms::none);
  // The import is run as the user who may not read the file: for root the permission bits would be
  // no hindrance.
  result = runWithoutAccess(ws, {"import", ws.file("locked.json")});
  EXPECT_EQ(result.status, 2) << describe(result);
  EXPECT_NE(result.err.find("locked.json: permission denied"), std::string::npos) << describe(result);
}

TEST(BasicdataCli, AServerUriIsNeverAFileAndItsPasswordIsNeverShown) {
  TempDir dir;
  writeFileBytes(dir.file("r.json"), validJson());
  const std::string password = "Pw-7f3c1e9a";
  // Port 1 on the loopback address: nothing listens there. The last one's
  // password is not valid percent-encoding, which the client library
  // refuses by quoting the text it could not decode.
  const std::vector<std::pair<std::string, std::string>> uris = {
      {"postgresql://corvant:" + password + "@127.0.0.1:1/ship", password},
      {"postgres://corvant:" + password + "@127.0.0.1:1/ship?connect_timeout=2", password},
      {"postgresql://127.0.0.1:1/ship?user=corvant&password=" + password, password},
      {"postgresql://ship:p%zzword@127.0.0.1:1/db", "zzword"},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"show"}, {"get", "CLPP_1"}, {"set", "CLPP_1=1"}, {"export"}, {"import", "r.json"}, {"delete"}};
  for (const auto& [uri, password] : uris) {
    for (const auto& command : commands) {
      SCOPED_TRACE(uri + " " + command[0]);
      std::vector<std::string> args = {"--db", uri};
      args.insert(args.end(), command.begin(), command.end());
      for (const ToolRun& result : {runTool(args, dir.path()), runTool(command, dir.path(), {"BASICDATA_DB=" + uri})}) {
        EXPECT_EQ(result.status, 1) << describe(result);
        EXPECT_EQ(result.out.find(password), std::string::npos) << describe(result);
        EXPECT_EQ(result.err.find(password), std::string::npos) << describe(result);
        EXPECT_EQ(result.err.find("no such file"), std::string::npos) << "a URI is not a file\n" << describe(result);
        EXPECT_NE(result.err.find("127.0.0.1"), std::string::npos) << "the message names the server\n" << describe(result);
      }
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "only r.json";
}

// The man page and the bash completion of the program under test: beside an
// installed copy (PREFIX/bin/basicdata: PREFIX/share/...), else as the build
// made them.
std::string manPagePath() {
  // A path other than the build's means an installed copy. The first parent_path takes off the
  // program's name and the second takes off bin, so /usr/bin/basicdata leads to
  // /usr/share/man/man1/basicdata.1.
  if (CorvantSpace::testing::toolPath() != BASICDATA_BUILT_BIN) {
    return (fs::path(CorvantSpace::testing::toolPath()).parent_path().parent_path() / "share/man/man1/basicdata.1").string();
  }
  return BASICDATA_BUILT_MAN_PAGE;
}
std::string completionPath() {
  if (CorvantSpace::testing::toolPath() != BASICDATA_BUILT_BIN) {
    return (fs::path(CorvantSpace::testing::toolPath()).parent_path().parent_path() /
            "share/bash-completion/completions/basicdata").string();
  }
  return BASICDATA_COMPLETION_SOURCE;
}

TEST(BasicdataCli, TheManPageDescribesEveryCommand) {
  if (std::string(BASICDATA_BUILT_MAN_PAGE).empty()) GTEST_SKIP() << "the Windows build has no man page";
  const std::string page = readFileBytes(manPagePath());
  ASSERT_FALSE(page.empty()) << manPagePath();
  EXPECT_NE(page.find(".TH BASICDATA \"1\""), std::string::npos);
  EXPECT_NE(page.find(std::string("basicdata ") + BASICDATA_EXPECTED_VERSION), std::string::npos);
  for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS", ".SH \"EXIT STATUS\"",
                              ".SH ENVIRONMENT", ".SH EXAMPLES", ".SH COMMANDS"}) {
    EXPECT_NE(page.find(section), std::string::npos) << section;
  }
  TempDir dir;
  const ToolRun help = runTool({"help"}, dir.path());
  ASSERT_EQ(help.status, 0) << describe(help);
  for (const char* command : {"show", "set", "get", "export", "import", "diff", "fields", "delete", "check",
                              "sketch", "report", "help"}) {
    EXPECT_NE(help.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    EXPECT_NE(page.find(std::string(".SS ") + command + "\n"), std::string::npos) << command;
    EXPECT_NE(page.find(std::string("Usage: basicdata ") + command), std::string::npos) << command;
  }
  // man itself reads it, when it is installed: every exit status, and the
  // rules of check under check.
  if (CorvantSpace::testing::onPath("man")) {
    const ToolRun shown = runProgram("man", {"-l", manPagePath()}, dir.path(), {"MANWIDTH=100", "MAN_KEEP_FORMATTING="});
    EXPECT_EQ(shown.status, 0) << describe(shown);
    const std::size_t exitStatus = shown.out.find("EXIT STATUS");
    ASSERT_NE(exitStatus, std::string::npos) << describe(shown);
    const std::string statuses = shown.out.substr(exitStatus, shown.out.find("\nENVIRONMENT", exitStatus) - exitStatus);
    for (const char* status : {"\n       0      ", "\n       1      ", "\n       2      ", "\n       3      "}) {
      EXPECT_NE(statuses.find(status), std::string::npos) << status << statuses;
    }
    const std::size_t check = shown.out.find("\n   check\n");
    ASSERT_NE(check, std::string::npos) << shown.out;
    for (const char* rule : {"draughts-within-depth (error)", "lengths-in-order (error)", "froude-number (warning)"}) {
      const std::size_t at = shown.out.find(rule, check);
      EXPECT_TRUE(at != std::string::npos && at < shown.out.find("\n   delete\n", check)) << rule;
    }
  }
}

// What the bash completion offers after `words` (the last one being the
// word under the cursor).
std::vector<std::string> completions(const std::vector<std::string>& words, const std::string& cwd) {
  // bash -c puts "bash" into $0, the completion script into $1, and the program's path with the
  // words into $2 and after. COMP_WORDS therefore starts with the program, as bash itself would
  // fill it, and COMP_CWORD must point to the last word: for {"sh"} there are 3 arguments, 3 - 2 =
  // 1, and word 1 is "sh".
  std::vector<std::string> args = {
      "-c",
      "source \"$1\"; COMP_WORDS=(\"${@:2}\"); COMP_CWORD=$(($# - 2)); _basicdata; "
      "printf '%s\\n' \"${COMPREPLY[@]}\"",
      "bash", completionPath(), fs::absolute(CorvantSpace::testing::toolPath()).string()};
  args.insert(args.end(), words.begin(), words.end());
  const ToolRun run = runProgram("bash", args, cwd);
  EXPECT_EQ(run.status, 0) << describe(run);
  EXPECT_EQ(run.err, "") << describe(run);
  std::vector<std::string> offered;
  std::size_t start = 0;
  for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
    // With nothing to offer, printf still prints one empty line; this drops it, so the result is
    // an empty list.
    if (end > start) offered.push_back(run.out.substr(start, end - start));
  }
  // Sorted because the order in which the script makes its offers is of no interest; the expected
  // lists are written in alphabetical order to match.
  std::sort(offered.begin(), offered.end());
  return offered;
}

TEST(BasicdataCli, TheBashCompletionOffersCommandsOptionsFormatsAndMembers) {
  if (std::string(BASICDATA_COMPLETION_SOURCE).empty()) GTEST_SKIP() << "the Windows build has no bash completion";
  ASSERT_FALSE(readFileBytes(completionPath()).empty()) << completionPath();
  TempDir dir;
  writeFileBytes(dir.file("ship.json"), "{}");
  writeFileBytes(dir.file("ship.txt"), "");
  using List = std::vector<std::string>;
  const std::vector<std::pair<List, List>> cases = {
      {{""},
       {"check", "delete", "diff", "export", "fields", "get", "help", "import", "projects", "report", "rules", "set",
        "show", "sketch", "team"}},
      {{"diff", "sh"}, {"ship.json", "ship.txt"}},
      {{"sh"}, {"show"}},
      {{"--db", "x.db", "ge"}, {"get"}},
      {{"--timeout", "3", "de"}, {"delete"}},
      {{"help", "imp"}, {"import"}},
      {{"set", "CLPP"}, {"CLPP_1="}},
      {{"set", "CLPP_1=1", "CMould"}, {"CMouldedBreadth_1=", "CMouldedDepth_1="}},
      {{"get", "CMould"}, {"CMouldedBreadth_1", "CMouldedDepth_1"}},
      {{"get", "i"}, {"id"}},
      {{"show", "--format", ""}, {"csv", "json", "text"}},
      {{"export", "--format", ""}, {"csv", "json"}},
      {{"export", "--layout", "r"}, {"rows"}},
      {{"import", "--pa"}, {"--partial"}},
      {{"import", "sh"}, {"ship.json"}},
      {{"--d"}, {"--db"}},
  };
  for (const auto& [words, expected] : cases) {
    std::string typed;
    for (const std::string& word : words) typed += word + " ";
    EXPECT_EQ(completions(words, dir.path()), expected) << typed;
  }
  const List exportOptions = completions({"export", "--"}, dir.path());
  for (const char* option : {"--format", "--layout", "--output", "--db", "--timeout"}) {
    EXPECT_NE(std::find(exportOptions.begin(), exportOptions.end(), option), exportOptions.end()) << option;
  }
  // A command's options only: import's --partial is named in the overview's
  // summary of import, and is no option of export.
  EXPECT_EQ(completions({"export", "--pa"}, dir.path()), List{});
  EXPECT_EQ(completions({"show", "--f"}, dir.path()), List{"--format"});
}

// A folder mounted again through bindfs, a FUSE file system, and unmounted
// when this goes out of scope. The mount is for this user alone: others may
// be let in only where /etc/fuse.conf allows it (user_allow_other), which
// Debian's default does not.
class FuseMount {
 public:
  FuseMount() {
    fs::create_directory(source());
    fs::create_directory(mountPoint());
    const ToolRun mounted = runProgram("bindfs", {"--no-allow-other", source(), mountPoint()}, m_dir.path());
    m_mounted = mounted.status == 0;
    m_error = describe(mounted);
  }
  ~FuseMount() {
    if (m_mounted) runProgram("fusermount3", {"-u", mountPoint()}, m_dir.path());
  }
  bool mounted() const { return m_mounted; }
  const std::string& error() const { return m_error; }
  std::string source() const { return m_dir.file("disk"); }
  std::string mountPoint() const { return m_dir.file("share"); }
  std::string cache() const { return m_dir.file("cache"); }

 private:
  TempDir m_dir;
  bool m_mounted = false;
  std::string m_error;
};

TEST(BasicdataCli, AProjectOnAFuseFileSystemIsNamedOnceAsNotForSharingBetweenComputers) {
  const std::string unavailable = CorvantSpace::testing::fuseUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  FuseMount share;
  ASSERT_TRUE(share.mounted()) << "bindfs (Debian's bindfs package, /dev/fuse) cannot mount:\n" << share.error();
  const std::string db = share.mountPoint() + "/ship.db";
  const std::vector<std::string> environment = {"XDG_CACHE_HOME=" + share.cache()};
  ToolRun result = runTool({"--db", db, "set", "CLPP_1=180.5"}, share.mountPoint(), environment);
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_NE(result.err.find(db + " is on a FUSE file system"), std::string::npos) << describe(result);
  EXPECT_NE(result.err.find("database server"), std::string::npos) << describe(result);
  // Said once: later commands on the file, as the same user, are quiet.
  result = runTool({"--db", db, "get", "CLPP_1"}, share.mountPoint(), environment);
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_EQ(result.out, "180.5\n");
  EXPECT_EQ(result.err, "") << describe(result);
  // The library keeps such a file out of WAL mode: the header's read and
  // write versions (bytes 18 and 19) are 1, the rollback journal's, not 2.
  const std::string header = readFileBytes(share.source() + "/ship.db").substr(0, 20);
  ASSERT_EQ(header.size(), 20u);
  EXPECT_EQ(header[18], 1);
  EXPECT_EQ(header[19], 1);
  // A file on a local disk says nothing.
  TempDir local;
  result = runTool({"--db", local.file("ship.db"), "set", "CLPP_1=1"}, local.path(), environment);
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_EQ(result.err, "") << describe(result);
}


}  // namespace
