// The tool's CSV as spreadsheets write it: ';' between fields and decimal
// commas (--dialect excel-de), the line of units, and a round trip through
// LibreOffice Calc set to German, as an office in Germany or France would
// open the export, keep it and hand it back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support/TempDir.h"
#include "tools/basicdata/tests/run_tool.h"

namespace {

namespace fs = std::filesystem;
using CorvantSpace::testing::describe;
using CorvantSpace::testing::onPath;
using CorvantSpace::testing::readFileBytes;
using CorvantSpace::testing::runProgram;
using CorvantSpace::testing::runTool;
using CorvantSpace::testing::TempDir;
using CorvantSpace::testing::ToolRun;
using CorvantSpace::testing::writeFileBytes;

// A bulk carrier with decimals in every group, a code and a flag.
const std::vector<std::string> kShip = {
    "CLengthOverall_1=189.9", "CLWL_1=187",           "CLPP_1=185",           "CMouldedBreadth_1=32.26",
    "CMouldedDepth_1=18",     "CDesignDraught_1=11.5", "CScantlingDraught_1=12.95", "CBlockCoefficient_1=0.83",
    "CDesignSpeed_1=14.5",    "CLightShipWeight_1=9000.5", "CKeelthick_1=18.5", "CFreeboardType_1=2",
    "CBilgeKeel_1=1"};

// Binds one database file in the temporary directory to the tool's command line, so that a test
// names only the arguments that matter. The TempDir is held by reference and must outlive the
// object.
class Project {
 public:
  explicit Project(const TempDir& dir, const std::string& name) : m_dir(dir), m_db(dir.file(name)) {}
  // Takes the arguments by value because --db and the path go in front of the command. The tool
  // runs in the temporary directory, so bare names such as in.csv or de.csv mean files there. The
  // status is left to the caller, as the refusal cases expect a failure.
  ToolRun run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--db", m_db});
    return runTool(args, m_dir.path());
  }
  // For commands that must succeed. EXPECT is used because gtest's ASSERT macros need a function
  // returning void; after a failure the test goes on with whatever was printed.
  std::string ok(const std::vector<std::string>& args) const {
    const ToolRun result = run(args);
    EXPECT_EQ(result.status, 0) << describe(result);
    return result.out;
  }

 private:
  const TempDir& m_dir;
  std::string m_db;
};

// Stores the whole of kShip with a single set command. Returning by value is fine, since the
// result still refers to the caller's directory.
Project storedShip(const TempDir& dir) {
  Project ship(dir, "ship.db");
  std::vector<std::string> args = {"set"};
  args.insert(args.end(), kShip.begin(), kShip.end());
  ship.ok(args);
  return ship;
}

TEST(Spreadsheet, TheGermanDialectWritesSemicolonsAndDecimalCommasAndReadsThemBack) {
  TempDir dir;
  const Project ship = storedShip(dir);
  const std::string csv = ship.ok({"export", "--dialect", "excel-de"});
  // End of the header line; the line of units starts one character later.
  const std::size_t units = csv.find('\n');
  ASSERT_NE(units, std::string::npos);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(csv.rfind("id;CLPP_1;CLWL_1;CLengthOverall_1;CMouldedBreadth_1;CMouldedDepth_1;", 0), 0u) << csv;
  // The id has no unit, so the line begins with an empty field; the ten characters cover the units
  // of the first five members.
  EXPECT_EQ(csv.compare(units + 1, 10, ";m;m;m;m;m"), 0) << csv;
  EXPECT_NE(csv.find(";185;187;189,9;32,26;18;"), std::string::npos) << csv;
  // This searches the header and the units as well as the values, so a member name or unit
  // containing a point would fail here too.
  EXPECT_EQ(csv.find('.'), std::string::npos) << "no decimal point anywhere\n" << csv;
  EXPECT_EQ(ship.ok({"export", "--delimiter", ";", "--decimal-comma"}), csv) << "the dialect is the two options";

  // The first round passes no layout option and so uses the default layout; the second uses one
  // line per member. Export and import must be given the same layout.
  for (const std::vector<std::string>& layout : {std::vector<std::string>{}, {"--layout", "rows"}}) {
    std::vector<std::string> exportArgs = {"export", "--dialect", "excel-de", "-o", "de.csv"};
    exportArgs.insert(exportArgs.end(), layout.begin(), layout.end());
    ship.ok(exportArgs);
    const Project copy(dir, "copy.db");
    std::vector<std::string> importArgs = {"import", "--dialect", "excel-de", "de.csv"};
    importArgs.insert(importArgs.end(), layout.begin(), layout.end());
    copy.ok(importArgs);
    // Comparing through JSON shows the stored values themselves, independent of the CSV form under
    // test.
    EXPECT_EQ(copy.ok({"export", "--format", "json"}), ship.ok({"export", "--format", "json"}));
    // The second round needs a new database. Values left from the first would hide members that
    // the second import failed to set.
    fs::remove(dir.file("copy.db"));
  }
}

