// The plausibility rules of `basicdata check`, rule by rule, on a consistent
// 185 m bulk carrier and on that ship with one value changed; and the field
// catalogue the rules, the drawing and the sheet walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "basic_data/BasicDataColumns.h"
#include "tools/basicdata/check_rules.h"
#include "tools/basicdata/data_sheet.h"
#include "tools/basicdata/ship_sketch.h"
#include "tools/basicdata/value_text.h"

namespace {

using CorvantSpace::BasicDataColumn;
using CorvantSpace::BasicDataDAO;
using CorvantSpace::basicDataColumns;
using CorvantSpace::kBasicDataColumnCount;
using namespace CorvantSpace::tool;

// Sets "NAME=VALUE" members with the tool's own strict parser.
void apply(BasicDataDAO& record, const std::vector<std::string>& assignments) {
  // Assignments run in order, so a later one for the same member wins. The text before the first
  // '=' is the name and the rest is the value, so an entry needs its '='. A fatal assertion here
  // leaves this helper but not the calling test: the record keeps what was set before the bad
  // entry, and the test goes on with it, already marked as failed.
  for (const std::string& assignment : assignments) {
    const std::size_t equals = assignment.find('=');
    const std::string name = assignment.substr(0, equals);
    const BasicDataColumn* column = CorvantSpace::findBasicDataColumn(name.c_str());
    ASSERT_NE(column, nullptr) << name;
    MemberValue value;
    std::string error;
    ASSERT_TRUE(parseMemberValue(*column, assignment.substr(equals + 1), value, error)) << error;
    applyValue(record, value);
  }
}

// LOA 189.9, LWL 187, Lpp 185, B 32.26, D 18, T 11.5, T_sc 12.95, C_B 0.83,
// 14.5 kn, lightship 9000 t, displacement 58390 t, deadweight 49390 t.
BasicDataDAO bulkCarrier(const std::vector<std::string>& changes = {}) {
  // The base values go in first and the changes on top, so a case states just what differs from
  // the sound ship. A change to 0 takes a value away again: with CLWL_1=0 the waterline length
  // counts as not entered, and the Froude number falls back on L_pp.
  BasicDataDAO ship;
  apply(ship, {"CLengthOverall_1=189.9", "CLWL_1=187", "CLPP_1=185", "CMouldedBreadth_1=32.26", "CMouldedDepth_1=18",
               "CDesignDraught_1=11.5", "CScantlingDraught_1=12.95", "CBlockCoefficient_1=0.83", "CDesignSpeed_1=14.5",
               "CLightShipWeight_1=9000", "CDesignDraughtDisplace_1=58390", "CDesignDraughtDeadweight_1=49390"});
  apply(ship, changes);
  return ship;
}

// Finds a result by its rule's id, so the tests do not depend on the order of the rules. The
// reference points into `results`, so the vector has to outlive it; the tests keep it in a local
// for that reason.
const CheckResult& resultOf(const std::vector<CheckResult>& results, const std::string& id) {
  for (const CheckResult& result : results) {
    if (result.rule->id == id) return result;
  }
  ADD_FAILURE() << "no rule " << id;
  // Returned for an unknown id, after the failure is recorded. It is static so that the reference
  // stays valid once the function has returned. No rule is assigned to it, so callers should read
  // its outcome and leave `rule` alone.
  static const CheckResult none{};
  return none;
}

// Columns are compared by the text of their names, because a test knows the name and not the
// catalogue entry. True means that the field is among those the result names, not that it is the
// sole one.
bool names(const CheckResult& result, const char* field) {
  for (const BasicDataColumn* column : result.outcome.fields) {
    if (std::string(column->name) == field) return true;
  }
  return false;
}

TEST(CheckRules, TheConsistentBulkCarrierPassesEveryRuleItHasValuesFor) {
  const std::vector<CheckResult> results = checkRecord(bulkCarrier());
  // One result per rule, the skipped ones included. A rule missing from the list would otherwise
  // go unnoticed by the failure counts below.
  ASSERT_EQ(results.size(), checkRules().size());
  EXPECT_EQ(countFailed(results, CheckSeverity::Error), 0u) << formatCheckText(results);
  EXPECT_EQ(countFailed(results, CheckSeverity::Warning), 0u) << formatCheckText(results);
  for (const char* id : {"draughts-within-depth", "design-within-scantling", "lengths-in-order",
                         "coefficients-in-range", "coefficients-typical", "froude-number-possible", "displacement-sum", "displacement-from-form", "length-breadth-ratio",
                         "breadth-depth-ratio", "breadth-draught-ratio", "froude-number", "positive-values",
                         "flags-in-set", "codes-in-set"}) {
    // A skipped rule does not count as failed either, so the zero counts above are not enough: the
    // rules that have their values here are held to Passed by name.
    EXPECT_EQ(resultOf(results, id).outcome.status, CheckStatus::Passed) << id << ": " << resultOf(results, id).outcome.message;
  }
  // Values not entered: their rules are skipped and say what they lack.
  const CheckResult& rule = resultOf(results, "rule-length");
  EXPECT_EQ(rule.outcome.status, CheckStatus::Skipped);
  EXPECT_EQ(rule.outcome.message, "needs CRuleLength_1 (not entered)");
  EXPECT_TRUE(names(rule, "CRuleLength_1"));
  // 1.025 * 0.83 * 185 * 32.26 * 11.5 = 58389.7 t against 58390 t entered.
  EXPECT_NE(resultOf(results, "displacement-from-form").outcome.message.find("= 58390 t (+0.0%"), std::string::npos)
      << resultOf(results, "displacement-from-form").outcome.message;
  // 14.5 kn is 14.5 * 1852 / 3600 = 7.4594 m/s; divided by sqrt(9.80665 * 187) = 42.823 m/s that
  // is 0.1742, shown as 0.174. The space that ends the pattern keeps a longer figure such as
  // 0.1742 from matching.
  EXPECT_NE(resultOf(results, "froude-number").outcome.message.find("= 0.174 "), std::string::npos)
      << resultOf(results, "froude-number").outcome.message;
}

TEST(CheckRules, TooDeepADraughtAndTooFullAFormAreErrorsThatNameTheirFields) {
  const std::vector<CheckResult> results = checkRecord(bulkCarrier({"CDesignDraught_1=25", "CBlockCoefficient_1=1.7"}));
  // At least 2 and not an exact number, since a draught of 25 m also passes the scantling draught
  // of 12.95 m and so upsets more than the two rules looked at here.
  EXPECT_GE(countFailed(results, CheckSeverity::Error), 2u);
  const CheckResult& depth = resultOf(results, "draughts-within-depth");
  EXPECT_EQ(depth.outcome.status, CheckStatus::Failed);
  EXPECT_TRUE(names(depth, "CDesignDraught_1"));
  EXPECT_TRUE(names(depth, "CMouldedDepth_1"));
  // The whole message is compared, so it also shows that the scantling draught is not listed: it
  // is entered too, but its 12.95 m lies within the depth of 18 m.
  EXPECT_EQ(depth.outcome.message, "CDesignDraught_1 25 m > CMouldedDepth_1 18 m");
  const CheckResult& coefficient = resultOf(results, "coefficients-in-range");
  EXPECT_EQ(coefficient.outcome.status, CheckStatus::Failed);
  EXPECT_TRUE(names(coefficient, "CBlockCoefficient_1"));
  // The limits are printed with three significant digits, while the value appears as it was
  // entered.
  EXPECT_EQ(coefficient.outcome.message, "CBlockCoefficient_1 1.7 outside 0.250 to 1.00");
}

// One row of the table below: a change to the sound ship and what a single rule must then answer.
// Other rules may fail on the same change without touching the case. A breadth of 60 m, for
// instance, is there for L/B, but it also gives B/D = 60 / 18 = 3.33, above that rule's limit of
// 3.
struct RuleCase {
  const char* label;
  std::vector<std::string> changes;  // on the bulk carrier
  const char* rule;
  CheckStatus status;
  const char* field;    // named by the result, or ""
  const char* message;  // a part of the message, or ""
};

// Limits are mostly tested in pairs, one value on the bound or just inside it and one a small step
// beyond. With a breadth of 50 m, a draught of 10 m gives B/T = 5 and passes, while 9.99 m gives
// 5.005 and fails. Whoever moves a limit has to move its pair here as well.
TEST(CheckRules, EachRuleAcceptsWhatRealShipsHaveAndRefusesWhatTheyCannot) {
  // Some figures from the table, worked out. On a waterline of 200 m the rule length may run from
  // 200 * 0.96 * 0.99 = 190.08 m to 200 * 0.97 * 1.01 = 195.94 m, the last factor being the 1% of
  // tolerance. A lightship of 9700 t makes the sum 9700 + 49390 = 59090 t, and the 58390 t entered
  // lie 1.2% below it. 40 kn are 20.58 m/s, and over 42.823 m/s that is a Froude number of 0.481.
  const std::vector<RuleCase> cases = {
      {"summer draught above the deck", {"CSummerLoadLDraught_7=18.5"}, "draughts-within-depth", CheckStatus::Failed,
       "CSummerLoadLDraught_7", "CSummerLoadLDraught_7 18.5 m > CMouldedDepth_1 18 m"},
      {"no depth", {"CMouldedDepth_1=0"}, "draughts-within-depth", CheckStatus::Skipped, "CMouldedDepth_1",
       "needs CMouldedDepth_1 (not entered)"},
      {"design deeper than scantling", {"CScantlingDraught_1=11"}, "design-within-scantling", CheckStatus::Failed,
       "CScantlingDraught_1", "CDesignDraught_1 11.5 m > CScantlingDraught_1 11 m"},
      {"equal draughts", {"CScantlingDraught_1=11.5"}, "design-within-scantling", CheckStatus::Passed, "", ""},
      {"summer deeper than scantling", {"CSummerLoadLDraught_7=13"}, "load-line-within-scantling",
       CheckStatus::Failed, "CSummerLoadLDraught_7", ""},
      {"summer at scantling", {"CSummerLoadLDraught_7=12.95"}, "load-line-within-scantling", CheckStatus::Passed, "",
       ""},
      {"ballast deeper than design", {"CBallastDraught_1=12"}, "ballast-within-design", CheckStatus::Failed,
       "CBallastDraught_1", ""},
      {"slamming draught deeper than design", {"CFPSlamDraughtFull_1=11.6"}, "ballast-within-design",
       CheckStatus::Failed, "CFPSlamDraughtFull_1", ""},
      {"ballast draughts", {"CBallastDraught_1=6", "CHeavyBallastDraught_1=8.2"}, "ballast-within-design",
       CheckStatus::Passed, "", ""},
      {"heavy ballast lighter than ballast", {"CBallastDraught_1=8", "CHeavyBallastDraught_1=7"}, "ballast-order",
       CheckStatus::Failed, "CHeavyBallastDraught_1", ""},
      {"slamming with tanks full lighter", {"CFPSlamDraughtEmpty_1=5", "CFPSlamDraughtFull_1=4"}, "ballast-order",
       CheckStatus::Failed, "CFPSlamDraughtEmpty_1", ""},
      {"waterline longer than overall", {"CLWL_1=195"}, "lengths-in-order", CheckStatus::Failed, "CLWL_1", ""},
      {"waterline 0.6% over overall", {"CLWL_1=191"}, "lengths-in-order", CheckStatus::Failed, "CLengthOverall_1", ""},
      // The overall length can never be the shorter: no tolerance.
      {"overall shorter than Lpp", {"CLengthOverall_1=183.2", "CLWL_1=0"}, "lengths-in-order", CheckStatus::Failed,
       "CLPP_1", "CLPP_1 185 m > CLengthOverall_1 183.2 m"},
      {"overall shorter than the waterline", {"CLengthOverall_1=185.5"}, "lengths-in-order", CheckStatus::Failed,
       "CLWL_1", "CLWL_1 187 m > CLengthOverall_1 185.5 m"},
      {"Lpp longer than waterline", {"CLPP_1=190"}, "lengths-in-order", CheckStatus::Failed, "CLPP_1", ""},
      {"two lengths only", {"CLWL_1=0"}, "lengths-in-order", CheckStatus::Passed, "",
       "CLPP_1 185 m <= CLengthOverall_1 189.9 m"},
      {"one length only", {"CLWL_1=0", "CLengthOverall_1=0"}, "lengths-in-order", CheckStatus::Skipped, "CLWL_1", ""},
      {"rule length 97% of LWL", {"CRuleLength_1=181.39"}, "rule-length", CheckStatus::Passed, "", "(97% of L_WL)"},
      {"rule length taken as Lpp beyond 97%", {"CRuleLength_1=185"}, "rule-length", CheckStatus::Failed,
       "CRuleLength_1", "181.4 m"},
      {"rule length below 96%", {"CRuleLength_1=176"}, "rule-length", CheckStatus::Failed, "CRuleLength_1", ""},
      {"rule length, Lpp between 96% and 97%", {"CLPP_1=180.5", "CRuleLength_1=180.5"}, "rule-length",
       CheckStatus::Passed, "", "(L_pp)"},
      {"rule length without Lpp", {"CLPP_1=0", "CRuleLength_1=180"}, "rule-length", CheckStatus::Passed, "",
       "179.5 to 181.4 m"},
      {"freeboard length Lpp", {"CFreeboardlength_1=185"}, "freeboard-length", CheckStatus::Passed, "", ""},
      {"freeboard length short", {"CFreeboardlength_1=176"}, "freeboard-length", CheckStatus::Failed,
       "CFreeboardlength_1", ""},
      {"freeboard length over LOA", {"CFreeboardlength_1=195"}, "freeboard-length", CheckStatus::Failed,
       "CFreeboardlength_1", ""},
      {"negative coefficient", {"CBlockCoefficient_Tbal_49=-0.1"}, "coefficients-in-range", CheckStatus::Failed,
       "CBlockCoefficient_Tbal_49", ""},
      {"coefficient of one", {"CWaterlineCoefficient_Tsc_49=1"}, "coefficients-in-range", CheckStatus::Passed, "", ""},
      {"no coefficient", {"CBlockCoefficient_1=0"}, "coefficients-in-range", CheckStatus::Skipped, "", ""},
      {"waterplane thinner than block", {"CWaterlineCoefficient_Tsc_49=0.8"}, "coefficient-order",
       CheckStatus::Failed, "CWaterlineCoefficient_Tsc_49", ""},
      {"waterplane fuller than block", {"CWaterlineCoefficient_Tsc_49=0.9"}, "coefficient-order",
       CheckStatus::Passed, "", ""},
      {"lightship 1.2% off", {"CLightShipWeight_1=9700"}, "displacement-sum", CheckStatus::Failed,
       "CLightShipWeight_1", "(-1.2%"},
      {"lightship 0.9% off", {"CLightShipWeight_1=9500"}, "displacement-sum", CheckStatus::Passed, "", ""},
      {"displacement 5.2% over the form", {"CDesignDraughtDisplace_1=61400"}, "displacement-from-form",
       CheckStatus::Failed, "CDesignDraughtDisplace_1", "(+5.2%"},
      {"displacement 4.8% over the form", {"CDesignDraughtDisplace_1=61200"}, "displacement-from-form",
       CheckStatus::Passed, "", ""},
      {"no block coefficient", {"CBlockCoefficient_1=0"}, "displacement-from-form", CheckStatus::Skipped,
       "CBlockCoefficient_1", ""},
      {"a wide ship", {"CMouldedBreadth_1=60"}, "length-breadth-ratio", CheckStatus::Failed, "CMouldedBreadth_1", ""},
      {"a shallow ship", {"CMouldedDepth_1=10", "CScantlingDraught_1=9", "CDesignDraught_1=8"}, "breadth-depth-ratio",
       CheckStatus::Failed, "", "3.23"},
      {"a deep draught", {"CMouldedBreadth_1=28", "CDesignDraught_1=16"}, "breadth-draught-ratio", CheckStatus::Failed, "", "1.75"},
      {"40 knots", {"CDesignSpeed_1=40"}, "froude-number", CheckStatus::Failed, "CDesignSpeed_1", "0.481"},
      {"negative thickness", {"CKeelthick_1=-12"}, "positive-values", CheckStatus::Failed, "CKeelthick_1", ""},
      {"negative distance allowed", {"CFPLLtoFPDistance_1=-1.5"}, "positive-values", CheckStatus::Passed, "", ""},
      {"keel in metres", {"CKeelthick_1=0.018"}, "thickness-in-millimetres", CheckStatus::Failed, "CKeelthick_1", ""},
      {"keel in millimetres", {"CKeelthick_1=18"}, "thickness-in-millimetres", CheckStatus::Passed, "", ""},
      {"keel thinner than shell", {"CKeelthick_1=14", "COuterPlaThick_1=16"}, "keel-thicker-than-shell",
       CheckStatus::Failed, "CKeelthick_1", ""},
      {"bilge keel flag 2", {"CBilgeKeel_1=2"}, "flags-in-set", CheckStatus::Failed, "CBilgeKeel_1", ""},
      {"bilge keel flag 1", {"CBilgeKeel_1=1"}, "flags-in-set", CheckStatus::Passed, "", ""},
      {"negative code", {"CFreeboardType_1=-1"}, "codes-in-set", CheckStatus::Failed, "CFreeboardType_1", ""},
      // Each rule at its bounds: the bound itself is allowed (every relation
      // is <= or >=, and a tolerance of 1% allows 1%), the next step past it
      // is not.
      {"draught at the depth", {"CDesignDraught_1=18"}, "draughts-within-depth", CheckStatus::Passed, "", ""},
      {"draught 1 cm past the depth", {"CDesignDraught_1=18.01"}, "draughts-within-depth", CheckStatus::Failed,
       "CDesignDraught_1", ""},
      {"design 1 cm past scantling", {"CScantlingDraught_1=11.49"}, "design-within-scantling", CheckStatus::Failed,
       "CDesignDraught_1", ""},
      {"full load at scantling", {"CFullLoadDraught_1=12.95"}, "load-line-within-scantling", CheckStatus::Passed, "",
       ""},
      {"full load 1 cm past scantling", {"CFullLoadDraught_1=12.96"}, "load-line-within-scantling",
       CheckStatus::Failed, "CFullLoadDraught_1", ""},
      {"summer 1 cm past scantling", {"CSummerLoadLDraught_7=12.96"}, "load-line-within-scantling",
       CheckStatus::Failed, "CSummerLoadLDraught_7", ""},
      {"ballast at design", {"CBallastDraught_1=11.5"}, "ballast-within-design", CheckStatus::Passed, "", ""},
      {"ballast 1 cm past design", {"CBallastDraught_1=11.51"}, "ballast-within-design", CheckStatus::Failed,
       "CBallastDraught_1", ""},
      {"heavy ballast equal to ballast", {"CBallastDraught_1=8", "CHeavyBallastDraught_1=8"}, "ballast-order",
       CheckStatus::Passed, "", ""},
      {"heavy ballast 1 cm lighter", {"CBallastDraught_1=8", "CHeavyBallastDraught_1=7.99"}, "ballast-order",
       CheckStatus::Failed, "CBallastDraught_1", ""},
      {"waterline as long as overall", {"CLengthOverall_1=200", "CLWL_1=200"}, "lengths-in-order",
       CheckStatus::Passed, "", ""},
      {"waterline 1 cm past overall", {"CLengthOverall_1=200", "CLWL_1=200.01"}, "lengths-in-order",
       CheckStatus::Failed, "CLWL_1", ""},
      {"Lpp as long as overall", {"CLWL_1=0", "CLengthOverall_1=185"}, "lengths-in-order", CheckStatus::Passed, "",
       ""},
      {"Lpp 1 cm past overall", {"CLWL_1=0", "CLengthOverall_1=184.99"}, "lengths-in-order", CheckStatus::Failed,
       "CLPP_1", ""},
      {"Lpp 1% over waterline", {"CLWL_1=200", "CLPP_1=202", "CLengthOverall_1=205"}, "lengths-in-order",
       CheckStatus::Passed, "", ""},
      {"Lpp past 1% over waterline", {"CLWL_1=200", "CLPP_1=202.01", "CLengthOverall_1=205"}, "lengths-in-order",
       CheckStatus::Failed, "CLPP_1", ""},
      {"rule length 1% under 96% of LWL", {"CLPP_1=0", "CLWL_1=200", "CRuleLength_1=190.08"}, "rule-length",
       CheckStatus::Passed, "", ""},
      {"rule length past 1% under 96% of LWL", {"CLPP_1=0", "CLWL_1=200", "CRuleLength_1=190.07"}, "rule-length",
       CheckStatus::Failed, "CRuleLength_1", ""},
      {"rule length 1% over 97% of LWL", {"CLPP_1=0", "CLWL_1=200", "CRuleLength_1=195.94"}, "rule-length",
       CheckStatus::Passed, "", ""},
      {"rule length past 1% over 97% of LWL", {"CLPP_1=0", "CLWL_1=200", "CRuleLength_1=195.95"}, "rule-length",
       CheckStatus::Failed, "CRuleLength_1", ""},
      {"freeboard length 1% under Lpp", {"CLPP_1=100", "CLWL_1=100", "CFreeboardlength_1=99"}, "freeboard-length",
       CheckStatus::Passed, "", ""},
      {"freeboard length past 1% under Lpp", {"CLPP_1=100", "CLWL_1=100", "CFreeboardlength_1=98.99"},
       "freeboard-length", CheckStatus::Failed, "CFreeboardlength_1", ""},
      {"freeboard length at LOA", {"CLengthOverall_1=200", "CFreeboardlength_1=200"}, "freeboard-length",
       CheckStatus::Passed, "", ""},
      {"freeboard length 1 cm past LOA", {"CLengthOverall_1=200", "CFreeboardlength_1=200.01"},
       "freeboard-length", CheckStatus::Failed, "CFreeboardlength_1", ""},
      {"coefficient just past one", {"CWaterlineCoefficient_Tsc_49=1.001"}, "coefficients-in-range",
       CheckStatus::Failed, "CWaterlineCoefficient_Tsc_49", ""},
      {"coefficient just below zero", {"CBlockCoefficient_Tbal_49=-0.001"}, "coefficients-in-range",
       CheckStatus::Failed, "CBlockCoefficient_Tbal_49", ""},
      {"C_B a tenth of itself", {"CBlockCoefficient_1=0.083"}, "coefficients-in-range", CheckStatus::Failed,
       "CBlockCoefficient_1", ""},
      {"C_B at 0.25", {"CBlockCoefficient_1=0.25"}, "coefficients-in-range", CheckStatus::Passed, "", ""},
      {"C_B just under 0.25", {"CBlockCoefficient_1=0.249"}, "coefficients-in-range", CheckStatus::Failed,
       "CBlockCoefficient_1", ""},
      {"ballast C_B just under 0.25", {"CBlockCoefficient_Tbal_49=0.249"}, "coefficients-in-range",
       CheckStatus::Failed, "CBlockCoefficient_Tbal_49", ""},
      {"C_W at 0.45", {"CWaterlineCoefficient_Tsc_49=0.45"}, "coefficients-in-range", CheckStatus::Passed, "", ""},
      {"C_W just under 0.45", {"CWaterlineCoefficient_Tbal_49=0.449"}, "coefficients-in-range", CheckStatus::Failed,
       "CWaterlineCoefficient_Tbal_49", ""},
      {"C_B at 0.9", {"CBlockCoefficient_1=0.9"}, "coefficients-typical", CheckStatus::Passed, "", ""},
      {"C_B just over 0.9", {"CBlockCoefficient_1=0.901"}, "coefficients-typical", CheckStatus::Failed,
       "CBlockCoefficient_1", ""},
      {"C_B at 0.35", {"CBlockCoefficient_1=0.35"}, "coefficients-typical", CheckStatus::Passed, "", ""},
      {"C_B just under 0.35", {"CBlockCoefficient_1=0.349"}, "coefficients-typical", CheckStatus::Failed,
       "CBlockCoefficient_1", ""},
      {"ballast C_B at 0.3", {"CBlockCoefficient_Tbal_49=0.3"}, "coefficients-typical", CheckStatus::Passed, "", ""},
      {"ballast C_B just under 0.3", {"CBlockCoefficient_Tbal_49=0.299"}, "coefficients-typical",
       CheckStatus::Failed, "CBlockCoefficient_Tbal_49", ""},
      {"C_W at 0.95", {"CWaterlineCoefficient_Tsc_49=0.95"}, "coefficients-typical", CheckStatus::Passed, "", ""},
      {"C_W just over 0.95", {"CWaterlineCoefficient_Tsc_49=0.951"}, "coefficients-typical", CheckStatus::Failed,
       "CWaterlineCoefficient_Tsc_49", ""},
      {"C_W at 0.6", {"CWaterlineCoefficient_Tsc_49=0.6", "CBlockCoefficient_1=0.5"}, "coefficients-typical",
       CheckStatus::Passed, "", ""},
      {"C_W just under 0.6", {"CWaterlineCoefficient_Tsc_49=0.599"}, "coefficients-typical", CheckStatus::Failed,
       "CWaterlineCoefficient_Tsc_49", ""},
      {"ballast C_W at 0.55", {"CWaterlineCoefficient_Tbal_49=0.55"}, "coefficients-typical", CheckStatus::Passed,
       "", ""},
      {"ballast C_W just under 0.55", {"CWaterlineCoefficient_Tbal_49=0.549"}, "coefficients-typical",
       CheckStatus::Failed, "CWaterlineCoefficient_Tbal_49", ""},
      {"waterplane as full as block", {"CWaterlineCoefficient_Tsc_49=0.83"}, "coefficient-order", CheckStatus::Passed,
       "", ""},
      {"waterplane just thinner than block", {"CWaterlineCoefficient_Tsc_49=0.829"}, "coefficient-order",
       CheckStatus::Failed, "CWaterlineCoefficient_Tsc_49", ""},
      {"displacement 1% over the sum",
       {"CLightShipWeight_1=9000", "CDesignDraughtDeadweight_1=41000", "CDesignDraughtDisplace_1=50500"},
       "displacement-sum", CheckStatus::Passed, "", "(+1.0%"},
      {"displacement past 1% over the sum",
       {"CLightShipWeight_1=9000", "CDesignDraughtDeadweight_1=41000", "CDesignDraughtDisplace_1=50501"},
       "displacement-sum", CheckStatus::Failed, "CDesignDraughtDisplace_1", ""},
      {"displacement 1% under the sum",
       {"CLightShipWeight_1=9000", "CDesignDraughtDeadweight_1=41000", "CDesignDraughtDisplace_1=49500"},
       "displacement-sum", CheckStatus::Passed, "", "(-1.0%"},
      {"displacement past 1% under the sum",
       {"CLightShipWeight_1=9000", "CDesignDraughtDeadweight_1=41000", "CDesignDraughtDisplace_1=49499"},
       "displacement-sum", CheckStatus::Failed, "CDesignDraughtDisplace_1", ""},
      // 1.025 * 0.8 * 100 m * 20 m * 10 m = 16400 t; 5% is 820 t.
      {"displacement 5% over the form",
       {"CBlockCoefficient_1=0.8", "CLPP_1=100", "CMouldedBreadth_1=20", "CDesignDraught_1=10",
        "CDesignDraughtDisplace_1=17220"},
       "displacement-from-form", CheckStatus::Passed, "", "(+5.0%"},
      {"displacement past 5% over the form",
       {"CBlockCoefficient_1=0.8", "CLPP_1=100", "CMouldedBreadth_1=20", "CDesignDraught_1=10",
        "CDesignDraughtDisplace_1=17221"},
       "displacement-from-form", CheckStatus::Failed, "CDesignDraughtDisplace_1", ""},
      {"displacement 5% under the form",
       {"CBlockCoefficient_1=0.8", "CLPP_1=100", "CMouldedBreadth_1=20", "CDesignDraught_1=10",
        "CDesignDraughtDisplace_1=15580"},
       "displacement-from-form", CheckStatus::Passed, "", "(-5.0%"},
      {"displacement past 5% under the form",
       {"CBlockCoefficient_1=0.8", "CLPP_1=100", "CMouldedBreadth_1=20", "CDesignDraught_1=10",
        "CDesignDraughtDisplace_1=15579"},
       "displacement-from-form", CheckStatus::Failed, "CDesignDraughtDisplace_1", ""},
      {"L/B of 9", {"CLPP_1=180", "CMouldedBreadth_1=20"}, "length-breadth-ratio", CheckStatus::Passed, "", ""},
      {"L/B just over 9", {"CLPP_1=180", "CMouldedBreadth_1=19.99"}, "length-breadth-ratio", CheckStatus::Failed,
       "CMouldedBreadth_1", ""},
      {"L/B of 3.5", {"CLPP_1=70", "CMouldedBreadth_1=20"}, "length-breadth-ratio", CheckStatus::Passed, "", ""},
      {"L/B just under 3.5", {"CLPP_1=69.99", "CMouldedBreadth_1=20"}, "length-breadth-ratio", CheckStatus::Failed,
       "CLPP_1", ""},
      {"L/B from LWL without Lpp", {"CLPP_1=0", "CLWL_1=180", "CMouldedBreadth_1=19.99"}, "length-breadth-ratio",
       CheckStatus::Failed, "CLWL_1", ""},
      {"B/D of 3", {"CMouldedBreadth_1=36", "CMouldedDepth_1=12"}, "breadth-depth-ratio", CheckStatus::Passed, "", ""},
      {"B/D just over 3", {"CMouldedBreadth_1=36", "CMouldedDepth_1=11.99"}, "breadth-depth-ratio",
       CheckStatus::Failed, "CMouldedDepth_1", ""},
      {"B/D of 1.2", {"CMouldedBreadth_1=24", "CMouldedDepth_1=20"}, "breadth-depth-ratio", CheckStatus::Passed, "",
       ""},
      {"B/D just under 1.2", {"CMouldedBreadth_1=24", "CMouldedDepth_1=20.01"}, "breadth-depth-ratio",
       CheckStatus::Failed, "CMouldedDepth_1", ""},
      {"B/T of 5", {"CMouldedBreadth_1=50", "CDesignDraught_1=10"}, "breadth-draught-ratio", CheckStatus::Passed, "",
       ""},
      {"B/T just over 5", {"CMouldedBreadth_1=50", "CDesignDraught_1=9.99"}, "breadth-draught-ratio",
       CheckStatus::Failed, "CDesignDraught_1", ""},
      {"B/T of 1.8", {"CMouldedBreadth_1=18", "CDesignDraught_1=10"}, "breadth-draught-ratio", CheckStatus::Passed, "",
       ""},
      {"B/T just under 1.8", {"CMouldedBreadth_1=18", "CDesignDraught_1=10.01"}, "breadth-draught-ratio",
       CheckStatus::Failed, "CDesignDraught_1", ""},
      // Fn = V * 1852/3600 / sqrt(9.80665 * 187 m): 0.45 at 37.4589 kn, 0.08
      // at 6.6594 kn; on 185 m, 0.45 at 37.2581 kn.
      {"Fn just under 0.45", {"CDesignSpeed_1=37.45"}, "froude-number", CheckStatus::Passed, "", ""},
      {"Fn just over 0.45", {"CDesignSpeed_1=37.46"}, "froude-number", CheckStatus::Failed, "CDesignSpeed_1", ""},
      {"Fn just over 0.08", {"CDesignSpeed_1=6.66"}, "froude-number", CheckStatus::Passed, "", ""},
      {"Fn just under 0.08", {"CDesignSpeed_1=6.65"}, "froude-number", CheckStatus::Failed, "CDesignSpeed_1", ""},
      // Fn 1 on 187 m at 83.2418 kn, 0.03 at 2.4973 kn.
      {"145 knots for 14.5", {"CDesignSpeed_1=145"}, "froude-number-possible", CheckStatus::Failed,
       "CDesignSpeed_1", ""},
      {"Fn just under 1", {"CDesignSpeed_1=83.24"}, "froude-number-possible", CheckStatus::Passed, "", ""},
      {"Fn just over 1", {"CDesignSpeed_1=83.25"}, "froude-number-possible", CheckStatus::Failed, "CDesignSpeed_1",
       ""},
      {"Fn just over 0.03", {"CDesignSpeed_1=2.5"}, "froude-number-possible", CheckStatus::Passed, "", ""},
      {"Fn just under 0.03", {"CDesignSpeed_1=2.49"}, "froude-number-possible", CheckStatus::Failed,
       "CDesignSpeed_1", ""},
      {"Fn from Lpp without LWL", {"CLWL_1=0", "CDesignSpeed_1=37.3"}, "froude-number", CheckStatus::Failed,
       "CLPP_1", ""},
      {"a tiny positive weight", {"CLightShipWeight_1=0.001"}, "positive-values", CheckStatus::Passed, "", ""},
      {"a tiny negative weight", {"CLightShipWeight_1=-0.001"}, "positive-values", CheckStatus::Failed,
       "CLightShipWeight_1", ""},
      {"keel of 80 mm", {"CKeelthick_1=80"}, "thickness-in-millimetres", CheckStatus::Passed, "", ""},
      {"keel just over 80 mm", {"CKeelthick_1=80.01"}, "thickness-in-millimetres", CheckStatus::Failed,
       "CKeelthick_1", ""},
      {"keel of 4 mm", {"CKeelthick_1=4"}, "thickness-in-millimetres", CheckStatus::Passed, "", ""},
      {"keel just under 4 mm", {"CKeelthick_1=3.99"}, "thickness-in-millimetres", CheckStatus::Failed,
       "CKeelthick_1", ""},
      {"shell of 80 mm", {"COuterPlaThick_1=80"}, "thickness-in-millimetres", CheckStatus::Passed, "", ""},
      {"shell just over 80 mm", {"COuterPlaThick_1=80.01"}, "thickness-in-millimetres", CheckStatus::Failed,
       "COuterPlaThick_1", ""},
      {"shell of 4 mm", {"COuterPlaThick_1=4"}, "thickness-in-millimetres", CheckStatus::Passed, "", ""},
      {"shell just under 4 mm", {"COuterPlaThick_1=3.99"}, "thickness-in-millimetres", CheckStatus::Failed,
       "COuterPlaThick_1", ""},
      {"keel as thick as shell", {"CKeelthick_1=16", "COuterPlaThick_1=16"}, "keel-thicker-than-shell",
       CheckStatus::Passed, "", ""},
      {"keel just thinner than shell", {"CKeelthick_1=15.99", "COuterPlaThick_1=16"}, "keel-thicker-than-shell",
       CheckStatus::Failed, "COuterPlaThick_1", ""},
      {"flag -1", {"CRudderStockFlag_1=-1"}, "flags-in-set", CheckStatus::Failed, "CRudderStockFlag_1", ""},
      {"flag 1 beside flag 2", {"CMaxAngleMorethan40_49=1", "CRudderStockFlag_1=2"}, "flags-in-set",
       CheckStatus::Failed, "CRudderStockFlag_1", ""},
      {"code 0 and a large code", {"CCalflag_8=0", "CMainOperateArea_49=2147483647"}, "codes-in-set",
       CheckStatus::Passed, "", ""},
      {"code -1", {"CMainOperateArea_49=-1"}, "codes-in-set", CheckStatus::Failed, "CMainOperateArea_49", ""},
  };
  // A fresh ship is built for each case, so the rows do not influence one another and may stand in
  // any order.
  for (const RuleCase& c : cases) {
    // Adds the label to the output of a failure; the assertions below are shared by the whole
    // table, so their line numbers do not tell which row went wrong.
    SCOPED_TRACE(c.label);
    const std::vector<CheckResult> results = checkRecord(bulkCarrier(c.changes));
    const CheckResult& result = resultOf(results, c.rule);
    EXPECT_EQ(result.outcome.status, c.status) << result.outcome.message;
    // An empty field in the row asks for no test of the named fields. Without this condition
    // names() would look for a column with an empty name and report a failure.
    if (*c.field) {
      EXPECT_TRUE(names(result, c.field)) << result.outcome.message;
    }
    // Searching for an empty string succeeds at position 0, so a row with an empty message accepts
    // whatever text the rule gives. Other texts may stand anywhere in the message, as "(-1.2%"
    // does.
    EXPECT_NE(result.outcome.message.find(c.message), std::string::npos) << result.outcome.message;
    EXPECT_EQ(result.outcome.message.find('\n'), std::string::npos) << "one line";
  }
}

TEST(CheckRules, AnEmptyRecordSkipsEveryRuleThatNeedsAValue) {
  const std::vector<CheckResult> results = checkRecord(BasicDataDAO());
  for (const CheckResult& result : results) {
    // 0 is an allowed flag and an allowed code, so these two rules find something to judge in an
    // empty record and pass. The ids are put into std::string so that their text is compared and
    // not an address.
    const bool always = result.rule->id == std::string("flags-in-set") || result.rule->id == std::string("codes-in-set");
    EXPECT_EQ(result.outcome.status, always ? CheckStatus::Passed : CheckStatus::Skipped) << result.rule->id;
  }
}

TEST(CheckRules, TheRulesListThemselves) {
  // The parser throws on malformed input, so this line also tests that the rules come out as valid
  // JSON.
  const nlohmann::json rules = nlohmann::json::parse(formatRulesJson());
  // Fatal, because the loop below uses one index for the JSON array and the rule table and must
  // not run past the end of either.
  ASSERT_EQ(rules.size(), checkRules().size());
  const std::string text = formatRulesText();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const CheckRule& rule = checkRules()[i];
    EXPECT_EQ(rules[i].at("id"), rule.id);
    EXPECT_EQ(rules[i].at("severity"), severityName(rule.severity));
    EXPECT_EQ(rules[i].at("relation"), rule.relation);
    EXPECT_EQ(rules[i].at("source"), rule.source);
    // The entry is searched for as one string, line breaks and indents included. That shows id,
    // severity, relation and source standing together in the right order, and not merely somewhere
    // in the text.
    EXPECT_NE(text.find(std::string(rule.id) + " (" + severityName(rule.severity) + ")\n  " + rule.relation +
                        "\n  source: " + rule.source + "\n"),
              std::string::npos)
        << rule.id;
  }
}

