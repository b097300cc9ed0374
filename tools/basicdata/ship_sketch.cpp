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
  // This has to come before the clamp: a NaN compares false with everything, so the clamp would
  // turn it into 1000000.
  if (!std::isfinite(value)) value = 0;
  value = std::max(-1e6, std::min(1e6, value));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  // The two decimals guarantee a point at which the stripping of zeros stops, so 100 goes from
  // "100.00" through "100." to "100" and keeps its own zeros. A tiny negative such as -0.001 ends
  // as "-0", which becomes "0".
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

// The stored value's text and unit: "11.5 m".
std::string shown(const Dao& record, double Dao::*member) {
  // The lookup result is dereferenced unchecked, so the member must be one in the column table.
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
    // The first point is the tip and the second the end it points away from, hence the swapped
    // second call.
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
  // Draws a triangle with its tip at (x, y). Its base lies 5 px back along the unit vector (ux,
  // uy) towards the other end, with corners 2 px to either side along the perpendicular (-uy, ux).
  void head(double x, double y, double fromX, double fromY) {
    const double dx = fromX - x;
    const double dy = fromY - y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Both ends coincide, so there is no direction, and the divisions below would be by zero.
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

// Compares addresses, so it relies on columnsOfGroup and basicDataColumnOf handing out pointers
// into the same column table. A draught not named here is drawn across the whole profile.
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

// Only a finite positive value can be drawn; anything else counts as 0
// here (and `check` says what is wrong with it).
double drawable(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }

// The profile's scale and where it sits: lengths along the ship from the AP,
// forward positive, heights from the baseline.
struct ProfileFrame {
  double aftEnd;
  double foreEnd;
  double length;
  double scale;   // px/m
  double baseY;   // the baseline, in px
  double left;    // px(aftEnd)
  double right;   // px(foreEnd)
  double px(double x) const { return kProfileLeft + (x - aftEnd) * scale; }
  double py(double y) const { return baseY - y * scale; }
};

// One drawing of one record, built up part by part: the profile, the
// midship section, the list of what is not drawn, then the SVG around it.
class ShipDrawing {
 public:
  explicit ShipDrawing(const BasicDataDAO& record)
      : m_record(record),
        m_results(checkRecord(record)),
        m_lpp(drawable(record.CLPP_1)),
        m_loa(drawable(record.CLengthOverall_1)),
        m_lwl(drawable(record.CLWL_1)),
        m_depth(drawable(record.CMouldedDepth_1)),
        m_breadth(drawable(record.CMouldedBreadth_1)),
        m_draught(drawable(record.CDesignDraught_1)) {}

  Sketch draw(bool standalone) {
    drawProfile();
    const double sectionTop = m_bottom + 24;
    drawSection(sectionTop);
    if (m_depth == 0) notEntered(&Dao::CMouldedDepth_1);
    listNotDrawn(std::max(m_bottom, sectionTop) + 22);
    m_sketch.svg = document(standalone);
    return std::move(m_sketch);
  }

 private:
  void notEntered(double Dao::*member) {
    m_sketch.notDrawn.push_back(std::string(nameOf(member)) + (m_record.*member == 0
                                                                   ? " (not entered)"
                                                                   : " (" + shown(m_record, member) + " cannot be drawn)"));
  }

  void drawProfile() {
    const double anyLength = m_loa > 0 ? m_loa : m_lwl > 0 ? m_lwl : m_lpp;
    if (m_depth <= 0 || anyLength <= 0) {
      m_sketch.notDrawn.push_back("profile (needs CMouldedDepth_1 and one of CLengthOverall_1, CLWL_1, CLPP_1)");
      for (const BasicDataColumn* column : columnsOfGroup(BasicDataGroup::Draughts)) {
        if (m_record.*(column->realMember) == 0) {
          m_sketch.notDrawn.push_back(std::string(column->name) + " (not entered)");
        } else {
          m_sketch.notDrawn.push_back(std::string(column->name) + " (no profile to draw it on)");
        }
      }
      return;
    }
    const ProfileFrame frame = profileFrame(anyLength);
    m_svg.text(frame.left, 16, "Profile", "start", "#000000", kTitleSize);
    drawHull(frame);
    drawLengths(frame);
    // D aft of the hull.
    const double dX = frame.left - 30;
    m_svg.arrow(dX, frame.baseY, dX, frame.py(m_depth));
    m_svg.text(dX - 4, (frame.baseY + frame.py(m_depth)) / 2 + 5, "D " + shown(m_record, &Dao::CMouldedDepth_1),
               "end", kSketchDimensionColour);
    placeLabels(drawWaterlines(frame));
    m_svg.scaleBar(frame.left, frame.baseY + 58, frame.scale);
    m_bottom = std::max(m_bottom, frame.baseY + 78);
  }

  ProfileFrame profileFrame(double anyLength) const {
    ProfileFrame frame{};
    frame.aftEnd = 0;
    frame.foreEnd = anyLength;
    if (m_lpp > 0) {
      frame.foreEnd = m_lpp;
      if (m_loa > m_lpp) {
        frame.aftEnd = -0.4 * (m_loa - m_lpp);
        frame.foreEnd = m_lpp + 0.6 * (m_loa - m_lpp);
      } else if (m_lwl > m_lpp) {
        frame.aftEnd = -(m_lwl - m_lpp);
      }
    }
    frame.length = frame.foreEnd - frame.aftEnd;
    frame.scale = std::min(kProfileWidth / frame.length, kProfileMaxHeight / m_depth);
    const double deckY = 62;
    frame.baseY = deckY + m_depth * frame.scale;
    frame.left = frame.px(frame.aftEnd);
    frame.right = frame.px(frame.foreEnd);
    return frame;
  }

  // The hull: flat deck, raked stem with a rounded forefoot, flat bottom, a
  // cut-up stern and a transom; then the baseline.
  void drawHull(const ProfileFrame& f) {
    const double depth = m_depth;
    const double l = f.length;
    std::string path = "M" + n(f.px(f.aftEnd)) + " " + n(f.py(depth)) + " L" + n(f.px(f.foreEnd)) + " " +
                       n(f.py(depth)) + " Q" + n(f.px(f.foreEnd)) + " " + n(f.py(0.4 * depth)) + " " +
                       n(f.px(f.foreEnd - 0.03 * l)) + " " + n(f.py(0.12 * depth)) + " Q" +
                       n(f.px(f.foreEnd - 0.05 * l)) + " " + n(f.py(0)) + " " + n(f.px(f.foreEnd - 0.08 * l)) + " " +
                       n(f.py(0)) + " L" + n(f.px(f.aftEnd + 0.07 * l)) + " " + n(f.py(0)) + " Q" +
                       n(f.px(f.aftEnd + 0.02 * l)) + " " + n(f.py(0.05 * depth)) + " " +
                       n(f.px(f.aftEnd + 0.01 * l)) + " " + n(f.py(0.55 * depth)) + " L" + n(f.px(f.aftEnd)) + " " +
                       n(f.py(0.62 * depth)) + " Z";
    m_svg.raw("<path d=\"" + path + "\" fill=\"#f3efe6\" stroke=\"" + kSketchHullColour +
              "\" stroke-width=\"1.5\" stroke-linejoin=\"round\"/>\n");
    // Deck and bottom again as crisp straight lines.
    m_svg.line(f.left, f.py(depth), f.right, f.py(depth), kSketchHullColour, 1.5, " shape-rendering=\"crispEdges\"");
    // Baseline.
    m_svg.line(f.left - 14, f.baseY, f.right + 14, f.baseY, kSketchHullColour, 1, " shape-rendering=\"crispEdges\"");
    m_svg.text(f.left - 16, f.baseY + 5, "BL", "end", "#000000");
  }

  // AP, FP and L_pp under the hull, L_OA above the deck.
  void drawLengths(const ProfileFrame& f) {
    if (m_lpp > 0) {
      for (const auto& [x, name] : {std::pair<double, const char*>{0.0, "AP"}, {m_lpp, "FP"}}) {
        m_svg.line(f.px(x), f.py(m_depth) - 8, f.px(x), f.baseY + 30, kSketchHullColour, 0.8,
                   " stroke-dasharray=\"6 2 1 2\"");
        m_svg.text(f.px(x) + 3, f.baseY + 15, name, "start", "#000000");
      }
      m_svg.arrow(f.px(0), f.baseY + 24, f.px(m_lpp), f.baseY + 24);
      m_svg.markup((f.px(0) + f.px(m_lpp)) / 2, f.baseY + 40,
                   symbolSvg(*basicDataColumnOf(&Dao::CLPP_1)) + " " + escapeMarkup(shown(m_record, &Dao::CLPP_1)),
                   "middle", kSketchDimensionColour);
    } else {
      m_sketch.notDrawn.push_back("AP, FP and the Lpp arrow (needs CLPP_1)");
    }
    if (m_loa > 0) {
      const double y = f.py(m_depth) - 22;
      m_svg.line(f.left, f.py(m_depth) - 2, f.left, y - 4, kSketchDimensionColour, 0.5);
      m_svg.line(f.right, f.py(m_depth) - 2, f.right, y - 4, kSketchDimensionColour, 0.5);
      m_svg.arrow(f.left, y, f.right, y);
      m_svg.markup((f.left + f.right) / 2, y - 5,
                   symbolSvg(*basicDataColumnOf(&Dao::CLengthOverall_1)) + " " +
                       escapeMarkup(shown(m_record, &Dao::CLengthOverall_1)),
                   "middle", kSketchDimensionColour);
    } else {
      notEntered(&Dao::CLengthOverall_1);
    }
  }

  // A waterline for each entered draught; their labels, still to be placed.
  std::vector<Label> drawWaterlines(const ProfileFrame& f) {
    std::vector<Label> labels;
    for (const BasicDataColumn* column : columnsOfGroup(BasicDataGroup::Draughts)) {
      const double value = m_record.*(column->realMember);
      if (value == 0) {
        m_sketch.notDrawn.push_back(std::string(column->name) + " (not entered)");
        continue;
      }
      if (drawable(value) == 0) {
        m_sketch.notDrawn.push_back(std::string(column->name) + " (" + valueWithUnit(m_record, *column) +
                                    " cannot be drawn)");
        continue;
      }
      const Place place = placeOf(*column);
      if (place != Place::Level && m_lpp <= 0) {
        m_sketch.notDrawn.push_back(std::string(column->name) + " (needs CLPP_1 to place it)");
        continue;
      }
      const double y = f.py(value);
      // A waterline that a rule of severity error refuses: in the error
      // colour, with a marker at its aft end and the rules' ids.
      const std::string refused = failedErrorRules(m_results, *column);
      const char* colour = refused.empty() ? kSketchWaterlineColour : kSketchErrorColour;
      double startX = f.left - 8;
      double endX = f.right + 8;
      if (place == Place::Level) {
        const bool damaged = column == basicDataColumnOf(&Dao::CDeepestEquilibriumWaterline_49);
        m_svg.line(startX, y, endX, y, colour, 1.5,
                   damaged ? " stroke-dasharray=\"8 4\"" : " shape-rendering=\"crispEdges\"");
      } else {
        const double x = f.px(place == Place::AtAP ? 0.0 : m_lpp);
        const double half = std::max(6.0, 0.04 * f.length * f.scale);
        startX = x - half;
        m_svg.line(x - half, y, x + half, y, colour, 1.5, " shape-rendering=\"crispEdges\"");
        endX = x + half;
      }
      const std::string label = symbolSvg(*column) + " " + escapeMarkup(valueWithUnit(m_record, *column));
      std::vector<std::string> notes;
      if (!refused.empty()) {
        m_svg.raw("<circle cx=\"" + n(startX) + "\" cy=\"" + n(y) + "\" r=\"4\" fill=\"" + kSketchErrorColour +
                  "\" class=\"error-marker\"/>\n");
        for (std::size_t at = 0; at < refused.size();) {
          const std::size_t end = std::min(refused.find(", ", at), refused.size());
          notes.push_back("\xE2\x9C\x97 " + refused.substr(at, end - at));  // a ballot X, then the rule
          at = end + 2;
        }
      }
      labels.push_back({y, endX, label, colour, notes});
    }
    return labels;
  }

  // Labels in a column to the right, top down, never closer than one line.
  void placeLabels(std::vector<Label> labels) {
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.lineY < b.lineY; });
    double previous = -1e9;
    for (const Label& label : labels) {
      const double y = std::max(label.lineY, previous + kLabelSpacing);
      previous = y;
      m_svg.line(label.startX, label.lineY, kLabelColumn - 4, y, label.colour, 0.5);
      m_svg.markup(kLabelColumn, y + 5, label.markup, "start", label.colour);
      for (const std::string& note : label.notes) {
        previous += kLabelSpacing;
        m_svg.text(kLabelColumn + 8, previous + 5, note, "start", label.colour);
      }
      m_bottom = std::max(m_bottom, previous + 10);
    }
  }

  void drawSection(double sectionTop) {
    if (m_breadth <= 0 || m_depth <= 0) {
      m_sketch.notDrawn.push_back("midship section (needs CMouldedBreadth_1 and CMouldedDepth_1)");
      if (m_breadth == 0) notEntered(&Dao::CMouldedBreadth_1);
      return;
    }
    const double scale = std::min(kSectionMaxWidth / m_breadth, kSectionMaxHeight / m_depth);
    const double deckY = sectionTop + 42;
    const double baseY = deckY + m_depth * scale;
    const double left = kSectionLeft;
    const double right = left + m_breadth * scale;
    const double centre = (left + right) / 2;
    const double radius = 0.1 * std::min(m_breadth, m_depth) * scale;
    m_svg.text(left, sectionTop, "Midship section", "start", "#000000", kTitleSize);
    const std::string path = "M" + n(left) + " " + n(deckY) + " L" + n(left) + " " + n(baseY - radius) + " Q" +
                             n(left) + " " + n(baseY) + " " + n(left + radius) + " " + n(baseY) + " L" +
                             n(right - radius) + " " + n(baseY) + " Q" + n(right) + " " + n(baseY) + " " + n(right) +
                             " " + n(baseY - radius) + " L" + n(right) + " " + n(deckY) + " Z";
    m_svg.raw("<path d=\"" + path + "\" fill=\"#f3efe6\" stroke=\"" + kSketchHullColour +
              "\" stroke-width=\"1.5\" shape-rendering=\"crispEdges\"/>\n");
    m_svg.line(centre, deckY - 10, centre, baseY + 10, kSketchHullColour, 0.6, " stroke-dasharray=\"8 2 2 2\"");
    m_svg.text(centre + 3, baseY + 16, "CL", "start", "#000000");
    m_svg.line(left - 12, baseY, right + 12, baseY, kSketchHullColour, 1, " shape-rendering=\"crispEdges\"");
    // B above the deck, D on the right.
    m_svg.arrow(left, deckY - 12, right, deckY - 12);
    m_svg.text(centre, deckY - 17, "B " + shown(m_record, &Dao::CMouldedBreadth_1), "middle", kSketchDimensionColour);
    m_svg.arrow(right + 22, baseY, right + 22, deckY);
    m_svg.text(right + 26, (baseY + deckY) / 2 + 5, "D " + shown(m_record, &Dao::CMouldedDepth_1), "start",
               kSketchDimensionColour);
    if (m_draught > 0) {
      const double y = baseY - m_draught * scale;
      // Refused by an error rule: in the error colour with the marker, as in
      // the profile, whose label names the rules.
      const bool refused = !failedErrorRules(m_results, *basicDataColumnOf(&Dao::CDesignDraught_1)).empty();
      const char* colour = refused ? kSketchErrorColour : kSketchWaterlineColour;
      m_svg.line(left - 8, y, right + 8, y, colour, 1.5, " shape-rendering=\"crispEdges\"");
      if (refused) {
        m_svg.raw("<circle cx=\"" + n(left - 8) + "\" cy=\"" + n(y) + "\" r=\"4\" fill=\"" + kSketchErrorColour +
                  "\" class=\"error-marker\"/>\n");
      }
      m_svg.arrow(left - 22, baseY, left - 22, y);
      m_svg.text(left - 26, (baseY + y) / 2 + 5, "T " + shown(m_record, &Dao::CDesignDraught_1), "end", colour);
    } else {
      m_sketch.notDrawn.push_back("design waterline of the section (needs CDesignDraught_1)");
    }
    m_svg.scaleBar(left, baseY + 32, scale);
    m_bottom = baseY + 52;
  }

  // What is not drawn, from `top` down, then the note on the drawing's scale.
  void listNotDrawn(double top) {
    double y = top;
    for (const std::string& line : notDrawnLines()) {
      m_svg.text(20, y, line, "start", "#444444");
      y += 18;
    }
    m_bottom = y;
    m_svg.text(kWidth - 10, m_bottom, "Hull lines schematic; lengths, heights and marks to scale.", "end",
               kSketchDimensionColour);
    m_bottom += 10;
  }

  // One line (two when it is long), the values not entered by their symbols
  // first.
  std::vector<std::string> notDrawnLines() const {
    if (m_sketch.notDrawn.empty()) return {"Everything the drawing shows is entered."};
    std::string notEnteredSymbols;
    std::string others;
    constexpr std::string_view kNotEntered = " (not entered)";
    for (const std::string& item : m_sketch.notDrawn) {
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
    // Pieces and what joins each to the one before: the symbols by ", ",
    // the other items by "; "; wrapped where a line would pass what fits
    // across the drawing.
    constexpr std::size_t kLineCharacters = 92;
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
    std::vector<std::string> lines;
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
    return lines;
  }

  // The SVG element around the drawing (with the XML declaration and the
  // namespace when it stands alone), `m_bottom` high.
  std::string document(bool standalone) const {
    const std::string height = n(std::ceil(m_bottom));
    std::string out;
    if (standalone) out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg";
    if (standalone) out += " xmlns=\"http://www.w3.org/2000/svg\"";
    out += " width=\"" + n(kWidth) + "\" height=\"" + height + "\" viewBox=\"0 0 " + n(kWidth) + " " + height +
           "\" font-family=\"sans-serif\" class=\"ship-sketch\">\n";
    out += "<title>Ship sketch from the basic data</title>\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + n(kWidth) + "\" height=\"" + height + "\" fill=\"#ffffff\"/>\n";
    out += m_svg.body();
    out += "</svg>\n";
    return out;
  }

  const BasicDataDAO& m_record;
  const std::vector<CheckResult> m_results;
  const double m_lpp;
  const double m_loa;
  const double m_lwl;
  const double m_depth;
  const double m_breadth;
  const double m_draught;
  Svg m_svg;
  Sketch m_sketch;
  double m_bottom = 20;  // the lowest point drawn so far, in px
};

}  // namespace

Sketch drawShip(const BasicDataDAO& record, bool standalone) { return ShipDrawing(record).draw(standalone); }

}  // namespace CorvantSpace::tool
