#include "tools/basicdata/ship_sketch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "tools/basicdata/field_catalogue.h"
#include "tools/basicdata/check_rules.h"
#include "tools/basicdata/markup_text.h"

namespace CorvantSpace::tool {
namespace {

using Dao = BasicDataDAO;

constexpr double kWidth = 1000;         // the drawing's width in SVG units
constexpr double kProfileLeft = 110;    // room for the D arrow and BL
constexpr double kProfileWidth = 570;   // the hull's length at most
constexpr double kProfileMaxHeight = 240;
constexpr double kLabelColumn = 700;    // waterline labels
constexpr double kLabelSpacing = 20;    // more than a label's height
// Lettering: the drawing is printed 186 mm wide, 0.186 mm a unit, so 16
// units are 3 mm, and a subscript (85%) 2.5 mm, the least a printed sheet
// should have.
constexpr double kTextSize = 16;
constexpr double kTitleSize = 18;
constexpr double kSectionLeft = 130;
constexpr double kSectionMaxWidth = 220;
constexpr double kSectionMaxHeight = 140;

// A coordinate for the SVG text: two decimals at most, no trailing zeros.
// Coordinates stay within a million units either way (a wild value draws
// off the picture rather than making an unreadable number).
std::string n(double value) {
  if (!std::isfinite(value)) value = 0;
  value = std::max(-1e6, std::min(1e6, value));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

// The stored value's text and unit: "11.5 m".
std::string shown(const Dao& record, double Dao::*member) {
  return valueWithUnit(record, *basicDataColumnOf(member));
}
const char* nameOf(double Dao::*member) { return basicDataColumnOf(member)->name; }

class Svg {
 public:
  void line(double x1, double y1, double x2, double y2, const char* colour, double width,
            const char* extra = "") {
    m_body += "<line x1=\"" + n(x1) + "\" y1=\"" + n(y1) + "\" x2=\"" + n(x2) + "\" y2=\"" + n(y2) +
              "\" stroke=\"" + colour + "\" stroke-width=\"" + n(width) + "\"" + extra + "/>\n";
  }
  void text(double x, double y, const std::string& content, const char* anchor, const char* colour,
            double size = kTextSize) {
    markup(x, y, escapeMarkup(content), anchor, colour, size);
  }
  // `content` is markup already (a symbol's subscript in a tspan).
  void markup(double x, double y, const std::string& content, const char* anchor, const char* colour,
              double size = kTextSize) {
    // Fill only: a stroked halo would be printed as a second copy of the
    // text, and a PDF's text would read each label twice.
    m_body += "<text x=\"" + n(x) + "\" y=\"" + n(y) + "\" font-size=\"" + n(size) + "\" text-anchor=\"" + anchor +
              "\" fill=\"" + colour + "\">" + content + "</text>\n";
  }
  void raw(const std::string& element) { m_body += element; }

  // A dimension line with an arrowhead at each end.
  void arrow(double x1, double y1, double x2, double y2) {
    line(x1, y1, x2, y2, kSketchDimensionColour, 0.8);
    head(x1, y1, x2, y2);
    head(x2, y2, x1, y1);
  }

  // A bar `metres` long at `scale` px/m, labelled.
  void scaleBar(double x, double y, double scale) {
    static const double kSteps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500};
    double step = kSteps[0];
    for (double candidate : kSteps) {
      step = candidate;
      if (candidate * scale >= 50) break;
    }
    const double length = step * scale;
    m_body += "<rect x=\"" + n(x) + "\" y=\"" + n(y - 3) + "\" width=\"" + n(length / 2) +
              "\" height=\"3\" fill=\"" + kSketchDimensionColour + "\"/>\n";
    m_body += "<rect x=\"" + n(x + length / 2) + "\" y=\"" + n(y - 3) + "\" width=\"" + n(length / 2) +
              "\" height=\"3\" fill=\"none\" stroke=\"" + kSketchDimensionColour + "\" stroke-width=\"0.6\"/>\n";
    text(x, y + 16, "0", "middle", kSketchDimensionColour);
    text(x + length, y + 16, n(step) + " m", "middle", kSketchDimensionColour);
  }

  const std::string& body() const { return m_body; }

 private:
  void head(double x, double y, double fromX, double fromY) {
    const double dx = fromX - x;
    const double dy = fromY - y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0) return;
    const double ux = dx / length;
    const double uy = dy / length;
    const double size = 5;
    const double px = x + ux * size;
    const double py = y + uy * size;
    m_body += "<polygon points=\"" + n(x) + "," + n(y) + " " + n(px - uy * 2) + "," + n(py + ux * 2) + " " +
              n(px + uy * 2) + "," + n(py - ux * 2) + "\" fill=\"" + kSketchDimensionColour + "\"/>\n";
  }