TEST(CheckRules, TextAndJsonGiveEveryResult) {
  // A design draught of 25 m upsets four rules, which make up the totals below. It is greater than
  // the depth of 18 m and the scantling draught of 12.95 m; the form now gives 1.025 * 0.83 * 185
  // * 32.26 * 25 = 126934 t against 58390 t entered; and B/T drops to 32.26 / 25 = 1.29, under
  // 1.8. A changed severity among them, or a new rule that refuses this ship, changes the expected
  // 3 errors and 1 warning.
  const std::vector<CheckResult> results = checkRecord(bulkCarrier({"CDesignDraught_1=25"}));
  const std::string text = formatCheckText(results);
  // rfind with position 0 tries the start of the text and nothing further on, so the report has to
  // begin with this line.
  EXPECT_EQ(text.rfind("FAILED   error    draughts-within-depth", 0), 0u) << "failed errors come first:\n" << text;
  EXPECT_NE(text.find("\n3 errors, 1 warning, "), std::string::npos) << text;

  const nlohmann::json json = nlohmann::json::parse(formatCheckJson(results));
  EXPECT_EQ(json.at("errors"), 3);
  EXPECT_EQ(json.at("warnings"), 1);
  ASSERT_EQ(json.at("results").size(), checkRules().size());
  std::set<std::string> ids;
  std::size_t passed = 0;
  for (std::size_t i = 0; i < checkRules().size(); ++i) {
    // The JSON keeps the order of the rule table, unlike the text with its failed errors first, so
    // entry i belongs to rule i.
    const nlohmann::json& entry = json.at("results")[i];
    EXPECT_EQ(entry.at("id"), checkRules()[i].id) << "rule order";
    ids.insert(entry.at("id").get<std::string>());
    EXPECT_TRUE(entry.at("severity") == "error" || entry.at("severity") == "warning") << entry;
    EXPECT_TRUE(entry.at("status") == "passed" || entry.at("status") == "failed" || entry.at("status") == "skipped");
    if (entry.at("status") == "passed") ++passed;
    EXPECT_TRUE(entry.at("fields").is_array());
    EXPECT_EQ(entry.at("message").get<std::string>().find('\n'), std::string::npos);
  }
  // A set drops repeats, so the sizes agree only if no id occurs twice. resultOf depends on this:
  // it answers the first match and would hide a second rule with the same id.
  EXPECT_EQ(ids.size(), checkRules().size()) << "ids are unique";
  // The report's own total is held against the number of entries counted as passed in the loop.
  EXPECT_EQ(json.at("passed"), passed);
}

