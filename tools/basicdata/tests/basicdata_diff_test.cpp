// basicdata diff A B: two projects compared member by member, each a
// project file or an export file (JSON, CSV, German CSV); exit 0 when equal,
// 1 when they differ, 2 on trouble, as diff(1) answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/test_support/TempDir.h"
#include "tools/basicdata/tests/run_tool.h"

namespace {

namespace fs = std::filesystem;
using CorvantSpace::testing::describe;
using CorvantSpace::testing::runTool;
using CorvantSpace::testing::TempDir;
using CorvantSpace::testing::ToolRun;

// The contract design in contract.db, its exports, and the current design
// in current.db: breadth, draught, speed and the bilge keel flag changed.
class Designs {
 public:
  // The files are built by the tool itself, in an order that matters: contract.db is saved, copied
  // to current.db, and then the copy is changed. The exports are taken from contract.db, so they
  // carry the old values. gtest's fatal assertions cannot be used in a constructor, so a failed
  // step is recorded and the building goes on.
  Designs() {
    set("contract.db", {"CLengthOverall_1=189.9", "CLPP_1=185", "CMouldedBreadth_1=32.26", "CDesignDraught_1=11.5",
                        "CDesignSpeed_1=14.5", "CBlockCoefficient_1=0.83", "CBilgeKeel_1=1"});
    // This copies the one main file, so the saved values have to be in it by the time the first
    // tool run has ended, not still in a -wal beside it.
    fs::copy_file(m_dir.file("contract.db"), m_dir.file("current.db"));
    set("current.db", {"CMouldedBreadth_1=32.25", "CDesignDraught_1=12", "CDesignSpeed_1=15.25", "CBilgeKeel_1=0"});
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"export", "-o", "contract.json"}, {"export", "-o", "contract.csv"},
             {"export", "--dialect", "excel-de", "-o", "contract-de.csv"},
             {"export", "--layout", "rows", "-o", "contract-rows.csv"}}) {
      // The file names are relative and resolve because the tool runs with the temporary folder as
      // its working folder.
      std::vector<std::string> full = {"--db", "contract.db"};
      full.insert(full.end(), args.begin(), args.end());
      const ToolRun exported = runTool(full, m_dir.path());
      EXPECT_EQ(exported.status, 0) << describe(exported);
    }
  }
  // The exit status is handed back unchecked, since 0, 1 and 2 are each the right answer in some
  // test.
  ToolRun diff(const std::vector<std::string>& args) const {
    std::vector<std::string> full = {"diff"};
    full.insert(full.end(), args.begin(), args.end());
    return runTool(full, m_dir.path());
  }
  const TempDir& dir() const { return m_dir; }

 private:
  // Members not named keep their values. The second call on current.db therefore leaves length,
  // Lpp and block coefficient as copied, and four of the seven members differ.
  void set(const std::string& db, const std::vector<std::string>& values) {
    std::vector<std::string> args = {"--db", db, "set"};
    args.insert(args.end(), values.begin(), values.end());
    const ToolRun result = runTool(args, m_dir.path());
    EXPECT_EQ(result.status, 0) << describe(result);
  }
  TempDir m_dir;
};

TEST(BasicdataDiff, EqualProjectsInAnyFormExitZeroAndPrintNothing) {
  const Designs designs;
  // The pairs mix forms and sides, so a value that lost digits or changed its type in one export
  // would show up as a difference. The German file needs its dialect named on the command line.
  for (const std::vector<std::string>& pair : std::vector<std::vector<std::string>>{
           {"contract.db", "contract.db"},
           {"contract.db", "contract.json"},
           {"contract.json", "contract.csv"},
           {"contract-rows.csv", "contract.db"},
           {"--dialect", "excel-de", "contract-de.csv", "contract.db"}}) {
    const ToolRun result = designs.diff(pair);
    EXPECT_EQ(result.status, 0) << pair[0] << " " << pair[1] << "\n" << describe(result);
    EXPECT_EQ(result.out, "") << describe(result);
  }
}

