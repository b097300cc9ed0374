/*
 * Builds one HTML page as a string, appending from top to bottom. formatDataSheet runs the check
 * once and hands the same results to the value table and the check table, so that the verdict, the
 * marked values and the listed rules agree. The derived section works from the record alone. The
 * helpers share no state beyond their arguments, but the class names they write must match the
 * selectors in kStyle. Heading texts, column texts, rule ids and messages are escaped on the way
 * in, while the formulas and the drawing go in as markup.
 */
#include "tools/basicdata/data_sheet.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "string_helper/StringHelper.h"
#include "tools/basicdata/check_rules.h"
#include "tools/basicdata/field_catalogue.h"
#include "tools/basicdata/markup_text.h"
#include "tools/basicdata/ship_sketch.h"
#include "tools/basicdata/value_text.h"

namespace CorvantSpace::tool {
namespace {

// Kept inside the page because nothing may be loaded. The 186mm of main fit the A4 width less the
// side margins: 210 - 2 * 11 = 188. print-color-adjust keeps the backgrounds that mark failed
// values when the page is printed. The raw string ends at the first closing parenthesis followed
// by a double quote, so no style rule may contain that pair.
constexpr const char* kStyle = R"(
@page { size: A4; margin: 10mm 11mm; }
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { margin: 0; font-family: sans-serif; font-size: 7.2pt; line-height: 1.15; color: #111; background: #fff; }
main { width: 186mm; margin: 0 auto; }
header { display: flex; justify-content: space-between; align-items: baseline; border-bottom: 1.5px solid #888;
  padding-bottom: 1.5mm; margin-bottom: 2mm; }
h1 { font-size: 13pt; margin: 0; }
h2 { font-size: 9pt; margin: 2.5mm 0 1mm; }
.meta { text-align: right; color: #333; }
.verdict-ok { color: #1b6e20; font-weight: bold; }
.verdict-bad { color: #b00020; font-weight: bold; }
figure { margin: 0; }
figure svg { width: 100%; height: auto; display: block; }
.values { columns: 2; column-gap: 5mm; }
sub { font-size: 7.2pt; vertical-align: -0.25em; line-height: 0; }
.values table { width: 100%; border-collapse: collapse; break-inside: avoid; margin-bottom: 1.5mm; }
.values th { text-align: left; font-size: 7.5pt; background: #e8e4da; padding: 0.4mm 1mm; }
.values td { padding: 0.2mm 1mm; border-bottom: 0.5px solid #d0d0d0; vertical-align: top; }
.values td.symbol { white-space: nowrap; font-style: italic; width: 11mm; }
.values td.description .name { font-family: monospace; color: #555; }
.values tr.failed td.value { background: #f9d6dc; color: #b00020; font-weight: bold; }
.values .rule { font-family: monospace; color: #b00020; }
.verdict-warn { color: #a05a00; font-weight: bold; }
.values td.value { text-align: right; white-space: nowrap; }
.values td.unit { white-space: nowrap; color: #333; width: 8mm; }
.values tr.empty td.value { color: #999; }
table.derived { border-collapse: collapse; }
table.derived th { text-align: left; background: #e8e4da; padding: 0.4mm 1mm; }
table.derived td { padding: 0.2mm 1mm; border-bottom: 0.5px solid #d0d0d0; }
table.derived td.value { text-align: right; white-space: nowrap; }
table.check { width: 100%; border-collapse: collapse; }
table.check td { padding: 0.2mm 1mm; border-bottom: 0.5px solid #d0d0d0; vertical-align: top; font-size: 7.2pt; }
table.check td.id { font-family: monospace; white-space: nowrap; }
table.check tr.failed.error td.status { color: #b00020; font-weight: bold; }
table.check tr.failed.warning td.status { color: #a05a00; font-weight: bold; }
table.check tr.passed td.status { color: #1b6e20; }
.skipped { font-size: 7.2pt; color: #555; margin-top: 1mm; }
@media print { figure { break-inside: avoid; } }
)";

// The ids of the failed rules that rest on `column`, "" when none.
std::string failedRulesOf(const BasicDataColumn& column, const std::vector<CheckResult>& results) {
  // Columns are matched by address, not by name, so a rule's fields and `column` must point into
  // the same column table. The ids keep the order of the results.
  std::string ids;
  for (const CheckResult& result : results) {
    if (result.outcome.status != CheckStatus::Failed) continue;
    for (const BasicDataColumn* field : result.outcome.fields) {
      if (field != &column) continue;
      if (!ids.empty()) ids += ", ";
      ids += result.rule->id;
      // A rule that lists the column twice still gives its id once.
      break;
    }
  }
  return ids;
}

// Per group a table; per member a row of symbol, description, value and
// unit, so that the printed sheet says what each value is. A value that a
// failed rule rests on is marked with the rule's id.
void appendValues(std::string& out, const BasicDataDAO& record, const std::vector<CheckResult>& results) {
  out += "<section class=\"values\">\n";
  for (std::size_t g = 0; g < kBasicDataGroupCount; ++g) {
    // The cast needs the group enumerators to run from 0 to kBasicDataGroupCount - 1 without gaps.
    const auto group = static_cast<BasicDataGroup>(g);
    out += "<table>\n<tr><th colspan=\"4\">";
    out += escapeMarkup(basicDataGroupName(group));
    out += "</th></tr>\n";
    for (const BasicDataColumn* column : columnsOfGroup(group)) {
      const std::string failed = failedRulesOf(*column, results);
      std::string rowClass = isEntered(record, *column) ? "" : "empty";
      // A member can be both not entered and named by a failed rule; its row then gets the two
      // classes "empty failed".
      if (!failed.empty()) rowClass += rowClass.empty() ? "failed" : " failed";
      out += rowClass.empty() ? "<tr>" : "<tr class=\"" + rowClass + "\">";
      out += "<td class=\"symbol\">" + symbolMarkup(*column, "<sub>", "</sub>") + "</td>";
      out += "<td class=\"description\">" + escapeMarkup(column->description) + " <span class=\"name\">" +
             escapeMarkup(column->name) + "</span>";
      if (!failed.empty()) out += " <span class=\"rule\">" + escapeMarkup(failed) + "</span>";
      out += "</td><td class=\"value\">" + escapeMarkup(memberText(record, *column)) + "</td>";
      out += "<td class=\"unit\">" + escapeMarkup(column->unit) + "</td></tr>\n";
    }
    out += "</table>\n";
  }
  out += "</section>\n";
}

// A derived number with `decimals` decimals.
std::string fixed(double value, int decimals) {
  // snprintf cuts a text of more than 63 characters and still ends it with a NUL, so a huge value
  // is shortened instead of overrunning the buffer.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// The quantities a reviewer works out from the entered ones, each with its
// formula; "-" where a value it needs is not entered.
void appendDerived(std::string& out, const BasicDataDAO& r) {
  // `value` is worked out when the row is built, before `known` is looked at. An unknown row may
  // therefore hold an empty or meaningless text, which the output loop replaces.
  struct Row {
    const char* quantity;  // markup
    const char* formula;   // markup
    bool known;
    std::string value;
  };
  // The conditions below ask for > 0, so a negative number counts as unknown here, although
  // isEntered takes it as entered.
  const double lpp = r.CLPP_1, lwl = r.CLWL_1, b = r.CMouldedBreadth_1, d = r.CMouldedDepth_1,
               t = r.CDesignDraught_1, cb = r.CBlockCoefficient_1, v = r.CDesignSpeed_1,
               displacement = r.CDesignDraughtDisplace_1, deadweight = r.CDesignDraughtDeadweight_1,
               lightship = r.CLightShipWeight_1;
  // Used for the Froude number only; the other ratios stay with L_pp.
  const double length = lwl > 0 ? lwl : lpp;
  // With C_B 0.8, L_pp 100, B 20, T 10 and a density of 1.025 this is 16400 t. A factor that is
  // not entered makes the product 0, and the row's `known` then hides it.
  const double fromForm = kSeaWaterDensity * cb * lpp * b * t;
  const double sum = deadweight + lightship;
  // Compares a computed weight with the entered displacement: 51250 against 50000 reads "51250 t
  // (+2.5% of &Delta;)". The plus is added by hand, since %f writes a minus but no plus. Without a
  // displacement the percentage is left out, which also avoids a division by zero.
  auto against = [&](double computed) {
    std::string text = fixed(computed, 0) + " t";
    if (displacement > 0) text += " (" + std::string(computed >= displacement ? "+" : "") +
                                  fixed(100.0 * (computed - displacement) / displacement, 1) + "% of &Delta;)";
    return text;
  };
  // The ratio rows repeat their condition in front of the division because the initializers are
  // evaluated whether or not the row is known. The formula texts spell out the density and g as
  // literals, so a change to kSeaWaterDensity or kGravity must be made there too. For F_n, 15
  // knots on 185 m is about 7.717 / 42.59, shown as 0.181.
  const std::vector<Row> rows = {
      {"L<sub>pp</sub>/B", "L<sub>pp</sub> / B", lpp > 0 && b > 0, lpp > 0 && b > 0 ? fixed(lpp / b, 2) : ""},
      {"B/T", "B / T", b > 0 && t > 0, b > 0 && t > 0 ? fixed(b / t, 2) : ""},
      {"L<sub>pp</sub>/D", "L<sub>pp</sub> / D", lpp > 0 && d > 0, lpp > 0 && d > 0 ? fixed(lpp / d, 2) : ""},
      {"F<sub>n</sub>", "V / &radic;(g L<sub>WL</sub>), V in m/s, g = 9.80665 m/s&sup2; (L<sub>pp</sub> without L<sub>WL</sub>)",
       v > 0 && length > 0, v > 0 && length > 0 ? fixed(v * kMetresPerSecondPerKnot / std::sqrt(kGravity * length), 3) : ""},
      {"&Delta; from the form", "1.025 t/m&sup3; &middot; C<sub>B</sub> &middot; L<sub>pp</sub> &middot; B &middot; T",
       cb > 0 && lpp > 0 && b > 0 && t > 0, against(fromForm)},
      {"DWT + LWT", "deadweight + lightship at the design draught", deadweight > 0 && lightship > 0, against(sum)},
  };
  out += "<table class=\"derived\">\n<tr><th>Derived</th><th>Formula</th><th>Value</th></tr>\n";
  for (const Row& row : rows) {
    // Quantity and formula are markup already; escaping them would print their tags and entities
    // as text.
    out += std::string("<tr><td>") + row.quantity + "</td><td>" + row.formula + "</td><td class=\"value\">" +
           (row.known ? row.value : std::string("&ndash; (not entered)")) + "</td></tr>\n";
  }
  out += "</table>\n";
}

// Goes through the results once per pair of status and severity instead of sorting them, so rows
// of the same kind keep the order of the rules' results.
void appendCheck(std::string& out, const std::vector<CheckResult>& results) {
  out += "<table class=\"check\">\n";
  auto rows = [&](CheckStatus status, CheckSeverity severity) {
    for (const CheckResult& result : results) {
      if (result.outcome.status != status || result.rule->severity != severity) continue;
      // The status and severity names double as CSS classes, as in tr.failed.error, so a changed
      // name needs the same change in kStyle.
      out += "<tr class=\"" + std::string(statusName(status)) + " " + severityName(severity) + "\">";
      out += "<td class=\"status\">" + std::string(statusName(status)) + "</td>";
      out += "<td>" + std::string(severityName(severity)) + "</td>";
      out += "<td class=\"id\">" + escapeMarkup(result.rule->id) + "</td>";
      out += "<td>" + escapeMarkup(result.outcome.message) + "</td></tr>\n";
    }
  };
  // Failed errors come first, then failed warnings, then the passed rules in the same order of
  // severity.
  for (CheckStatus status : {CheckStatus::Failed, CheckStatus::Passed}) {
    rows(status, CheckSeverity::Error);
    rows(status, CheckSeverity::Warning);
  }
  out += "</table>\n";
  // Skipped rules get no row; their ids are joined into one sentence, which is left out when no
  // rule was skipped.
  std::string skipped;
  for (const CheckResult& result : results) {
    if (result.outcome.status != CheckStatus::Skipped) continue;
    if (!skipped.empty()) skipped += ", ";
    skipped += result.rule->id;
  }
  if (!skipped.empty()) {
    out += "<p class=\"skipped\">Skipped, their values not entered: " + escapeMarkup(skipped) + ".</p>\n";
  }
}

}  // namespace

// The results and counts are worked out before any output, since the verdict in the page header
// needs them ahead of the sections that show the details.
std::string formatDataSheet(const BasicDataDAO& record, const DataSheetHeading& heading) {
  const std::vector<CheckResult> results = checkRecord(record);
  const std::size_t errors = countFailed(results, CheckSeverity::Error);
  const std::size_t warnings = countFailed(results, CheckSeverity::Warning);
  // Uses the same isEntered test that gives a value row its "empty" class, so this count and the
  // greyed rows follow one rule.
  std::size_t entered = 0;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    if (isEntered(record, basicDataColumns()[i])) ++entered;
  }

  std::string out;
  // Reserving up front saves repeated regrowth while appending; a longer page still grows the
  // string.
  out.reserve(64 * 1024);
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // default-src 'none' would block the page's own style element too, hence the exception for
  // inline styles.
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n";
  out += "<title>Basic data sheet: " + escapeMarkup(heading.project) + "</title>\n";
  out += "<style>";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<main>\n<header>\n<div><h1>Basic data sheet: " + escapeMarkup(heading.project) +
         "</h1>\n";
  out += "<div>" + std::to_string(entered) + " of " + std::to_string(kBasicDataColumnCount) +
         " values entered; 0 means not entered</div></div>\n";
  out += "<div class=\"meta\"><div>Date " + escapeMarkup(heading.date) + "</div><div>Database " +
         escapeMarkup(heading.database) + "</div><div>Record id " + StringHelper::int2String(record.id) +
         "</div>";
  const std::size_t passed = countStatus(results, CheckStatus::Passed);
  const std::size_t skipped = countStatus(results, CheckStatus::Skipped);
  // One error outweighs any number of warnings; skipped rules do not change the colour of the
  // verdict.
  out += errors > 0 ? "<div class=\"verdict-bad\">" : warnings > 0 ? "<div class=\"verdict-warn\">" : "<div class=\"verdict-ok\">";
  out += "Check: " + std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
         (warnings == 1 ? " warning, " : " warnings, ") + std::to_string(passed) + " passed, " +
         std::to_string(skipped) + " skipped</div></div>\n</header>\n";

  out += "<figure>\n";
  // The SVG is markup and goes in unescaped, so drawShip has to escape the texts it puts into it.
  out += drawShip(record, false).svg;
  out += "</figure>\n";
  out += "<h2>Values</h2>\n";
  appendValues(out, record, results);
  out += "<h2>Derived</h2>\n";
  appendDerived(out, record);
  out += "<h2>Check</h2>\n";
  appendCheck(out, results);
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace CorvantSpace::tool