// Any record, also one with values only another program can store (an
// infinity, a NaN) or wildly out of scale, is checked, drawn and put on a
// sheet: one line per message, and a drawing with finite coordinates.
TEST(CheckRules, WildValuesAreCheckedDrawnAndReportedWithoutHarm) {
  // The list reaches the edges of a double: 5e-324 is the smallest positive value and
  // 1.7976931348623157e308 the largest finite one, so products and ratios in the rules can
  // overflow to infinity or vanish to 0. 0.0 stands for not entered, and 12.5 and 185.0 are
  // ordinary values that can meet the wild ones in the same rule.
  const double wild[] = {0.0, -1.0, 1e-300, 5e-324, 1e300, 1.7976931348623157e308, -1e300,
                         std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), 12.5, 185.0};
  std::mt19937_64 random(std::random_device{}());
  // This one number decides the whole run. The generator is seeded again from it further down,
  // whether it was drawn here or given in the environment, so the printed value is enough to
  // repeat the 300 rounds.
  std::uint64_t start = random();
  if (const char* given = std::getenv("CORVANT_WILD_VALUES_START"); given != nullptr && *given != '\0') {
    // Text that does not begin with a number gives 0, and the line printed next then shows 0 as
    // the start value.
    start = std::strtoull(given, nullptr, 10);
  }
  // Printed before the first round, so that the value is known even if a round ends the whole
  // process.
  std::printf("[wild values] random start value %llu (CORVANT_WILD_VALUES_START=%llu replays it)\n",
              static_cast<unsigned long long>(start), static_cast<unsigned long long>(start));
  // The C++ standard fixes the sequence of mt19937_64 for a given seed. The draws below take
  // remainders and use no library distribution, whose results may differ between implementations,
  // so a start value can be replayed on another platform.
  random = std::mt19937_64(start);
  for (int round = 0; round < 300; ++round) {
    // Even rounds spoil a sound ship, so that rules meet wild values beside plausible ones. Odd
    // rounds start from an empty record, where many rules and parts of the drawing lack their
    // values.
    BasicDataDAO record = round % 2 == 0 ? bulkCarrier() : BasicDataDAO();
    for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
      // About one column in three is replaced. A number is drawn for each column in catalogue
      // order, so adding or moving a column changes the records that an old start value produces.
      if (random() % 3 != 0) continue;
      const BasicDataColumn& column = basicDataColumns()[i];
      if (column.isInteger()) {
        // The cast to uint32_t keeps the low 32 bits of the draw, which cover the whole range of
        // an int, negative codes and flags included.
        record.*(column.intMember) = static_cast<int>(static_cast<std::uint32_t>(random()));
      } else {
        record.*(column.realMember) = wild[random() % (sizeof wild / sizeof wild[0])];
      }
    }
    SCOPED_TRACE("round " + std::to_string(round) + " of random start value " + std::to_string(start));
    const std::vector<CheckResult> results = checkRecord(record);
    ASSERT_EQ(results.size(), checkRules().size());
    for (const CheckResult& result : results) {
      // The assertions in this loop are fatal, so the test stops at the first bad record; the
      // trace above gives its round and the start value to replay it with.
      ASSERT_FALSE(result.outcome.message.empty()) << result.rule->id;
      ASSERT_EQ(result.outcome.message.find('\n'), std::string::npos) << result.outcome.message;
    }
    const Sketch sketch = drawShip(record, true);
    // The size has to stay bounded whatever the values are. 1e300 written out in fixed notation
    // would take 301 digits by itself.
    ASSERT_LT(sketch.svg.size(), 200000u);
    // Every coordinate is a plain finite number.
    static const std::regex shape("(d|points)=\"([^\"]*)\"");
    // Path data and point lists hold many numbers in one attribute, so they are not parsed one by
    // one. The loop searches their text for what a formatted NaN or infinity leaves behind; "inf"
    // is also part of "-inf" and "infinity".
    for (auto it = std::sregex_iterator(sketch.svg.begin(), sketch.svg.end(), shape); it != std::sregex_iterator();
         ++it) {
      const std::string list = (*it)[2];
      ASSERT_EQ(list.find("nan"), std::string::npos) << (*it)[0];
      ASSERT_EQ(list.find("inf"), std::string::npos) << (*it)[0];
    }
    // The leading space makes the attribute's name begin there, so stroke-width is not taken for
    // width. These attributes hold a single number each, which can be parsed as a whole.
    static const std::regex coordinate(" (x|y|x1|y1|x2|y2|width|height)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(sketch.svg.begin(), sketch.svg.end(), coordinate); it != std::sregex_iterator();
         ++it) {
      const std::string number = (*it)[2];
      char* end = nullptr;
      const double value = std::strtod(number.c_str(), &end);
      // strtod also reads "inf" and "nan" as numbers, so reaching the end of the text is not
      // enough and isfinite has to refuse them. The test for the end refuses a number followed by
      // something else, such as a unit.
      ASSERT_TRUE(*end == '\0' && std::isfinite(value)) << (*it)[0];
    }
    const std::string sheet = formatDataSheet(record, {"wild", "2026-01-01", "wild.db"});
    // The closing tag ends an HTML page, so finding it shows that the sheet was written through to
    // its end even for a wild record.
    ASSERT_NE(sheet.find("</html>"), std::string::npos);
  }
}

