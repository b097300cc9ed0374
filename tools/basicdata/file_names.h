// File names in the basicdata tool.
//
// The tool's text is UTF-8 on every platform (see tool_main.h), and so are
// the file names it is given. fileNamed turns one into a path of the file
// system: on Windows the UTF-16 name that the wide file calls take, so that
// a name in any script is opened as itself; elsewhere the same bytes. Every
// file the tool opens, tests or removes itself goes through it.
#ifndef CORVANT_TOOLS_BASICDATA_FILE_NAMES_H
#define CORVANT_TOOLS_BASICDATA_FILE_NAMES_H

#include <filesystem>
#include <string>

namespace CorvantSpace {
namespace tool {

inline std::filesystem::path fileNamed(const std::string& utf8) { return std::filesystem::u8path(utf8); }

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_FILE_NAMES_H
