// `basicdata report`: a one-page data sheet of the basic data, as one
// self-contained HTML file ready to print on A4.
//
// The page holds the project, the date, the values by group with their
// units, the check's results and the drawing (inline SVG). It loads
// nothing: no scripts, no fonts, no pictures, no links, and its
// Content-Security-Policy forbids any load, so a browser opening it makes
// no request.
#ifndef CORVANT_TOOLS_BASICDATA_DATA_SHEET_H
#define CORVANT_TOOLS_BASICDATA_DATA_SHEET_H

#include <string>

#include "basic_data/BasicDataDAO.h"

namespace CorvantSpace::tool {

struct DataSheetHeading {
  std::string project;   // the ship or project name
  std::string date;      // "2026-12-24"
  std::string database;  // where the values come from
};

// The whole HTML page. Every text from outside (project, database, date)
// is escaped.
std::string formatDataSheet(const BasicDataDAO& record, const DataSheetHeading& heading);

}  // namespace CorvantSpace::tool

#endif  // CORVANT_TOOLS_BASICDATA_DATA_SHEET_H