// The documentation's table of rules is the rule table: each row as the
// rules give it (basicdata rules --format json prints them).
TEST(CheckRules, TheGuideListsEveryRule) {
  // The path starts from the source directory, so the guide is found whatever directory the test
  // is run from.
  std::ifstream in(std::string(CORVANT_SOURCE_DIR) + "/docs/basicdata.md");
  ASSERT_TRUE(in) << "docs/basicdata.md";
  // The parentheses around the first iterator are needed: without them C++ would read this line as
  // the declaration of a function named guide.
  const std::string guide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const CheckRule& rule : checkRules()) {
    // The row is compared to the last character, spaces, backquotes and the line break included. A
    // change to a rule's severity, relation or source therefore needs the same change in the
    // guide, and the row has to stay on one line there.
    const std::string row = std::string("| `") + rule.id + "` | " + severityName(rule.severity) + " | " +
                            rule.relation + " | " + rule.source + " |\n";
    EXPECT_NE(guide.find(row), std::string::npos) << "docs/basicdata.md lacks the row\n" << row;
  }
}

// The catalogue: each field has a group, a unit of the known set and one
// line of description; the integers are the codes and flags.
TEST(FieldCatalogue, EveryFieldHasAGroupAUnitAndADescription) {
  // The empty string is for fields without a unit. A column with a new unit fails until that unit
  // is added here.
  const std::set<std::string> units = {"m", "t", "kn", "mm", ""};
  std::set<int> groups;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    SCOPED_TRACE(column.name);
    EXPECT_EQ(units.count(column.unit), 1u) << column.unit;
    EXPECT_GT(std::string(column.description).size(), 8u);
    EXPECT_EQ(std::string(column.description).find('\n'), std::string::npos);
    EXPECT_STRNE(CorvantSpace::basicDataGroupName(column.group), "");
    EXPECT_EQ(column.typeCode, column.isInteger() ? CorvantSpace::kColumnInteger : CorvantSpace::kColumnReal);
    // Comparing the two truth values tests both directions: an integer outside the codes and flags
    // fails, and so does a real number among them.
    EXPECT_EQ(column.isInteger(), column.group == CorvantSpace::BasicDataGroup::CodesAndFlags);
    if (column.isInteger()) {
      // Looks the column up again by its member pointer and expects the same catalogue entry, by
      // address. If two entries shared a member, the lookup could answer just one of them, and the
      // other would fail here or in the branch for reals.
      EXPECT_EQ(CorvantSpace::basicDataColumnOf(column.intMember), &column);
    } else {
      EXPECT_EQ(CorvantSpace::basicDataColumnOf(column.realMember), &column);
    }
    // A field whose name ends in Draught is a draught, in metres.
    const std::string name = column.name;
    // The underscore matters: CDesignDraught_1 contains "Draught_" and is tested, while
    // CDesignDraughtDisplace_1, a weight in tonnes, does not and is passed over.
    if (name.find("Draught_") != std::string::npos) {
      EXPECT_EQ(column.group, CorvantSpace::BasicDataGroup::Draughts);
      EXPECT_STREQ(column.unit, "m");
    }
    groups.insert(static_cast<int>(column.group));
  }
  // The set holds the distinct groups met in the loop, so its size reaches the number of groups
  // when none of them is without a field.
  EXPECT_EQ(groups.size(), CorvantSpace::kBasicDataGroupCount) << "every group has fields";
}

}  // namespace

