// File names on Windows: opened by their UTF-16 names.
#include <io.h>

#include <cstdio>
#include <string>

#include "tools/basicdata/file_names.h"

namespace CorvantSpace {
namespace tool {

std::FILE* openFile(const std::string& utf8, const char* mode) {
  const std::wstring name = fileNamed(utf8).wstring();
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));  // ASCII
  return ::_wfopen(name.c_str(), wideMode.c_str());
}

bool syncToDisk(std::FILE* file) { return ::_commit(::_fileno(file)) == 0; }

}  // namespace tool
}  // namespace CorvantSpace
