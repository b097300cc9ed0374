// The example host (examples/basic_data_example.cpp) on a project that the
// basicdata tool stored: it changes the four values it sets, and every other
// stored value survives its save.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/test_support/TempDir.h"
#include "tools/basicdata/tests/run_tool.h"

namespace {

using CorvantSpace::testing::describe;
using CorvantSpace::testing::runProgram;
using CorvantSpace::testing::runTool;
using CorvantSpace::testing::TempDir;
using CorvantSpace::testing::ToolRun;

// The stored record as the tool exports it: member name -> value.
std::map<std::string, double> storedValues(const TempDir& dir) {
  // The relative name ship.db resolves in the folder of `dir`, so the export reads the same file
  // that the set command and runExample work on there.
  const ToolRun exported = runTool({"--db", "ship.db", "export", "--format", "json"}, dir.path());
  EXPECT_EQ(exported.status, 0) << describe(exported);
  std::map<std::string, double> values;
  // ASSERT_EQ cannot be used in a function that returns a value, so a failed export is recorded
  // above and an empty map goes back; the callers' size checks then end the test.
  if (exported.status != 0) return values;
  const nlohmann::json record = nlohmann::json::parse(exported.out);
  for (auto it = record.begin(); it != record.end(); ++it) {
    // Whole numbers convert to double too, so an exported 187 and 187.0 compare equal.
    if (it.key() != "id") values[it.key()] = it.value().get<double>();
  }
  return values;
}

ToolRun runExample(const TempDir& dir) { return runProgram(BASIC_DATA_EXAMPLE_BIN, {"ship.db"}, dir.path()); }

// What the example sets, as its source says.
const std::map<std::string, double> kSetByExample = {
    {"CLPP_1", 180.5}, {"CMouldedBreadth_1", 32.25}, {"CDesignSpeed_1", 14.5}, {"CBilgeKeel_1", 1}};

TEST(HostExample, ChangesTheStoredRecordAndKeepsEveryOtherValue) {
  TempDir dir;
  const ToolRun stored = runTool(
      {"--db", "ship.db", "set", "CLengthOverall_1=189.9", "CLWL_1=187", "CLPP_1=185", "CMouldedBreadth_1=32.26",
       "CMouldedDepth_1=18", "CDesignDraught_1=11.5", "CScantlingDraught_1=12.95", "CBlockCoefficient_1=0.83",
       "CDesignSpeed_1=13", "CLightShipWeight_1=9000", "CDesignDraughtDisplace_1=58390",
       "CDesignDraughtDeadweight_1=49390", "CFreeboardType_1=2", "CKeelthick_1=18.5"},
      dir.path());
  ASSERT_EQ(stored.status, 0) << describe(stored);
  const std::map<std::string, double> before = storedValues(dir);
  ASSERT_EQ(before.size(), 44u);

  const ToolRun example = runExample(dir);
  ASSERT_EQ(example.status, 0) << describe(example);
  // The example does not set this value, so 189.9 in its output must come from ship.db. The
  // newline in the pattern rules out a longer number such as 189.95.
  EXPECT_NE(example.out.find("CLengthOverall_1                 189.9\n"), std::string::npos) << example.out;

  const std::map<std::string, double> after = storedValues(dir);
  // Equal sizes, together with a successful at() for every name below, mean that both exports hold
  // the same names.
  ASSERT_EQ(after.size(), before.size());
  std::size_t entered = 0;
  for (const auto& [name, value] : before) {
    const auto set = kSetByExample.find(name);
    // CLPP_1 goes in as 185 and must come back as 180.5, while CLWL_1 must still be 187.
    EXPECT_EQ(after.at(name), set != kSetByExample.end() ? set->second : value) << name;
    // Counts the nonzero values from before the example ran, so the loop cannot pass on a record
    // that was all zeros.
    entered += value != 0.0;
  }
  EXPECT_EQ(entered, 14u) << "the stored project's values, ten of which the example does not set";
}

TEST(HostExample, OnANewFileStoresWhatItSetsAndZeroElsewhere) {
  TempDir dir;
  // No set command runs first, so the example starts without a stored record.
  const ToolRun example = runExample(dir);
  ASSERT_EQ(example.status, 0) << describe(example);
  const std::map<std::string, double> after = storedValues(dir);
  ASSERT_EQ(after.size(), 44u);
  for (const auto& [name, value] : after) {
    const auto set = kSetByExample.find(name);
    EXPECT_EQ(value, set != kSetByExample.end() ? set->second : 0.0) << name;
  }
}

}  // namespace