namespace {

// A text of the drawing and the box it covers, from its x, y (baseline),
// font size and anchor; a character of a sans-serif face is taken as 0.62
// of the size wide at most, and the text as the size high (0.8 above the
// baseline, 0.25 below, the subscript's drop included).
struct TextBox {
  std::string text;
  // In drawing units. As y grows downwards in SVG, top is the smaller number and bottom the
  // larger.
  double left, top, right, bottom;
};

std::vector<TextBox> textBoxes(const std::string& svg) {
  std::vector<TextBox> boxes;
  // The attributes are matched in this order, with others such as fill allowed after text-anchor.
  // Texts written with another order would not be found, so a change to how the drawing writes
  // them has to be followed here. The lazy group for the content stops at the first closing tag
  // and does not run on into the next text.
  const std::regex element(R"re(<text x="([-0-9.]+)" y="([-0-9.]+)" font-size="([0-9.]+)" text-anchor="(\w+)"[^>]*>(.*?)</text>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    const double x = std::stod((*it)[1]);
    const double y = std::stod((*it)[2]);
    const double size = std::stod((*it)[3]);
    const std::string anchor = (*it)[4];
    // Tags inside the text are removed, because they take no room in the picture and would make
    // the box too wide.
    const std::string text = std::regex_replace((*it)[5].str(), std::regex("<[^>]*>"), "");
    std::size_t characters = 0;
    // Counts characters and not bytes: in UTF-8 the bytes after a character's first one have 10 as
    // their top two bits and are left out. The cross mark E2 9C 97 thus counts once and not three
    // times.
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    const double width = 0.62 * size * static_cast<double>(characters);
    // x is the right end, the middle or the left end of the text, depending on the anchor. With
    // size 10 and five characters the width is 0.62 * 10 * 5 = 31, so at x = 100 the box runs from
    // 69 to 100 for "end", from 84.5 to 115.5 for "middle" and from 100 to 131 for "start".
    const double left = anchor == "end" ? x - width : anchor == "middle" ? x - width / 2 : x;
    // With size 10 and the baseline at y = 50, the box reaches from 50 - 8 = 42 down to 50 + 2.5 =
    // 52.5.
    boxes.push_back({text, left, y - 0.8 * size, left + width, y + 0.25 * size});
  }
  return boxes;
}

}  // namespace

