// Text put into the tool's HTML and SVG output.
#ifndef CORVANT_TOOLS_BASICDATA_MARKUP_TEXT_H
#define CORVANT_TOOLS_BASICDATA_MARKUP_TEXT_H

#include <string>

namespace CorvantSpace::tool {

// `text` with the five characters that markup gives a meaning escaped, so
// that it stays text in an element or a quoted attribute of HTML and XML.
inline std::string escapeMarkup(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace CorvantSpace::tool

#endif  // CORVANT_TOOLS_BASICDATA_MARKUP_TEXT_H
