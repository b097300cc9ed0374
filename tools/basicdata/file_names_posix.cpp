// File names on POSIX systems: bytes, as given.
#include "tools/basicdata/file_names.h"

#include <unistd.h>

namespace CorvantSpace {
namespace tool {

std::FILE* openFile(const std::string& utf8, const char* mode) { return std::fopen(utf8.c_str(), mode); }

bool syncToDisk(std::FILE* file) { return ::fsync(fileno(file)) == 0; }

}  // namespace tool
}  // namespace CorvantSpace