// Every label of the drawing clear of every other, whichever draughts are
// entered: all twelve, each alone, the close ones together, and random
// mixes, at depths from a coaster's to a tanker's.
TEST(ShipSketch, LabelsNeverOverlapForAnyDraughtsEntered) {
  // These names feed the single cases, the combined ones and the random mixes alike, so a further
  // draught that the drawing labels has to be added here to be covered.
  const std::vector<std::string> draughts = {
      "CBallastDraught_1",    "CHeavyBallastDraught_1", "CEmeBallDraught_1",     "CDesignDraught_1",
      "CFullLoadDraught_1",   "CSummerLoadLDraught_7",  "CScantlingDraught_1",   "CMinimumDraughtAP_49",
      "CMinimumDraughtFP_49", "CFPMinDraught_1",        "CFPSlamDraughtEmpty_1", "CFPSlamDraughtFull_1",
      "CDeepestEquilibriumWaterline_49"};
  struct Case {
    std::string label;
    std::vector<std::string> changes;
  };
  std::vector<Case> cases;
  std::vector<std::string> all;
  for (std::size_t i = 0; i < draughts.size(); ++i) {
    // The combined case runs from 6 m for the first name up to 6 + 0.5 * 12 = 12 m for the
    // thirteenth, so it stays below the depth of 18 m and shows many labels close together.
    all.push_back(draughts[i] + "=" + std::to_string(6.0 + 0.5 * static_cast<double>(i)));
    cases.push_back({draughts[i] + " alone", {draughts[i] + "=7"}});
  }
  cases.push_back({"all, half a metre apart", all});
  std::vector<std::string> equal;
  // With the waterlines all at 11.5 m, the labels share one height and have to be moved apart to
  // stay clear of each other.
  for (const std::string& name : draughts) equal.push_back(name + "=11.5");
  cases.push_back({"all at one draught", equal});
  cases.push_back({"the ends' marks at one draught", {"CMinimumDraughtAP_49=7", "CMinimumDraughtFP_49=7",
                                                       "CFPMinDraught_1=7", "CFPSlamDraughtEmpty_1=7",
                                                       "CFPSlamDraughtFull_1=7"}});
  // Above the depth of 18 m the draughts break error rules, so the ids of those rules join the
  // labels as further texts that need room.
  cases.push_back({"above the deck", {"CDesignDraught_1=25", "CScantlingDraught_1=26", "CBallastDraught_1=24"}});
  cases.push_back({"a coaster", {"CLPP_1=60", "CLengthOverall_1=63", "CLWL_1=61", "CMouldedDepth_1=4.5",
                                 "CDesignDraught_1=3.6", "CScantlingDraught_1=3.8", "CBallastDraught_1=2.1"}});
  // A fixed seed, unlike the wild values above: the mixes are the same in each run, so a failure
  // in "random mix 17" can be met again by running the test once more.
  std::mt19937 random(20270102);
  for (int n = 0; n < 60; ++n) {
    Case mix{"random mix " + std::to_string(n), {}};
    for (const std::string& name : draughts) {
      if (random() % 2 == 0) continue;
      // % and / have the same rank and work from left to right: random() % 1700 gives 0 to 1699,
      // and dividing by 100.0 gives 0 to 16.99. The draught is therefore 1.00 to 17.99 m and stays
      // just below the depth of 18 m.
      mix.changes.push_back(name + "=" + std::to_string(1 + random() % 1700 / 100.0));
    }
    cases.push_back(mix);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The sound ship brings its own design and scantling draughts. They are taken out first, so
    // that a case called "alone" has a single draught; the case's changes follow and may enter the
    // two again.
    std::vector<std::string> changes = {"CDesignDraught_1=0", "CScantlingDraught_1=0"};
    changes.insert(changes.end(), c.changes.begin(), c.changes.end());
    const Sketch sketch = drawShip(bulkCarrier(changes), true);
    const std::vector<TextBox> boxes = textBoxes(sketch.svg);
    // Without this lower limit, a drawing whose texts the pattern does not match would give no
    // boxes, and the loops below would pass without having compared anything.
    ASSERT_GE(boxes.size(), 5u) << sketch.svg;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_GE(boxes[i].left, 0) << boxes[i].text;
      EXPECT_LE(boxes[i].right, 1000) << boxes[i].text;
      // Starts at i + 1, so a pair is compared once and a box is not compared with itself.
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const TextBox& a = boxes[i];
        const TextBox& b = boxes[j];
        // Two boxes are clear of each other when one lies wholly to the left of, to the right of,
        // above or below the other. Touching edges count as clear: a bottom at 52.5 and a top at
        // 52.5 do not overlap.
        const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
        EXPECT_TRUE(apart) << "\"" << a.text << "\" and \"" << b.text << "\" overlap";
      }
    }
  }
}

