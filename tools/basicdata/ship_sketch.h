// `basicdata sketch`: the ship drawn to scale from its basic data, as SVG.
//
// Two views, each to its own scale (a scale bar under each): the profile,
// with baseline, AP and FP, dimension arrows for L_OA, L_pp and D, and a
// waterline for each entered draught, labelled with its symbol and value
// (in a column at the right, one under the other, never overlapping; in the
// error colour, with a marker and the rule's id, when a check error refuses
// it); and
// the midship section with B, D and the design waterline. The hull's lines
// are schematic; lengths, heights and marks are to scale. What cannot be
// drawn because its values are not entered (0) is left out and listed, in
// the drawing and in Sketch::notDrawn.
#ifndef CORVANT_TOOLS_BASICDATA_SHIP_SKETCH_H
#define CORVANT_TOOLS_BASICDATA_SHIP_SKETCH_H

#include <string>
#include <vector>

#include "basic_data/BasicDataDAO.h"

namespace CorvantSpace::tool {

// Colours of the drawing, for the data sheet's legend and for tests that
// look at a rendered picture.
constexpr const char* kSketchHullColour = "#000000";
constexpr const char* kSketchWaterlineColour = "#1565c0";
constexpr const char* kSketchDimensionColour = "#6b6b6b";
// A waterline that a rule of severity error refuses (a draught above the
// deck, say), and its marker.
constexpr const char* kSketchErrorColour = "#c62828";

struct Sketch {
  std::string svg;
  // One entry per thing left out: "CFullLoadDraught_1 (not entered)",
  // "AP and FP (needs CLPP_1)".
  std::vector<std::string> notDrawn;
};

// `standalone`: a whole SVG file (XML declaration and the SVG namespace);
// otherwise an <svg> element to put inline into an HTML page.
Sketch drawShip(const BasicDataDAO& record, bool standalone);

}  // namespace CorvantSpace::tool

#endif  // CORVANT_TOOLS_BASICDATA_SHIP_SKETCH_H
