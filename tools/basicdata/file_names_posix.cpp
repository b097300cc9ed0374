// File names on POSIX systems: bytes, as given.
#include "tools/basicdata/file_names.h"

namespace CorvantSpace {
namespace tool {

std::FILE* openFile(const std::string& utf8, const char* mode) { return std::fopen(utf8.c_str(), mode); }

}  // namespace tool
}  // namespace CorvantSpace