  std::string m_body;
};

// Where a draught is drawn: across the whole profile, or as a mark at one
// end.
enum class Place { Level, AtAP, AtFP };

Place placeOf(const BasicDataColumn& column) {
  if (&column == basicDataColumnOf(&Dao::CMinimumDraughtAP_49)) return Place::AtAP;
  if (&column == basicDataColumnOf(&Dao::CMinimumDraughtFP_49) ||
      &column == basicDataColumnOf(&Dao::CFPMinDraught_1) ||
      &column == basicDataColumnOf(&Dao::CFPSlamDraughtEmpty_1) ||
      &column == basicDataColumnOf(&Dao::CFPSlamDraughtFull_1)) {
    return Place::AtFP;
  }
  return Place::Level;
}

struct Label {
  double lineY;   // the height of the line it names, in px
  double startX;  // where its leader starts
  std::string markup;
  const char* colour;
  std::vector<std::string> notes;  // lines under it: the rules that refuse it
};

// A symbol as SVG markup: its subscript in a smaller, lowered tspan.
std::string symbolSvg(const BasicDataColumn& column) {
  return symbolMarkup(column, "<tspan baseline-shift=\"sub\" font-size=\"85%\">", "</tspan>");
}

// The ids of the failed error rules that name `column`, "" when none.
std::string failedErrorRules(const std::vector<CheckResult>& results, const BasicDataColumn& column) {
  std::string ids;
  for (const CheckResult& result : results) {
    if (result.outcome.status != CheckStatus::Failed || result.rule->severity != CheckSeverity::Error) continue;
    if (std::find(result.outcome.fields.begin(), result.outcome.fields.end(), &column) == result.outcome.fields.end()) {
      continue;
    }
    if (!ids.empty()) ids += ", ";
    ids += result.rule->id;
  }
  return ids;
}

}  // namespace

