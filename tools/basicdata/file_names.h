// File names in the basicdata tool.
//
// The tool's text is UTF-8 on every platform (see tool_main.h), and so are
// the file names it is given. Every file that the tool opens, tests or
// compares itself goes through these two, so that a name in any script is
// the file of that name: on Windows through the UTF-16 name that the wide
// file calls take, elsewhere as the same bytes.
#ifndef CORVANT_TOOLS_BASICDATA_FILE_NAMES_H
#define CORVANT_TOOLS_BASICDATA_FILE_NAMES_H

#include <cstdio>
#include <filesystem>
#include <string>

namespace CorvantSpace {
namespace tool {

// The file system's path for a UTF-8 name.
inline std::filesystem::path fileNamed(const std::string& utf8) { return std::filesystem::u8path(utf8); }

// std::fopen of the file named by `utf8` (Windows: _wfopen of its UTF-16
// name; elsewhere fopen), `mode` as fopen takes it. Null on failure, with
// errno set.
std::FILE* openFile(const std::string& utf8, const char* mode);

// Makes what was written to `file` (flushed) durable on the disk: fsync, on
// Windows _commit. False when the system says it could not, errno set.
[[nodiscard]] bool syncToDisk(std::FILE* file);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_FILE_NAMES_H