TEST(Spreadsheet, MixedFormsAndForeignUnitsAreRefusedAndNothingChanges) {
  TempDir dir;
  const Project ship = storedShip(dir);
  const std::string before = ship.ok({"export", "--format", "json"});
  const std::string csv = ship.ok({"export", "--format", "csv"});
  const std::string german = ship.ok({"export", "--dialect", "excel-de"});
  // Changes only the first match. A missing match is reported, because the unchanged text would be
  // a valid file and the case would no longer test what its label says.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // One refused command. The cases with an empty file are exports, so an in.csv left by an earlier
  // case does not matter to them.
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string file;  // written to in.csv when not empty
    const char* messagePart;
  };
  // Each altered file differs from a good export in one field. "\n,m," finds the unit line, where
  // the id's empty unit comes before the one of CLPP_1. In ",%,,,,t," the number of commas stays
  // at six, so the complaint is about the unit and not about a shifted column.
  const std::vector<Case> cases = {
      {"a decimal comma with commas between fields", {"import", "--decimal-comma", "in.csv"}, csv,
       "--decimal-comma needs --delimiter ';'"},
      {"the dialect against another delimiter", {"import", "--dialect", "excel-de", "--delimiter", ",", "in.csv"},
       german, "puts ';' between fields"},
      {"a decimal point in a decimal-comma file", {"import", "--dialect", "excel-de", "in.csv"},
       replaced(german, ";32,26;", ";32.26;"), "has a '.' in a file read with a decimal comma"},
      {"a German file read as plain CSV", {"import", "in.csv"}, german, "--dialect excel-de"},
      {"a plain file read as German", {"import", "--dialect", "excel-de", "in.csv"}, csv,
       "seem to be separated by ','"},
      {"a length in feet", {"import", "in.csv"}, replaced(csv, "\n,m,", "\n,ft,"), "CLPP_1 is in m, not in \"ft\""},
      {"a unit on a pure number", {"import", "in.csv"}, replaced(csv, ",,,,,t,", ",%,,,,t,"),
       "CBlockCoefficient_1 is in no unit, not in \"%\""},
      {"a unit in the rows layout", {"import", "--layout", "rows", "in.csv"},
       replaced(ship.ok({"export", "--layout", "rows"}), "CLPP_1,185,m", "CLPP_1,185,mm"), "CLPP_1 is in m"},
      {"the dialect for JSON", {"export", "--format", "json", "--dialect", "excel-de"}, "", "--dialect is for CSV"},
      {"no units for JSON", {"export", "--format", "json", "--no-units"}, "", "--no-units is for CSV"},
      {"no units on import", {"import", "--no-units", "in.csv"}, csv, "unknown option --no-units"},
      {"an unknown dialect", {"export", "--dialect", "excel-fr"}, "", "excel-fr"},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.label);
    if (!bad.file.empty()) writeFileBytes(dir.file("in.csv"), bad.file);
    const ToolRun result = ship.run(bad.args);
    // Status 2 is expected for wrong options and wrong file contents alike. EXPECT lets the
    // remaining cases run, and the trace names the one that failed.
    EXPECT_EQ(result.status, 2) << describe(result);
    EXPECT_NE(result.err.find(bad.messagePart), std::string::npos) << describe(result);
  }
  // One comparison after the loop covers all the cases: a change made by any of them would remain
  // in the database and show here.
  EXPECT_EQ(ship.ok({"export", "--format", "json"}), before);
}

// LibreOffice Calc in its own profile, set to German (de-DE) whatever the
// machine's locale: it reads the tool's CSV with ';' and decimal commas into
// numbers and writes it back as a German office would save it.
ToolRun convertWithGermanCalc(const TempDir& dir, const std::string& input, const std::string& outputFolder) {
  // A profile inside the temporary directory keeps the user's own settings out and is removed from
  // consideration by other LibreOffice instances, which use theirs.
  const std::string profile = dir.file("calc-profile");
  fs::create_directories(profile + "/user");
  // The locale must be in the profile before the program starts, because it is read at startup.
  // The environment passed below is C.UTF-8, so German comes from this file and from the filter
  // options.
  writeFileBytes(profile + "/user/registrymodifications.xcu",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                 "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                 "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" "
                 "oor:op=\"fuse\"><value>de-DE</value></prop></item>\n"
                 "</oor:items>\n");
  // Filter options: ';' (59) between fields, '"' (34) around text, UTF-8
  // (76), from line 1, German (1031) for reading and writing numbers.
  return runProgram("libreoffice",
                    {"-env:UserInstallation=file://" + profile, "--headless", "--norestore",
                     "--infilter=CSV:59,34,76,1,,1031",
                     "--convert-to", "csv:Text - txt - csv (StarCalc):59,34,76,1,,1031", "--outdir", outputFolder,
                     input},
                    dir.path(), {"LC_ALL=C.UTF-8", "HOME=" + dir.path()});
}

TEST(Spreadsheet, ACsvSavedByGermanLibreOfficeCalcImportsWithEveryValue) {
  // Without LibreOffice the test fails instead of being skipped, so the round trip cannot drop out
  // unnoticed.
  ASSERT_TRUE(onPath("libreoffice")) << "LibreOffice Calc (libreoffice-calc-nogui) is needed";
  TempDir dir;
  const Project ship = storedShip(dir);
  ship.ok({"export", "--dialect", "excel-de", "-o", "ship.csv"});
  // Calc keeps the base name of its input, so a separate output folder prevents ship.csv from
  // being overwritten by its own conversion.
  const ToolRun converted = convertWithGermanCalc(dir, dir.file("ship.csv"), dir.file("calc"));
  ASSERT_EQ(converted.status, 0) << describe(converted);
  const std::string saved = readFileBytes(dir.file("calc/ship.csv"));
  ASSERT_FALSE(saved.empty()) << describe(converted);
  // Calc read the values as numbers in German and wrote them so.
  EXPECT_NE(saved.find(";189,9;32,26;"), std::string::npos) << saved;

  const Project copy(dir, "copy.db");
  const ToolRun imported = copy.run({"import", "--dialect", "excel-de", dir.file("calc/ship.csv")});
  // Stops here on failure, with the text Calc saved in the message, since comparing a database
  // that was not filled would add nothing.
  ASSERT_EQ(imported.status, 0) << describe(imported) << saved;
  EXPECT_EQ(copy.ok({"export", "--format", "json"}), ship.ok({"export", "--format", "json"}));
}

}  // namespace