Sketch drawShip(const BasicDataDAO& record, bool standalone) {
  Sketch sketch;
  const std::vector<CheckResult> results = checkRecord(record);
  Svg svg;
  // Only a finite positive value can be drawn; anything else counts as 0
  // here (and `check` says what is wrong with it).
  auto drawable = [](double value) { return std::isfinite(value) && value > 0 ? value : 0.0; };
  const double lpp = drawable(record.CLPP_1);
  const double loa = drawable(record.CLengthOverall_1);
  const double lwl = drawable(record.CLWL_1);
  const double depth = drawable(record.CMouldedDepth_1);
  const double breadth = drawable(record.CMouldedBreadth_1);
  const double draught = drawable(record.CDesignDraught_1);
  auto notEntered = [&sketch, &record](double Dao::*member) {
    sketch.notDrawn.push_back(std::string(nameOf(member)) +
                              (record.*member == 0 ? " (not entered)" : " (" + shown(record, member) + " cannot be drawn)"));
  };

  double bottom = 20;  // the lowest point drawn so far, in px

  // ---- Profile -------------------------------------------------------------
  const double anyLength = loa > 0 ? loa : lwl > 0 ? lwl : lpp;
  const bool profile = depth > 0 && anyLength > 0;
  if (!profile) {
    sketch.notDrawn.push_back(
        "profile (needs CMouldedDepth_1 and one of CLengthOverall_1, CLWL_1, CLPP_1)");
  }
  std::vector<Label> labels;
  if (profile) {
    // Lengths along the ship from the AP, forward positive.
    double aftEnd = 0;
    double foreEnd = anyLength;
    if (lpp > 0) {
      foreEnd = lpp;
      if (loa > lpp) {
        aftEnd = -0.4 * (loa - lpp);
        foreEnd = lpp + 0.6 * (loa - lpp);
      } else if (lwl > lpp) {
        aftEnd = -(lwl - lpp);
      }
    }
    const double length = foreEnd - aftEnd;
    const double scale = std::min(kProfileWidth / length, kProfileMaxHeight / depth);
    const double deckY = 62;
    const double baseY = deckY + depth * scale;
    auto px = [&](double x) { return kProfileLeft + (x - aftEnd) * scale; };
    auto py = [&](double y) { return baseY - y * scale; };
    const double left = px(aftEnd);
    const double right = px(foreEnd);

    svg.text(left, 16, "Profile", "start", "#000000", kTitleSize);

    // The hull: flat deck, raked stem with a rounded forefoot, flat bottom,
    // a cut-up stern and a transom.
    const double l = length;
    std::string path = "M" + n(px(aftEnd)) + " " + n(py(depth)) + " L" + n(px(foreEnd)) + " " + n(py(depth)) +
                       " Q" + n(px(foreEnd)) + " " + n(py(0.4 * depth)) + " " + n(px(foreEnd - 0.03 * l)) + " " +
                       n(py(0.12 * depth)) + " Q" + n(px(foreEnd - 0.05 * l)) + " " + n(py(0)) + " " +
                       n(px(foreEnd - 0.08 * l)) + " " + n(py(0)) + " L" + n(px(aftEnd + 0.07 * l)) + " " + n(py(0)) +
                       " Q" + n(px(aftEnd + 0.02 * l)) + " " + n(py(0.05 * depth)) + " " + n(px(aftEnd + 0.01 * l)) +
                       " " + n(py(0.55 * depth)) + " L" + n(px(aftEnd)) + " " + n(py(0.62 * depth)) + " Z";
    svg.raw("<path d=\"" + path + "\" fill=\"#f3efe6\" stroke=\"" + kSketchHullColour +
            "\" stroke-width=\"1.5\" stroke-linejoin=\"round\"/>\n");
    // Deck and bottom again as crisp straight lines.
    svg.line(left, py(depth), right, py(depth), kSketchHullColour, 1.5, " shape-rendering=\"crispEdges\"");

    // Baseline.
    svg.line(left - 14, baseY, right + 14, baseY, kSketchHullColour, 1, " shape-rendering=\"crispEdges\"");
    svg.text(left - 16, baseY + 5, "BL", "end", "#000000");

    // AP, FP and L_pp.
    if (lpp > 0) {
      for (const auto& [x, name] : {std::pair<double, const char*>{0.0, "AP"}, {lpp, "FP"}}) {
        svg.line(px(x), py(depth) - 8, px(x), baseY + 30, kSketchHullColour, 0.8, " stroke-dasharray=\"6 2 1 2\"");
        svg.text(px(x) + 3, baseY + 15, name, "start", "#000000");
      }
      svg.arrow(px(0), baseY + 24, px(lpp), baseY + 24);
      svg.markup((px(0) + px(lpp)) / 2, baseY + 40,
                 symbolSvg(*basicDataColumnOf(&Dao::CLPP_1)) + " " + escapeMarkup(shown(record, &Dao::CLPP_1)),
                 "middle", kSketchDimensionColour);
    } else {
      sketch.notDrawn.push_back("AP, FP and the Lpp arrow (needs CLPP_1)");
    }

    // L_OA above the deck.
    if (loa > 0) {
      const double y = py(depth) - 22;
      svg.line(left, py(depth) - 2, left, y - 4, kSketchDimensionColour, 0.5);
      svg.line(right, py(depth) - 2, right, y - 4, kSketchDimensionColour, 0.5);
      svg.arrow(left, y, right, y);
      svg.markup((left + right) / 2, y - 5,
                 symbolSvg(*basicDataColumnOf(&Dao::CLengthOverall_1)) + " " +
                     escapeMarkup(shown(record, &Dao::CLengthOverall_1)),
                 "middle", kSketchDimensionColour);
    } else {
      notEntered(&Dao::CLengthOverall_1);
    }

    // D aft of the hull.
    const double dX = left - 30;
    svg.arrow(dX, baseY, dX, py(depth));
    svg.text(dX - 4, (baseY + py(depth)) / 2 + 5, "D " + shown(record, &Dao::CMouldedDepth_1), "end",
             kSketchDimensionColour);

    // A waterline for each entered draught.
    for (const BasicDataColumn* column : columnsOfGroup(BasicDataGroup::Draughts)) {
      const double value = record.*(column->realMember);
      if (value == 0) {
        sketch.notDrawn.push_back(std::string(column->name) + " (not entered)");
        continue;
      }
      if (drawable(value) == 0) {
        sketch.notDrawn.push_back(std::string(column->name) + " (" + valueWithUnit(record, *column) +
                                  " cannot be drawn)");
        continue;
      }
      const Place place = placeOf(*column);
      if (place != Place::Level && lpp <= 0) {
        sketch.notDrawn.push_back(std::string(column->name) + " (needs CLPP_1 to place it)");
        continue;
      }
      const double y = py(value);
      // A waterline that a rule of severity error refuses: in the error
      // colour, with a marker at its aft end and the rules' ids.
      const std::string refused = failedErrorRules(results, *column);
      const char* colour = refused.empty() ? kSketchWaterlineColour : kSketchErrorColour;
      double startX = left - 8;
      double endX = right + 8;
      if (place == Place::Level) {
        const bool damaged = column == basicDataColumnOf(&Dao::CDeepestEquilibriumWaterline_49);
        svg.line(startX, y, endX, y, colour, 1.5,
                 damaged ? " stroke-dasharray=\"8 4\"" : " shape-rendering=\"crispEdges\"");
      } else {
        const double x = px(place == Place::AtAP ? 0.0 : lpp);
        const double half = std::max(6.0, 0.04 * length * scale);
        startX = x - half;
        svg.line(x - half, y, x + half, y, colour, 1.5, " shape-rendering=\"crispEdges\"");
        endX = x + half;
      }
      const std::string label = symbolSvg(*column) + " " + escapeMarkup(valueWithUnit(record, *column));
      std::vector<std::string> notes;
      if (!refused.empty()) {
        svg.raw("<circle cx=\"" + n(startX) + "\" cy=\"" + n(y) + "\" r=\"4\" fill=\"" + kSketchErrorColour +
                "\" class=\"error-marker\"/>\n");
        for (std::size_t at = 0; at < refused.size();) {
          const std::size_t end = std::min(refused.find(", ", at), refused.size());
          notes.push_back("\xE2\x9C\x97 " + refused.substr(at, end - at));  // a ballot X, then the rule
          at = end + 2;
        }
      }
      labels.push_back({y, endX, label, colour, notes});
    }
    // Labels in a column to the right, top down, never closer than one line.
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.lineY < b.lineY; });
    double previous = -1e9;
    for (const Label& label : labels) {
      const double y = std::max(label.lineY, previous + kLabelSpacing);
      previous = y;
      svg.line(label.startX, label.lineY, kLabelColumn - 4, y, label.colour, 0.5);
      svg.markup(kLabelColumn, y + 5, label.markup, "start", label.colour);
      for (const std::string& note : label.notes) {
        previous += kLabelSpacing;
        svg.text(kLabelColumn + 8, previous + 5, note, "start", label.colour);
      }
      bottom = std::max(bottom, previous + 10);
    }
    svg.scaleBar(left, baseY + 58, scale);
    bottom = std::max(bottom, baseY + 78);
  } else {
    for (const BasicDataColumn* column : columnsOfGroup(BasicDataGroup::Draughts)) {
      if (record.*(column->realMember) == 0) {
        sketch.notDrawn.push_back(std::string(column->name) + " (not entered)");
      } else {
        sketch.notDrawn.push_back(std::string(column->name) + " (no profile to draw it on)");
      }
    }
  }

  // ---- Midship section -------------------------------------------------------
  const double sectionTop = bottom + 24;
  double listTop = sectionTop;
  if (breadth > 0 && depth > 0) {
    const double scale = std::min(kSectionMaxWidth / breadth, kSectionMaxHeight / depth);
    const double deckY = sectionTop + 42;
    const double baseY = deckY + depth * scale;
    const double left = kSectionLeft;
    const double right = left + breadth * scale;
    const double centre = (left + right) / 2;
    const double radius = 0.1 * std::min(breadth, depth) * scale;
    svg.text(left, sectionTop, "Midship section", "start", "#000000", kTitleSize);
    const std::string path = "M" + n(left) + " " + n(deckY) + " L" + n(left) + " " + n(baseY - radius) + " Q" +
                             n(left) + " " + n(baseY) + " " + n(left + radius) + " " + n(baseY) + " L" +
                             n(right - radius) + " " + n(baseY) + " Q" + n(right) + " " + n(baseY) + " " + n(right) +
                             " " + n(baseY - radius) + " L" + n(right) + " " + n(deckY) + " Z";
    svg.raw("<path d=\"" + path + "\" fill=\"#f3efe6\" stroke=\"" + kSketchHullColour +
            "\" stroke-width=\"1.5\" shape-rendering=\"crispEdges\"/>\n");
    svg.line(centre, deckY - 10, centre, baseY + 10, kSketchHullColour, 0.6, " stroke-dasharray=\"8 2 2 2\"");
    svg.text(centre + 3, baseY + 16, "CL", "start", "#000000");
    svg.line(left - 12, baseY, right + 12, baseY, kSketchHullColour, 1, " shape-rendering=\"crispEdges\"");
    // B above the deck, D on the right.
    svg.arrow(left, deckY - 12, right, deckY - 12);
    svg.text(centre, deckY - 17, "B " + shown(record, &Dao::CMouldedBreadth_1), "middle", kSketchDimensionColour);
    svg.arrow(right + 22, baseY, right + 22, deckY);
    svg.text(right + 26, (baseY + deckY) / 2 + 5, "D " + shown(record, &Dao::CMouldedDepth_1), "start",
             kSketchDimensionColour);
    if (draught > 0) {
      const double y = baseY - draught * scale;
      svg.line(left - 8, y, right + 8, y, kSketchWaterlineColour, 1.5, " shape-rendering=\"crispEdges\"");
      svg.arrow(left - 22, baseY, left - 22, y);
      svg.text(left - 26, (baseY + y) / 2 + 5, "T " + shown(record, &Dao::CDesignDraught_1), "end",
               kSketchWaterlineColour);
    } else {
      sketch.notDrawn.push_back("design waterline of the section (needs CDesignDraught_1)");
    }
    svg.scaleBar(left, baseY + 32, scale);
    bottom = baseY + 52;
    listTop = sectionTop;
  } else {
    sketch.notDrawn.push_back("midship section (needs CMouldedBreadth_1 and CMouldedDepth_1)");
    if (breadth == 0) notEntered(&Dao::CMouldedBreadth_1);
  }
  if (depth == 0) notEntered(&Dao::CMouldedDepth_1);

  // ---- What is not drawn: one line (two when it is long), the values not
  // entered by their symbols first.
  std::string notEnteredSymbols;
  std::string others;
  constexpr std::string_view kNotEntered = " (not entered)";
  for (const std::string& item : sketch.notDrawn) {
    std::string& list = item.size() > kNotEntered.size() &&
                                item.compare(item.size() - kNotEntered.size(), kNotEntered.size(), kNotEntered) == 0
                            ? notEnteredSymbols
                            : others;
    std::string entry = item;
    if (&list == &notEnteredSymbols) {
      const std::string name = item.substr(0, item.size() - kNotEntered.size());
      const BasicDataColumn* column = findBasicDataColumn(name.c_str());
      entry = column != nullptr && *symbolOf(*column) ? symbolOf(*column) : name;
    }
    if (!list.empty()) list += list.data() == others.data() ? "; " : ", ";
    list += entry;
  }
  // Items parted by "; ", wrapped where a line would pass what fits across
  // the drawing.
  constexpr std::size_t kLineCharacters = 92;
  std::vector<std::string> lines;
  if (sketch.notDrawn.empty()) {
    lines.push_back("Everything the drawing shows is entered.");
  } else {
    // Pieces and what joins each to the one before: the symbols by ", ",
    // the other items by "; ".
    std::vector<std::pair<std::string, std::string>> pieces;
    for (std::size_t at = 0; at < notEnteredSymbols.size();) {
      const std::size_t end = std::min(notEnteredSymbols.find(", ", at), notEnteredSymbols.size());
      pieces.emplace_back(", ", notEnteredSymbols.substr(at, end - at));
      at = end + 2;
    }
    if (!pieces.empty()) pieces.back().second += " (not entered)";
    for (std::size_t at = 0; at < others.size();) {
      const std::size_t end = std::min(others.find("; ", at), others.size());
      pieces.emplace_back("; ", others.substr(at, end - at));
      at = end + 2;
    }
    std::string line = "Not drawn:";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const std::string joint = i == 0 ? " " : pieces[i].first;
      if (i > 0 && line.size() + joint.size() + pieces[i].second.size() > kLineCharacters) {
        lines.push_back(line + joint.substr(0, 1));
        line = pieces[i].second;
      } else {
        line += joint + pieces[i].second;
      }
    }
    lines.push_back(line);
  }
  double y = std::max(bottom, listTop) + 22;
  for (const std::string& line : lines) {
    svg.text(20, y, line, "start", "#444444");
    y += 18;
  }
  bottom = y;
  svg.text(kWidth - 10, bottom, "Hull lines schematic; lengths, heights and marks to scale.", "end",
           kSketchDimensionColour);
  bottom += 10;

  std::string out;
  if (standalone) out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg";
  if (standalone) out += " xmlns=\"http://www.w3.org/2000/svg\"";
  out += " width=\"" + n(kWidth) + "\" height=\"" + n(std::ceil(bottom)) + "\" viewBox=\"0 0 " + n(kWidth) + " " +
         n(std::ceil(bottom)) + "\" font-family=\"sans-serif\" class=\"ship-sketch\">\n";
  out += "<title>Ship sketch from the basic data</title>\n";
  out += "<rect x=\"0\" y=\"0\" width=\"" + n(kWidth) + "\" height=\"" + n(std::ceil(bottom)) +
         "\" fill=\"#ffffff\"/>\n";
  out += svg.body();
  out += "</svg>\n";
  sketch.svg = std::move(out);
  return sketch;
}

}  // namespace CorvantSpace::tool