TEST(BasicdataDiff, DifferencesAreListedByGroupWithBothValuesAndTheChange) {
  const Designs designs;
  // The change is the second value minus the first: 12 - 11.5 gives +0.5. 32.26 has no exact
  // binary form, so a bare double subtraction would not give exactly -0.01; the text expects the
  // rounded figure. The flag has neither symbol nor unit, which leaves its column blank.
  const std::string expected =
      "--- contract.json\n"
      "+++ current.db\n"
      "main dimensions\n"
      "  CMouldedBreadth_1                B         32.26 m -> 32.25 m (-0.01 m)\n"
      "draughts\n"
      "  CDesignDraught_1                 T         11.5 m -> 12 m (+0.5 m)\n"
      "speed\n"
      "  CDesignSpeed_1                   V         14.5 kn -> 15.25 kn (+0.75 kn)\n"
      "codes and flags\n"
      "  CBilgeKeel_1                               1 -> 0 (-1)\n"
      "4 members differ\n";
  ToolRun result = designs.diff({"contract.json", "current.db"});
  EXPECT_EQ(result.status, 1) << describe(result);
  EXPECT_EQ(result.out, expected);

  // Here the option follows the two projects, and in the JSON run below it precedes them; both
  // orders have to work.
  result = designs.diff({"contract.csv", "current.db", "--format", "csv"});
  EXPECT_EQ(result.status, 1) << describe(result);
  EXPECT_EQ(result.out,
            "name,symbol,group,unit,a,b,change\n"
            "CMouldedBreadth_1,\"B\",main dimensions,m,32.26,32.25,-0.01\n"
            "CDesignDraught_1,\"T\",draughts,m,11.5,12,+0.5\n"
            "CDesignSpeed_1,\"V\",speed,kn,14.5,15.25,+0.75\n"
            "CBilgeKeel_1,\"\",codes and flags,,1,0,-1\n");

  // The sides are swapped, so the sign turns: 14.5 - 15.25 is -0.75. In JSON the two values are
  // numbers, while the change is a string.
  result = designs.diff({"--format", "json", "current.db", "contract.db"});
  EXPECT_EQ(result.status, 1) << describe(result);
  const nlohmann::json json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json.at("equal"), false);
  EXPECT_EQ(json.at("a"), "current.db");
  // Fatal, because the next line takes the third entry, which must exist: breadth, draught, speed,
  // flag.
  ASSERT_EQ(json.at("differences").size(), 4u) << json;
  const nlohmann::json& speed = json.at("differences").at(2);
  EXPECT_EQ(speed.at("name"), "CDesignSpeed_1");
  EXPECT_EQ(speed.at("group"), "speed");
  EXPECT_EQ(speed.at("unit"), "kn");
  EXPECT_EQ(speed.at("a"), 15.25);
  EXPECT_EQ(speed.at("b"), 14.5);
  EXPECT_EQ(speed.at("change"), "-0.75");
}

TEST(BasicdataDiff, TroubleExitsTwoAndCreatesNothing) {
  const Designs designs;
  struct Case {
    std::vector<std::string> args;
    const char* messagePart;
  };
  // Each message is sought on standard error and must help the user on: it names the file at
  // fault, the dialect to give, or the option that was probably meant.
  for (const Case& bad : std::vector<Case>{{{"contract.db"}, "diff needs two projects"},
                                           {{"contract.db", "missing.db"}, "cannot read missing.db: no such file"},
                                           {{"missing.json", "contract.db"}, "missing.json"},
                                           {{"contract-de.csv", "contract.db"}, "--dialect excel-de"},
                                           {{"contract.db", "contract.db", "--fromat", "json"}, "did you mean --format?"},
                                           {{":memory:", "contract.db"}, ":memory:"}}) {
    const ToolRun result = designs.diff(bad.args);
    EXPECT_EQ(result.status, 2) << describe(result);
    EXPECT_NE(result.err.find(bad.messagePart), std::string::npos) << describe(result);
  }
  // SQLite creates a missing file when it opens one with its default flags, so a diff that opened
  // its inputs that way would leave an empty missing.db here.
  EXPECT_FALSE(fs::exists(designs.dir().file("missing.db")));
}

}  // namespace