// Number of times `part` stands in `text`.
std::size_t occurrences(const std::string& text, const std::string& part) {
  // Matches are counted without overlap, since the search goes on behind the one just found.
  // `part` must not be empty: its length is the step, and a step of 0 would find the same place
  // for ever.
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A waterline that a check error refuses is drawn in the error colour with a
// marker, in the profile and in the midship section, and its label names
// the rule.
TEST(ShipSketch, AWaterlineAboveTheDeckIsMarkedWithTheRule) {
  const Sketch ship = drawShip(bulkCarrier({"CDesignDraught_1=25"}), true);
  EXPECT_NE(ship.svg.find(std::string("stroke=\"") + kSketchErrorColour), std::string::npos) << ship.svg;
  // T and T_sc in the profile (design-within-scantling refuses both), T in
  // the section.
  EXPECT_EQ(occurrences(ship.svg, "class=\"error-marker\""), 3u) << ship.svg;
  // Colour, anchor and text are searched for as one string, which ties the error colour to the
  // label of this draught; a mere search for the colour would also be met by a marker or a line.
  EXPECT_NE(ship.svg.find(std::string("text-anchor=\"end\" fill=\"") + kSketchErrorColour + "\">T 25 m<"),
            std::string::npos)
      << "the section's draught is not in the error colour: " << ship.svg;
  EXPECT_NE(ship.svg.find(std::string("fill=\"") + kSketchErrorColour + "\">T 25 m<"), std::string::npos) << ship.svg;
  // E2 9C 97 is the cross mark U+2717 in UTF-8. The space behind it is needed in the source too: a
  // hex escape takes in the hex digits that follow, and the d of "draughts" is one.
  EXPECT_NE(ship.svg.find(">\xE2\x9C\x97 draughts-within-depth<"), std::string::npos) << ship.svg;
  EXPECT_NE(ship.svg.find(">\xE2\x9C\x97 design-within-scantling<"), std::string::npos) << ship.svg;
  // The counter-case: on the sound ship the error colour must not occur at all, which shows that
  // the matches above come from the refused draughts and not from a fixed part of the drawing.
  const Sketch sound = drawShip(bulkCarrier(), true);
  EXPECT_EQ(sound.svg.find(kSketchErrorColour), std::string::npos);
}

// The sheet's derived quantities for the bulk carrier, worked out by hand:
// 185 / 32.26 = 5.734, 32.26 / 11.5 = 2.805, 185 / 18 = 10.28,
// 14.5 kn = 7.4594 m/s over sqrt(9.80665 * 187) = 42.823 gives 0.174,
// 1.025 * 0.83 * 185 * 32.26 * 11.5 = 58389.7 t against 58390 t entered,
// 49390 + 9000 = 58390 t.
TEST(DataSheet, DerivedQuantitiesStandBesideTheEnteredOnes) {
  // The row for the form shows -0.0% because 58389.7 t lies 0.0006% under the 58390 t entered, and
  // a negative value rounded to zero keeps its sign. The check's message for the same ship shows
  // +0.0%, as it measures the entered value against the form. Deadweight and lightship add up to
  // 58390 t exactly, hence +0.0% in that row.
  const std::string sheet = formatDataSheet(bulkCarrier(), {"ship", "2027-01-02", "ship.db"});
  // The rows are matched as HTML source, entities included. The last two literals have no comma
  // between them, so C++ joins them into a single pattern.
  for (const char* row : {"<td>L<sub>pp</sub>/B</td><td>L<sub>pp</sub> / B</td><td class=\"value\">5.73</td>",
                          "<td>B/T</td><td>B / T</td><td class=\"value\">2.81</td>",
                          "<td class=\"value\">10.28</td>", "<td class=\"value\">0.174</td>",
                          "<td class=\"value\">58390 t (-0.0% of &Delta;)</td>",
                          "<td>DWT + LWT</td><td>deadweight + lightship at the design draught</td>"
                          "<td class=\"value\">58390 t (+0.0% of &Delta;)</td>"}) {
    EXPECT_NE(sheet.find(row), std::string::npos) << row;
  }
  // With depth and speed taken out, a quotient that needs one of them has no divisor or no
  // dividend. The row for L_pp / D stays on the sheet, with a dash and the note in place of a
  // number.
  const std::string bare = formatDataSheet(bulkCarrier({"CMouldedDepth_1=0", "CDesignSpeed_1=0"}), {"s", "d", "b"});
  EXPECT_NE(bare.find("<td>L<sub>pp</sub> / D</td><td class=\"value\">&ndash; (not entered)</td>"), std::string::npos);
}
