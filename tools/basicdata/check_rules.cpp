/*
 * Checks one ship record against a fixed table of rules and renders the outcome as text or JSON. A
 * rule reads its values through get() or the column table, compares them, and ends as passed,
 * failed or skipped, with the columns concerned and a message that shows the numbers. A value of 0
 * means "not entered", and this decides whether a rule can run or is skipped. checkRecord() runs
 * the table in order; the counting functions and formatters work from its results alone. The texts
 * in the table repeat the limits used in the code, so both must change together.
 */
#include "tools/basicdata/check_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "tools/basicdata/field_catalogue.h"

namespace CorvantSpace::tool {
namespace {

using Dao = BasicDataDAO;


// One member's value as a rule sees it.
struct Value {
  // The rule functions and text() dereference this pointer without a test, so it must not be null.
  // It points at a column description, not at the record, and copies of a Value may outlive the
  // record.
  const BasicDataColumn* column;
  // Integer and real members are both held as double, so that one set of comparisons serves both.
  double value;
  // Zero, also -0.0, stands for an empty field, so a true zero cannot be told from a missing one.
  // Negative values and NaN count as entered and go on to the comparisons.
  bool entered() const { return value != 0.0; }
  // "CMouldedDepth_1 18 m"
  std::string text(const Dao& record) const { return std::string(column->name) + " " + valueWithUnit(record, *column); }
};

// The column is looked up from the same member pointer that reads the value, so the name in a
// message cannot drift from the number that was compared.
Value get(const Dao& record, double Dao::*member) {
  const BasicDataColumn* column = basicDataColumnOf(member);
  return {column, record.*member};
}
// Overload for integer members; the type of the member pointer selects it. An int of 32 bits
// converts to double exactly, so later tests such as v == 1.0 hold without rounding.
Value get(const Dao& record, int Dao::*member) {
  const BasicDataColumn* column = basicDataColumnOf(member);
  return {column, static_cast<double>(record.*member)};
}

// A computed number, with as many decimals as its size calls for; very
// large or small ones in exponent form, so that no text is cut.
std::string number(double value) {
  char buffer[64];
  const double magnitude = std::fabs(value);
  // Infinities and NaN take this branch too, since fixed decimals say nothing about them. Zero
  // does not: magnitude > 0 keeps it out, and it prints as 0.000. The upper bound also keeps the
  // fixed form below to about ten digits, well inside the buffer.
  if (!std::isfinite(value) || magnitude >= 1e9 || (magnitude > 0 && magnitude < 1e-3)) {
    std::snprintf(buffer, sizeof buffer, "%.4g", value);
    return buffer;
  }
  // Fewer decimals for larger numbers: 48708.2 gives 48708, 187.36 gives 187.4, 14.5 gives 14.50
  // and 0.083 stays 0.083.
  const int decimals = magnitude >= 1000 ? 0 : magnitude >= 100 ? 1 : magnitude >= 1 ? 2 : 3;
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Takes a fraction, not a percentage: 0.01 gives 1.0%. A huge or non-finite fraction, as a
// division by a tiny or zero sum can give, switches to the short exponent form so that the text
// stays within the buffer.
std::string percent(double fraction) {
  char buffer[64];
  if (!std::isfinite(fraction) || std::fabs(fraction) >= 1e6) {
    std::snprintf(buffer, sizeof buffer, "%.3g%%", fraction * 100.0);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.1f%%", fraction * 100.0);
  }
  return buffer;
}

// Gives an empty string for an empty list. A column listed twice is named twice, as nothing is
// merged here.
std::string joinNames(const std::vector<const BasicDataColumn*>& columns) {
  std::string out;
  for (const BasicDataColumn* column : columns) {
    if (!out.empty()) out += ", ";
    out += column->name;
  }
  return out;
}

// Skips the rule unless every value is entered; true when all are.
bool need(CheckOutcome& outcome, std::initializer_list<Value> values) {
  // All the missing columns are gathered before answering, so that the user sees in one message
  // everything the rule still needs, not just the first gap.
  std::vector<const BasicDataColumn*> missing;
  for (const Value& v : values) {
    if (!v.entered()) missing.push_back(v.column);
  }
  // On true the outcome is left untouched and the caller must still give a verdict. On false the
  // outcome is complete and the caller has to return at once, or it would overwrite the skip.
  if (missing.empty()) return true;
  outcome.status = CheckStatus::Skipped;
  outcome.fields = missing;
  outcome.message = "needs " + joinNames(missing) + " (not entered)";
  return false;
}

// For rules whose need is not simply "all of these": the caller words the need itself, for example
// "A with B or C with D", while the missing columns are passed apart for the JSON output.
void skip(CheckOutcome& outcome, std::vector<const BasicDataColumn*> missing, const std::string& what) {
  outcome.status = CheckStatus::Skipped;
  outcome.fields = std::move(missing);
  outcome.message = "needs " + what + " (not entered)";
}

// The caller chooses the columns to report. Rules over several values usually pass all that were
// compared on success, but on failure just those at fault.
void verdict(CheckOutcome& outcome, bool passed, std::vector<const BasicDataColumn*> fields, std::string message) {
  outcome.status = passed ? CheckStatus::Passed : CheckStatus::Failed;
  outcome.fields = std::move(fields);
  outcome.message = std::move(message);
}

// Each value of `values` that is entered must be <= `limit`.
void allWithin(const Dao& record, CheckOutcome& outcome, const std::vector<Value>& values, const Value& limit) {
  std::vector<Value> entered;
  for (const Value& v : values) {
    if (v.entered()) entered.push_back(v);
  }
  // The limit is tested before the values, so when both are missing the message names the limit
  // alone. Without this test a limit of 0 would fail every positive value.
  if (!limit.entered()) {
    skip(outcome, {limit.column}, limit.column->name);
    return;
  }
  // One entered value is enough to run the rule; it is skipped only when there is none. The
  // message says "at least one of" unless the caller gave a single value.
  if (entered.empty()) {
    std::vector<const BasicDataColumn*> missing;
    for (const Value& v : values) missing.push_back(v.column);
    skip(outcome, missing, values.size() == 1 ? std::string(values.front().column->name)
                                              : "at least one of " + joinNames(missing));
    return;
  }
  std::vector<const BasicDataColumn*> fields;
  std::string message;
  // Points into entered, which must not grow from here on, since a reallocation would leave the
  // pointer dangling.
  const Value* deepest = &entered.front();
  for (const Value& v : entered) {
    if (v.value > deepest->value) deepest = &v;
    // Equality passes. With a limit of 18, entered values 11 and 12.5 both pass and 12.5 is
    // reported as the deepest; a value of 19 would be listed as a failure, and the loop goes on to
    // collect any others.
    if (v.value > limit.value) {
      fields.push_back(v.column);
      if (!message.empty()) message += "; ";
      message += v.text(record) + " > " + limit.text(record);
    }
  }
  // On success only the largest value and the limit are reported, because the largest one proves
  // the rest. The count in brackets tells how many values stood behind it, and is left out when
  // there was just one.
  if (fields.empty()) {
    verdict(outcome, true, {deepest->column, limit.column},
            entered.size() == 1 ? deepest->text(record) + " <= " + limit.text(record)
                                : "deepest " + deepest->text(record) + " <= " + limit.text(record) + " (" +
                                      std::to_string(entered.size()) + " checked)");
    return;
  }
  // The limit is added once, after all the offending columns, however many of them exceeded it.
  fields.push_back(limit.column);
  verdict(outcome, false, fields, message);
}

// The draughts a hull at rest floats at; all of them lie below the deck.
std::vector<Value> levelDraughts(const Dao& r) {
  // Adding a draught here extends the depth rule at once; its relation text in kRules lists the
  // draughts by kind and has to follow.
  return {get(r, &Dao::CBallastDraught_1),      get(r, &Dao::CHeavyBallastDraught_1),
          get(r, &Dao::CEmeBallDraught_1),      get(r, &Dao::CDesignDraught_1),
          get(r, &Dao::CFullLoadDraught_1),     get(r, &Dao::CSummerLoadLDraught_7),
          get(r, &Dao::CScantlingDraught_1),    get(r, &Dao::CMinimumDraughtAP_49),
          get(r, &Dao::CMinimumDraughtFP_49),   get(r, &Dao::CFPMinDraught_1),
          get(r, &Dao::CFPSlamDraughtEmpty_1),  get(r, &Dao::CFPSlamDraughtFull_1)};
}

// The draughts of the ballast conditions and the least draughts at the ends.
std::vector<Value> ballastDraughts(const Dao& r) {
  // A subset of levelDraughts(): the design, full load, summer and scantling draughts are absent,
  // because this list is compared with the design draught itself.
  return {get(r, &Dao::CBallastDraught_1),     get(r, &Dao::CHeavyBallastDraught_1),
          get(r, &Dao::CEmeBallDraught_1),     get(r, &Dao::CMinimumDraughtAP_49),
          get(r, &Dao::CMinimumDraughtFP_49),  get(r, &Dao::CFPMinDraught_1),
          get(r, &Dao::CFPSlamDraughtEmpty_1), get(r, &Dao::CFPSlamDraughtFull_1)};
}

// Draughts not entered are passed over, so a half-filled record is still checked on what it has,
// provided the depth is there.
void draughtsWithinDepth(const Dao& r, CheckOutcome& o) {
  allWithin(r, o, levelDraughts(r), get(r, &Dao::CMouldedDepth_1));
}

// With a single value in the list the message is a plain comparison, without "deepest" or a count.
void designWithinScantling(const Dao& r, CheckOutcome& o) {
  allWithin(r, o, {get(r, &Dao::CDesignDraught_1)}, get(r, &Dao::CScantlingDraught_1));
}

// Either of the two draughts is enough for the rule to run; when both exceed the limit, both are
// named in one message.
void loadLineWithinScantling(const Dao& r, CheckOutcome& o) {
  allWithin(r, o, {get(r, &Dao::CSummerLoadLDraught_7), get(r, &Dao::CFullLoadDraught_1)},
            get(r, &Dao::CScantlingDraught_1));
}

void ballastWithinDesign(const Dao& r, CheckOutcome& o) {
  allWithin(r, o, ballastDraughts(r), get(r, &Dao::CDesignDraught_1));
}

// Pairs (lighter, heavier) of which the first must not exceed the second.
void pairsInOrder(const Dao& r, CheckOutcome& o, const std::vector<std::pair<Value, Value>>& pairs,
                  double tolerance) {
  // fields collects every column compared and doubles as the sign that at least one pair was
  // complete; failed holds just the columns of broken pairs. A column that stands in two pairs is
  // entered once for each.
  std::vector<const BasicDataColumn*> fields;
  std::vector<const BasicDataColumn*> failed;
  std::string passedText;
  std::string failedText;
  for (const auto& [low, high] : pairs) {
    // A pair counts only when both sides are entered; an incomplete one is passed over silently as
    // long as another pair can be compared.
    if (!low.entered() || !high.entered()) continue;
    fields.push_back(low.column);
    fields.push_back(high.column);
    // The tolerance widens the upper side in proportion: at 0.01 a high value of 100 admits a low
    // value up to 101. At 0.0 the comparison is exact and equal values pass.
    const bool ok = low.value <= high.value * (1.0 + tolerance);
    std::string& text = ok ? passedText : failedText;
    if (!text.empty()) text += "; ";
    text += low.text(r) + (ok ? " <= " : " > ") + high.text(r);
    if (!ok) {
      failed.push_back(low.column);
      failed.push_back(high.column);
    }
  }
  // No pair was complete. The message offers each pair as an alternative, joined by "or", since
  // completing any one of them lets the rule run.
  if (fields.empty()) {
    std::vector<const BasicDataColumn*> missing;
    std::string names;
    for (const auto& [low, high] : pairs) {
      for (const Value* v : {&low, &high}) {
        if (!v->entered()) missing.push_back(v->column);
      }
      if (!names.empty()) names += " or ";
      names += std::string(low.column->name) + " with " + high.column->name;
    }
    skip(o, missing, names);
    return;
  }
  // One broken pair fails the whole rule, and then the pairs that held are left out of the
  // message.
  if (failed.empty()) {
    verdict(o, true, fields, passedText);
  } else {
    verdict(o, false, failed, failedText);
  }
}

// The two pairs are independent: with only the slamming draughts entered, the rule still checks
// those.
void ballastOrder(const Dao& r, CheckOutcome& o) {
  pairsInOrder(r, o,
               {{get(r, &Dao::CBallastDraught_1), get(r, &Dao::CHeavyBallastDraught_1)},
                {get(r, &Dao::CFPSlamDraughtEmpty_1), get(r, &Dao::CFPSlamDraughtFull_1)}},
               0.0);
}

// Shared by the rules on length order, rule length and freeboard length, so a change here moves
// all three. Their relation texts in kRules write it out as 1%.
constexpr double kLengthTolerance = 0.01;

// L_OA >= L_WL and L_OA >= L_pp exactly: the overall length takes the whole
// hull. L_pp <= L_WL within kLengthTolerance: L_WL may be taken at another
// draught than the one the perpendiculars are set at.
void lengthsInOrder(const Dao& r, CheckOutcome& o) {
  const Value lpp = get(r, &Dao::CLPP_1);
  const Value lwl = get(r, &Dao::CLWL_1);
  const Value loa = get(r, &Dao::CLengthOverall_1);
  // Holds references, not copies, because the loop below tells the lengths apart by address. The
  // pairs must therefore refer to the three locals above and not outlive this call.
  struct Pair {
    const Value& shorter;
    const Value& longer;
    double tolerance;
  };
  const Pair pairs[] = {{lpp, lwl, kLengthTolerance}, {lwl, loa, 0.0}, {lpp, loa, 0.0}};
  std::vector<const BasicDataColumn*> fields;
  std::vector<const BasicDataColumn*> failed;
  std::string passedText;
  std::string failedText;
  for (const Pair& pair : pairs) {
    // With one length missing, the single pair of the other two remains, so the rule runs on any
    // two lengths.
    if (!pair.shorter.entered() || !pair.longer.entered()) continue;
    // L_pp against L_OA only when L_WL is not entered to stand between them.
    if (&pair.shorter == &lpp && &pair.longer == &loa && lwl.entered()) continue;
    fields.push_back(pair.shorter.column);
    fields.push_back(pair.longer.column);
    // For example L_pp 180 against L_WL 178.5 passes, as 178.5 * 1.01 = 180.285. The pairs against
    // L_OA have tolerance 0.0, so there 180 against 179.9 fails.
    const bool ok = pair.shorter.value <= pair.longer.value * (1.0 + pair.tolerance);
    std::string& text = ok ? passedText : failedText;
    if (!text.empty()) text += "; ";
    text += pair.shorter.text(r) + (ok ? " <= " : " > ") + pair.longer.text(r);
    if (pair.tolerance > 0.0) text += " (tolerance " + percent(pair.tolerance) + ")";
    if (!ok) {
      failed.push_back(pair.shorter.column);
      failed.push_back(pair.longer.column);
    }
  }
  // Reached when fewer than two lengths are entered. The missing columns are then two or all
  // three, although entering enough to make two would do.
  if (fields.empty()) {
    std::vector<const BasicDataColumn*> missing;
    for (const Value& v : {lpp, lwl, loa}) {
      if (!v.entered()) missing.push_back(v.column);
    }
    skip(o, missing, "two of CLPP_1, CLWL_1, CLengthOverall_1");
    return;
  }
  if (failed.empty()) {
    verdict(o, true, fields, passedText);
  } else {
    verdict(o, false, failed, failedText);
  }
}

// Rule length: L on the waterline from the fore side of the stem to the
// rudder axis (L_pp), not less than 96% and not more than 97% of the
// waterline length.
void ruleLength(const Dao& r, CheckOutcome& o) {
  const Value rule = get(r, &Dao::CRuleLength_1);
  const Value lwl = get(r, &Dao::CLWL_1);
  const Value lpp = get(r, &Dao::CLPP_1);
  // L_pp is left out of this list on purpose of the two branches below: the rule also runs without
  // it, only with a wider range.
  if (!need(o, {rule, lwl})) return;
  const double low = 0.96 * lwl.value;
  const double high = 0.97 * lwl.value;
  std::vector<const BasicDataColumn*> fields = {rule.column, lwl.column};
  std::string expected;
  double lowest = low;
  double highest = high;
  if (lpp.entered()) {
    fields.push_back(lpp.column);
    // L_pp clamped into 96% to 97% of L_WL. With L_WL 185 the range is 177.6 to 179.45, so L_pp
    // 180 gives a target of 179.45, while L_pp 178 would be taken as it is.
    const double target = std::min(std::max(lpp.value, low), high);
    // Both ends collapse to the one target, so the comparison below serves both branches: a single
    // expected value here, the full 96% to 97% range without L_pp.
    lowest = highest = target;
    expected = "the rules give " + number(target) + " m from " + lwl.text(r) + " and " + lpp.text(r) +
               (target == low ? " (96% of L_WL)" : target == high ? " (97% of L_WL)" : " (L_pp)");
  } else {
    expected = "the rules give 96% to 97% of " + lwl.text(r) + ": " + number(low) + " to " + number(high) + " m";
  }
  // The tolerance is applied outwards at both ends. For the target 179.45 the accepted rule
  // lengths run from about 177.66 to 181.24.
  const bool ok = rule.value >= lowest * (1.0 - kLengthTolerance) && rule.value <= highest * (1.0 + kLengthTolerance);
  verdict(o, ok, fields, rule.text(r) + (ok ? "; " : " is outside what ") + expected +
                             (ok ? "" : ", within " + percent(kLengthTolerance)));
}

// Freeboard length: 96% of the waterline length at 85% of the least
// moulded depth, or the length from the stem to the rudder axis on that
// waterline if greater. That waterline lies above the design waterline, so
// its length lies between L_WL and L_OA.
void freeboardLength(const Dao& r, CheckOutcome& o) {
  const Value freeboard = get(r, &Dao::CFreeboardlength_1);
  const Value lwl = get(r, &Dao::CLWL_1);
  const Value lpp = get(r, &Dao::CLPP_1);
  const Value loa = get(r, &Dao::CLengthOverall_1);
  // Unlike in the rule length, L_pp is required here, because the lower bound is the greater of
  // two lengths and cannot be known from L_WL alone. L_OA stays optional and adds the upper bound.
  if (!need(o, {freeboard, lwl, lpp})) return;
  // With L_WL 185 and L_pp 180 this is max(177.6, 180) = 180, and the tolerance below then accepts
  // a freeboard length from 178.2 upwards.
  const double low = std::max(0.96 * lwl.value, lpp.value);
  std::vector<const BasicDataColumn*> fields = {freeboard.column, lwl.column, lpp.column};
  bool ok = freeboard.value >= low * (1.0 - kLengthTolerance);
  std::string range = "at least max(0.96 L_WL, L_pp) = " + number(low) + " m";
  if (loa.entered()) {
    fields.push_back(loa.column);
    // No tolerance at this end: the overall length is a strict maximum. Without L_OA the rule has
    // no upper bound at all, and the message says "at least".
    ok = ok && freeboard.value <= loa.value;
    range = "between max(0.96 L_WL, L_pp) = " + number(low) + " m (tolerance " + percent(kLengthTolerance) +
            ") and L_OA " + valueWithUnit(r, *loa.column);
  } else {
    range += " (tolerance " + percent(kLengthTolerance) + ")";
  }
  verdict(o, ok, fields, freeboard.text(r) + (ok ? " is " : " is not ") + range);
}

// A value and the range it must lie in.
struct Bounded {
  // The bounds travel with the value because each coefficient has its own range within one rule.
  Value value;
  double low;
  double high;
};

// Every entered value of `values` within its [low, high]; skipped when none
// is entered.
void allInRanges(const Dao& r, CheckOutcome& o, const std::vector<Bounded>& values, const char* what) {
  std::vector<const BasicDataColumn*> fields;
  std::vector<const BasicDataColumn*> failed;
  std::string passedText;
  std::string failedText;
  for (const Bounded& b : values) {
    if (!b.value.entered()) continue;
    fields.push_back(b.value.column);
    // Both ends belong to the range. A NaN fails both comparisons and so counts as outside.
    const bool ok = b.value.value >= b.low && b.value.value <= b.high;
    std::string& text = ok ? passedText : failedText;
    if (!text.empty()) text += "; ";
    text += b.value.text(r) + (ok ? " within " : " outside ") + number(b.low) + " to " + number(b.high);
    if (!ok) failed.push_back(b.value.column);
  }
  if (fields.empty()) {
    std::vector<const BasicDataColumn*> all;
    for (const Bounded& b : values) all.push_back(b.value.column);
    // Nothing was entered, so every column is listed as missing, while the message uses the
    // caller's wording that one of them is enough.
    skip(o, all, what);
    return;
  }
  if (failed.empty()) {
    verdict(o, true, fields, passedText);
  } else {
    verdict(o, false, failed, failedText);
  }
}

// What a displacement hull can have at all: a C_B below 0.25 or a C_W below
// 0.45 is a slip of the keyboard (0.083 for 0.83), above 1 impossible.
void coefficientsInRange(const Dao& r, CheckOutcome& o) {
  // The wide range, reported as an error; coefficientsTypical() repeats the test with a narrower
  // one as a warning. A C_B of 0.3 passes here and fails there, a C_B of 0.083 fails both.
  allInRanges(r, o,
              {{get(r, &Dao::CBlockCoefficient_1), 0.25, 1.0},
               {get(r, &Dao::CBlockCoefficient_Tbal_49), 0.25, 1.0},
               {get(r, &Dao::CWaterlineCoefficient_Tbal_49), 0.45, 1.0},
               {get(r, &Dao::CWaterlineCoefficient_Tsc_49), 0.45, 1.0}},
              "at least one coefficient");
}

// What merchant ships are built with.
void coefficientsTypical(const Dao& r, CheckOutcome& o) {
  // Each range must stay inside the one for the same coefficient in coefficientsInRange();
  // otherwise a value could be called impossible and typical at once.
  allInRanges(r, o,
              {{get(r, &Dao::CBlockCoefficient_1), 0.35, 0.9},
               {get(r, &Dao::CBlockCoefficient_Tbal_49), 0.3, 0.9},
               {get(r, &Dao::CWaterlineCoefficient_Tbal_49), 0.55, 0.95},
               {get(r, &Dao::CWaterlineCoefficient_Tsc_49), 0.6, 0.95}},
              "at least one coefficient");
}

void coefficientOrder(const Dao& r, CheckOutcome& o) {
  // The ballast and design block coefficients each stand in two pairs, so either can appear twice
  // in the reported columns, and one wrong value can break two pairs.
  pairsInOrder(r, o,
               {{get(r, &Dao::CBlockCoefficient_1), get(r, &Dao::CWaterlineCoefficient_Tsc_49)},
                {get(r, &Dao::CBlockCoefficient_Tbal_49), get(r, &Dao::CWaterlineCoefficient_Tbal_49)},
                {get(r, &Dao::CBlockCoefficient_Tbal_49), get(r, &Dao::CBlockCoefficient_1)}},
               0.0);
}

void displacementSum(const Dao& r, CheckOutcome& o) {
  const Value displacement = get(r, &Dao::CDesignDraughtDisplace_1);
  const Value lightship = get(r, &Dao::CLightShipWeight_1);
  const Value deadweight = get(r, &Dao::CDesignDraughtDeadweight_1);
  if (!need(o, {displacement, lightship, deadweight})) return;
  constexpr double kTolerance = 0.01;
  const double sum = lightship.value + deadweight.value;
  // Measured against the sum, not the entered displacement. Lightship 10000 and deadweight 40000
  // give 50000, so a displacement of 50400 deviates by +0.8% and passes. Should the two parts
  // cancel to 0, the division gives an infinity and the rule fails.
  const double deviation = (displacement.value - sum) / sum;
  const bool ok = std::fabs(deviation) <= kTolerance;
  // The plus sign is added by hand because percent() prints a sign for negative numbers only.
  verdict(o, ok, {displacement.column, lightship.column, deadweight.column},
          displacement.text(r) + (ok ? " = " : " != ") + "lightship " + valueWithUnit(r, *lightship.column) +
              " + deadweight " + valueWithUnit(r, *deadweight.column) + " = " + number(sum) + " t (" +
              (deviation >= 0 ? "+" : "") + percent(deviation) + ", tolerance " + percent(kTolerance) + ")");
}

void displacementFromForm(const Dao& r, CheckOutcome& o) {
  const Value displacement = get(r, &Dao::CDesignDraughtDisplace_1);
  const Value cb = get(r, &Dao::CBlockCoefficient_1);
  const Value lpp = get(r, &Dao::CLPP_1);
  const Value b = get(r, &Dao::CMouldedBreadth_1);
  const Value t = get(r, &Dao::CDesignDraught_1);
  if (!need(o, {displacement, cb, lpp, b, t})) return;
  // Looser than the 1% of displacementSum(), because this figure is an estimate from the hull form
  // and not a sum of weights.
  constexpr double kTolerance = 0.05;
  // For C_B 0.8, L_pp 180, B 30 and T 11, with a density of 1.025, this is 48708 t; a displacement
  // of 50000 deviates by about +2.7% and passes. The message spells the density as a literal,
  // apart from the constant used here.
  const double fromForm = kSeaWaterDensity * cb.value * lpp.value * b.value * t.value;
  const double deviation = (displacement.value - fromForm) / fromForm;
  const bool ok = std::fabs(deviation) <= kTolerance;
  verdict(o, ok, {displacement.column, cb.column, lpp.column, b.column, t.column},
          displacement.text(r) + (ok ? " ~ " : " is far from ") + "1.025 * C_B * L_pp * B * T = 1.025 * " +
              valueWithUnit(r, *cb.column) + " * " + valueWithUnit(r, *lpp.column) + " * " +
              valueWithUnit(r, *b.column) + " * " + valueWithUnit(r, *t.column) + " = " + number(fromForm) +
              " t (" + (deviation >= 0 ? "+" : "") + percent(deviation) + ", tolerance " + percent(kTolerance) + ")");
}

// A ratio of two entered values within [low, high].
void ratioWithin(const Dao& r, CheckOutcome& o, const char* name, const Value& top, const Value& bottom, double low,
                 double high) {
  // Also the guard for the division below: a bottom value of 0 counts as not entered and ends the
  // rule here.
  if (!need(o, {top, bottom})) return;
  const double ratio = top.value / bottom.value;
  const bool ok = ratio >= low && ratio <= high;
  verdict(o, ok, {top.column, bottom.column},
          std::string(name) + " = " + valueWithUnit(r, *top.column) + " / " + valueWithUnit(r, *bottom.column) +
              " = " + number(ratio) + (ok ? " is within " : " is outside ") + number(low) + " to " + number(high));
}

// L_pp, or L_WL when L_pp is not entered.
Value shipLength(const Dao& r) {
  const Value lpp = get(r, &Dao::CLPP_1);
  // When neither length is entered this returns the empty L_WL, so a skipped rule asks for CLWL_1.
  return lpp.entered() ? lpp : get(r, &Dao::CLWL_1);
}

void lengthBreadth(const Dao& r, CheckOutcome& o) {
  // For example 180 / 30 = 6.00, inside the range. As in the two rules below, the bounds are
  // repeated in the relation text of kRules.
  ratioWithin(r, o, "L/B", shipLength(r), get(r, &Dao::CMouldedBreadth_1), 3.5, 9.0);
}
void breadthDepth(const Dao& r, CheckOutcome& o) {
  ratioWithin(r, o, "B/D", get(r, &Dao::CMouldedBreadth_1), get(r, &Dao::CMouldedDepth_1), 1.2, 3.0);
}
void breadthDraught(const Dao& r, CheckOutcome& o) {
  ratioWithin(r, o, "B/T", get(r, &Dao::CMouldedBreadth_1), get(r, &Dao::CDesignDraught_1), 1.8, 5.0);
}

// Fn = V / sqrt(g L) on L_WL, else L_pp, within [low, high].
void froudeWithin(const Dao& r, CheckOutcome& o, double low, double high) {
  const Value speed = get(r, &Dao::CDesignSpeed_1);
  const Value lwl = get(r, &Dao::CLWL_1);
  // The order of preference is the reverse of shipLength(): the waterline length comes first here,
  // and a skip with no length entered names CLPP_1.
  const Value length = lwl.entered() ? lwl : get(r, &Dao::CLPP_1);
  if (!need(o, {speed, length})) return;
  // The speed is entered in knots and converted first. With 14.5 kn (7.46 m/s), L 185 and g
  // 9.80665 the result is about 0.175. The 9.81 in the message is rounded text, not the value
  // used.
  const double fn = speed.value * kMetresPerSecondPerKnot / std::sqrt(kGravity * length.value);
  // A negative length counts as entered and would make the root NaN; the first test turns that
  // into a plain failure.
  const bool ok = length.value > 0 && fn >= low && fn <= high;
  verdict(o, ok, {speed.column, length.column},
          "Fn = V / sqrt(g L) = " + number(speed.value * kMetresPerSecondPerKnot) + " m/s / sqrt(9.81 * " +
              valueWithUnit(r, *length.column) + ") = " + number(fn) + (ok ? " is within " : " is outside ") +
              number(low) + " to " + number(high));
}

// The two limits nest: Fn 0.6 gives this warning alone, while 1.75, from 145 kn on 185 m, also
// breaks the rule below, which is an error.
void froudeNumber(const Dao& r, CheckOutcome& o) { froudeWithin(r, o, 0.08, 0.45); }
void froudeNumberPossible(const Dao& r, CheckOutcome& o) { froudeWithin(r, o, 0.03, 1.0); }

// Fields that must be positive when entered: every dimension, draught,
// weight, speed and thickness, but not the distances and heights that may
// have either sign.
bool mustBePositive(const BasicDataColumn& column) {
  // The unit decides which columns are covered, so a new column in m, t, kn or mm is included
  // without a change here. One that may be negative has to be added to the exceptions below.
  const std::string unit = column.unit;
  if (unit != "m" && unit != "t" && unit != "kn" && unit != "mm") return false;
  // Columns are compared by address, which relies on basicDataColumnOf() and basicDataColumns()
  // handing out the same objects.
  return &column != basicDataColumnOf(&Dao::CD1Distance_1) && &column != basicDataColumnOf(&Dao::CFPLLtoFPDistance_1) &&
         &column != basicDataColumnOf(&Dao::CZf_49);
}

void positiveValues(const Dao& r, CheckOutcome& o) {
  std::vector<const BasicDataColumn*> checked;
  std::vector<const BasicDataColumn*> failed;
  std::string text;
  // This rule walks the whole column table instead of a list of members, so it needs no upkeep
  // when members are added.
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    if (!mustBePositive(column) || !isEntered(r, column)) continue;
    checked.push_back(&column);
    // Written as "passes when above 0", so that a NaN, for which every comparison is false, is
    // reported as a failure.
    if (columnValue(r, column) > 0) continue;
    failed.push_back(&column);
    if (!text.empty()) text += "; ";
    text += std::string(column.name) + " " + valueWithUnit(r, column) + " is not positive";
  }
  if (checked.empty()) {
    // The list of fields stays empty here; the message names the kinds of value instead of every
    // column that could have been entered.
    skip(o, {}, "at least one dimension, draught, weight, speed or thickness");
    return;
  }
  if (failed.empty()) {
    verdict(o, true, checked, std::to_string(checked.size()) + " dimensions, draughts, weights, speeds and thicknesses > 0");
  } else {
    verdict(o, false, failed, text);
  }
}

std::vector<Value> thicknesses(const Dao& r) {
  return {get(r, &Dao::CKeelthick_1), get(r, &Dao::COuterPlaThick_1)};
}

void thicknessInMillimetres(const Dao& r, CheckOutcome& o) {
  constexpr double kLow = 4.0;
  constexpr double kHigh = 80.0;
  std::vector<const BasicDataColumn*> fields;
  std::vector<const BasicDataColumn*> failed;
  std::string passedText;
  std::string failedText;
  for (const Value& v : thicknesses(r)) {
    if (!v.entered()) continue;
    fields.push_back(v.column);
    // Both ends pass. A plate entered as 0.018 is far below 4 and fails, which is why the failure
    // text asks about the unit.
    const bool ok = v.value >= kLow && v.value <= kHigh;
    std::string& text = ok ? passedText : failedText;
    if (!text.empty()) text += "; ";
    text += v.text(r);
    if (!ok) failed.push_back(v.column);
  }
  // Each plate is judged on its own, so this is reached only when both are missing, and both can
  // be listed without a further test.
  if (fields.empty()) {
    skip(o, {basicDataColumnOf(&Dao::CKeelthick_1), basicDataColumnOf(&Dao::COuterPlaThick_1)},
         "CKeelthick_1 or COuterPlaThick_1");
    return;
  }
  const std::string range = number(kLow) + " to " + number(kHigh) + " mm";
  if (failed.empty()) {
    verdict(o, true, fields, passedText + ": within " + range);
  } else {
    verdict(o, false, failed, failedText + ": outside " + range + " (entered in another unit?)");
  }
}

void keelThickerThanShell(const Dao& r, CheckOutcome& o) {
  // The shell stands first as the value that must not be larger: shell 16 with keel 18 passes, and
  // so do equal plates. With just one of them entered the rule is skipped.
  pairsInOrder(r, o, {{get(r, &Dao::COuterPlaThick_1), get(r, &Dao::CKeelthick_1)}}, 0.0);
}

std::vector<Value> flags(const Dao& r) {
  return {get(r, &Dao::CBilgeKeel_1), get(r, &Dao::CMaxAngleMorethan40_49), get(r, &Dao::CRudderStockFlag_1)};
}
std::vector<Value> codes(const Dao& r) {
  return {get(r, &Dao::CCalflag_8), get(r, &Dao::CFreeboardType_1), get(r, &Dao::CMainOperateArea_49)};
}

// Every value of `values` must satisfy `ok`; never skipped, since 0 is in
// every set.
void allInSet(const Dao& r, CheckOutcome& o, const std::vector<Value>& values, bool (*ok)(double),
              const char* setText) {
  std::vector<const BasicDataColumn*> fields;
  std::vector<const BasicDataColumn*> failed;
  std::string failedText;
  for (const Value& v : values) {
    // No test for entered values, unlike in the other rules: 0 is a legal flag or code here, so
    // each value is judged and reported.
    fields.push_back(v.column);
    if (ok(v.value)) continue;
    failed.push_back(v.column);
    if (!failedText.empty()) failedText += "; ";
    failedText += v.text(r) + " is not " + setText;
  }
  if (failed.empty()) {
    verdict(o, true, fields, joinNames(fields) + ": " + setText);
  } else {
    verdict(o, false, failed, failedText);
  }
}

void flagsInSet(const Dao& r, CheckOutcome& o) {
  // The lambda captures nothing, as it must to convert to the plain function pointer that
  // allInSet() takes. The text beside it states the same set for the message and has to match the
  // test.
  allInSet(r, o, flags(r), [](double v) { return v == 0.0 || v == 1.0; }, "0 or 1");
}
void codesInSet(const Dao& r, CheckOutcome& o) {
  // Only the sign is tested, so any code from 0 upwards passes, however large.
  allInSet(r, o, codes(r), [](double v) { return v >= 0.0; }, "0 or more");
}

// Every rule: what it relates and where the relation comes from, as
// `basicdata rules` prints them and docs/basicdata.md tabulates them.
const std::vector<CheckRule> kRules = {
    {"draughts-within-depth", CheckSeverity::Error,
     "every draught (ballast, heavy and further ballast, design, full load, summer, scantling, least at "
     "AP and FP, slamming at FP) <= D",
     "geometry: a deeper draught puts the deck under water",
     draughtsWithinDepth},
    {"design-within-scantling", CheckSeverity::Error,
     "T <= T_sc",
     "class rules: the scantling draught is the deepest draught the structure is built for",
     designWithinScantling},
    {"load-line-within-scantling", CheckSeverity::Error,
     "summer load-line draught, full load draught <= T_sc",
     "class rules: the scantling draught is not less than the draught of the assigned summer freeboard",
     loadLineWithinScantling},
    {"ballast-within-design", CheckSeverity::Error,
     "the ballast draughts and the least and slamming draughts at the ends <= T",
     "definitions: ballast conditions float lighter than the design condition",
     ballastWithinDesign},
    {"ballast-order", CheckSeverity::Warning,
     "ballast <= heavy ballast; FP slamming draught, tanks empty <= tanks full",
     "definitions: more ballast, deeper draught",
     ballastOrder},
    {"lengths-in-order", CheckSeverity::Error,
     "L_WL <= L_OA and L_pp <= L_OA exactly; L_pp <= L_WL within 1% (any two of them when one is not entered)",
     "definitions: L_OA is the extreme length of the whole hull, so no length measured on the hull exceeds "
     "it; L_pp ends at the perpendiculars inside the waterline, and 1% allows for L_WL taken at another "
     "draught than the one the perpendiculars are set at",
     lengthsInOrder},
    {"rule-length", CheckSeverity::Error,
     "L = L_pp, but not less than 0.96 L_WL and not more than 0.97 L_WL, within 1% (without L_pp: 0.96 to "
     "0.97 L_WL)",
     "IACS UR S2, definition of the ship's length L; IACS Common Structural Rules, Pt 1 Ch 1 Sec 4. Both "
     "measure on the summer load (scantling) waterline; the 1% allows for L_WL taken at the design draught",
     ruleLength},
    {"freeboard-length", CheckSeverity::Error,
     "L_LL = max(0.96 * waterline length at 0.85 D, L_pp on that waterline), so max(0.96 L_WL, L_pp) <= "
     "L_LL (within 1%) and L_LL <= L_OA (exactly)",
     "International Convention on Load Lines 1966, Annex I, Reg. 3(1). The waterline at 0.85 D lies above "
     "the design waterline, so its length lies between L_WL and L_OA",
     freeboardLength},
    {"coefficients-in-range", CheckSeverity::Error,
     "0.25 <= C_B, C_B,bal <= 1; 0.45 <= C_W,sc, C_W,bal <= 1",
     "definitions: a volume (an area) over that of its enclosing box (rectangle), so at most 1; the least "
     "values lie well below the finest displacement hulls built (C_B near 0.35, C_W near 0.6), so that a value "
     "outside them is a slip (0.083 for 0.83) rather than a design",
     coefficientsInRange},
    {"coefficients-typical", CheckSeverity::Warning,
     "0.35 <= C_B <= 0.9; 0.3 <= C_B,bal <= 0.9; 0.6 <= C_W,sc <= 0.95; 0.55 <= C_W,bal <= 0.95",
     "merchant ships built: C_B from about 0.35 (fast craft) to 0.9 (the fullest tankers and bulk carriers), "
     "C_W from about 0.6 to 0.95, finer at ballast draughts (H. Schneekluth, V. Bertram, Ship Design for "
     "Efficiency and Economy, 2nd ed., 1998, ch. 2)",
     coefficientsTypical},
    {"coefficient-order", CheckSeverity::Warning,
     "C_B <= C_W at the scantling and at the ballast draught; C_B(ballast) <= C_B(design)",
     "hull form: ship forms are fuller in the waterplane than in volume, and fuller when deeper",
     coefficientOrder},
    {"displacement-sum", CheckSeverity::Error,
     "displacement = lightship + deadweight at the design draught, within 1%",
     "definition of deadweight (SOLAS Ch. II-1, Reg. 2; MARPOL Annex I, Reg. 1): displacement at the load "
     "waterline less lightweight",
     displacementSum},
    {"displacement-from-form", CheckSeverity::Error,
     "displacement = 1.025 t/m^3 * C_B * L_pp * B * T at the design draught, within 5%",
     "definition of C_B = volume / (L_pp * B * T), sea water of 1.025 t/m^3; 5% covers shell and "
     "appendages and a C_B taken on another length",
     displacementFromForm},
    {"length-breadth-ratio", CheckSeverity::Warning,
     "3.5 <= L_pp/B <= 9 (L_WL when L_pp is not entered)",
     "ranges of sea-going merchant ships in service, wide on purpose: outside them a ship is unusual, not "
     "impossible",
     lengthBreadth},
    {"breadth-depth-ratio", CheckSeverity::Warning,
     "1.2 <= B/D <= 3",
     "as for length-breadth-ratio",
     breadthDepth},
    {"breadth-draught-ratio", CheckSeverity::Warning,
     "1.8 <= B/T <= 5 (design draught)",
     "as for length-breadth-ratio",
     breadthDraught},
    {"froude-number", CheckSeverity::Warning,
     "0.08 <= Fn = V / sqrt(g L_WL) <= 0.45, V in m/s (1 kn = 1852/3600 m/s), g = 9.80665 m/s^2 (L_pp "
     "when L_WL is not entered)",
     "displacement ships: full slow ships near 0.12 to 0.15, fast ferries near 0.4; above 0.45 hulls plane",
     froudeNumber},
    {"froude-number-possible", CheckSeverity::Error,
     "0.03 <= Fn <= 1, as for froude-number",
     "above Fn 1 a hull planes fully (O. M. Faltinsen, Hydrodynamics of High-Speed Marine Vehicles, 2005, "
     "ch. 1): no ship of these basic data; below 0.03 (2.5 kn on 187 m) no ship is designed to run. Outside, "
     "the speed was entered in another unit or mistyped (145 for 14.5)",
     froudeNumberPossible},
    {"positive-values", CheckSeverity::Error,
     "dimensions, draughts, weights, speed and thicknesses > 0 (not CD1Distance_1, CFPLLtoFPDistance_1, "
     "CZf_49, which may have either sign)",
     "definitions: these are magnitudes",
     positiveValues},
    {"thickness-in-millimetres", CheckSeverity::Warning,
     "4 mm <= keel and shell plate thickness <= 80 mm",
     "plating of sea-going ships; a value like 0.018 was entered in metres",
     thicknessInMillimetres},
    {"keel-thicker-than-shell", CheckSeverity::Warning,
     "shell plating thickness <= keel plate thickness",
     "class rules: the flat keel is not thinner than the bottom plating next to it",
     keelThickerThanShell},
    {"flags-in-set", CheckSeverity::Error,
     "CBilgeKeel_1, CMaxAngleMorethan40_49, CRudderStockFlag_1 are 0 or 1",
     "yes/no flags",
     flagsInSet},
    {"codes-in-set", CheckSeverity::Error,
     "CCalflag_8, CFreeboardType_1, CMainOperateArea_49 >= 0",
     "the sets of these codes are the platform's and not known here, so only a negative code is refused",
     codesInSet},
};

}  // namespace

// Hands out the table itself, not a copy. Its order is also the order of the results and of both
// rule listings.
const std::vector<CheckRule>& checkRules() { return kRules; }

std::vector<CheckResult> checkRecord(const BasicDataDAO& record) {
  std::vector<CheckResult> results;
  results.reserve(kRules.size());
  for (const CheckRule& rule : kRules) {
    CheckResult result;
    // Points into kRules, which is constant and lasts as long as the program, so results may be
    // copied, moved and kept. The formatters read id and severity through this pointer.
    result.rule = &rule;
    // Every rule function fills the outcome on each of its paths, through verdict(), skip() or a
    // need() that answers false. A new rule has to do the same, as nothing here checks it.
    rule.evaluate(record, result.outcome);
    results.push_back(std::move(result));
  }
  return results;
}

// Failures are counted by severity because a failed warning and a failed error are reported apart.
// The two failure counts plus passed and skipped add up to the number of results.
std::size_t countFailed(const std::vector<CheckResult>& results, CheckSeverity severity) {
  return static_cast<std::size_t>(std::count_if(results.begin(), results.end(), [severity](const CheckResult& r) {
    return r.outcome.status == CheckStatus::Failed && r.rule->severity == severity;
  }));
}

std::size_t countStatus(const std::vector<CheckResult>& results, CheckStatus status) {
  return static_cast<std::size_t>(std::count_if(
      results.begin(), results.end(), [status](const CheckResult& r) { return r.outcome.status == status; }));
}

const char* severityName(CheckSeverity severity) { return severity == CheckSeverity::Error ? "error" : "warning"; }

const char* statusName(CheckStatus status) {
  switch (status) {
    case CheckStatus::Passed:
      return "passed";
    case CheckStatus::Failed:
      return "failed";
    case CheckStatus::Skipped:
      // Leaves the switch for the return below, so that the function has an answer on every path.
      break;
  }
  return "skipped";
}

namespace {

// Only adds an "s", for any count but 1: "0 errors", "1 error", "2 errors". It suits words with a
// regular plural.
std::string plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

std::string formatCheckText(const std::vector<CheckResult>& results) {
  std::size_t idWidth = 0;
  for (const CheckResult& result : results) idWidth = std::max(idWidth, std::string(result.rule->id).size());
  // Two spaces between the longest id and the message, so that every message starts in the same
  // column.
  idWidth += 2;
  std::string out;
  // Appends the rows of one status in the order of the results; a null severity takes both
  // severities. It is called once for each group, so a result appears in exactly one of them.
  auto appendRows = [&](CheckStatus status, const CheckSeverity* severity) {
    for (const CheckResult& result : results) {
      if (result.outcome.status != status) continue;
      if (severity != nullptr && result.rule->severity != *severity) continue;
      std::string line = status == CheckStatus::Failed ? "FAILED" : statusName(status);
      // resize() pads a short line but would cut a long one. The columns are wide enough for the
      // longest words: "skipped" takes 7 of 9 places, and "warning" ends at 16 of 18.
      line.resize(9, ' ');
      line += severityName(result.rule->severity);
      line.resize(18, ' ');
      line += result.rule->id;
      line.resize(18 + idWidth, ' ');
      out += line + result.outcome.message + "\n";
    }
  };
  const CheckSeverity error = CheckSeverity::Error;
  const CheckSeverity warning = CheckSeverity::Warning;
  // Errors come first, then warnings, so that what needs action stands at the top and the long
  // list of passed rules follows.
  appendRows(CheckStatus::Failed, &error);
  appendRows(CheckStatus::Failed, &warning);
  appendRows(CheckStatus::Passed, nullptr);
  appendRows(CheckStatus::Skipped, nullptr);
  out += plural(countFailed(results, error), "error") + ", " + plural(countFailed(results, warning), "warning") +
         ", " + std::to_string(countStatus(results, CheckStatus::Passed)) + " passed, " +
         std::to_string(countStatus(results, CheckStatus::Skipped)) + " skipped\n";
  return out;
}

std::string formatRulesText() {
  std::string out;
  for (const CheckRule& rule : kRules) {
    // The blank line goes before each rule but the first, so the text neither starts nor ends with
    // one.
    if (!out.empty()) out += '\n';
    out += std::string(rule.id) + " (" + severityName(rule.severity) + ")\n  " + rule.relation + "\n  source: " +
           rule.source + "\n";
  }
  return out;
}

std::string formatRulesJson() {
  // The ordered form keeps the keys as they are inserted, id first; the library's default object
  // would sort them by name.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const CheckRule& rule : kRules) {
    list.push_back({{"id", rule.id},
                    {"severity", severityName(rule.severity)},
                    {"relation", rule.relation},
                    {"source", rule.source}});
  }
  return list.dump(2) + "\n";
}

std::string formatCheckJson(const std::vector<CheckResult>& results) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const CheckResult& result : results) {
    // Made as an array from the start, so that a result without columns is written as [] and not
    // as null.
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (const BasicDataColumn* column : result.outcome.fields) fields.push_back(column->name);
    list.push_back({{"id", result.rule->id},
                    {"severity", severityName(result.rule->severity)},
                    {"status", statusName(result.outcome.status)},
                    {"fields", fields},
                    {"message", result.outcome.message}});
  }
  // The counts precede the list, so a reader sees the totals first. The results keep the order of
  // the rules here, whereas the text form groups them by status.
  nlohmann::ordered_json out = {{"errors", countFailed(results, CheckSeverity::Error)},
                                {"warnings", countFailed(results, CheckSeverity::Warning)},
                                {"passed", countStatus(results, CheckStatus::Passed)},
                                {"skipped", countStatus(results, CheckStatus::Skipped)},
                                {"results", list}};
  return out.dump(2) + "\n";
}

}  // namespace CorvantSpace::tool
