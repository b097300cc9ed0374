// StringHelper: path classification (pathType).
#include <iostream>
#include <new>
#include <string>

#include "string_helper/StringHelper.h"
#include "string_helper/platform/platform.h"

namespace CorvantSpace {

int StringHelper::pathType(std::string path) {
  unsigned typeBits = 0;
  int code = -2;
  const char* line = "error, doesn't exist";
  // The path goes to the status call exactly as given, up to its first NUL.
  if (internal::platform::fileTypeBits(path.c_str(), typeBits)) {
    if ((typeBits & internal::platform::kDirectoryBit) != 0) {
      code = 0;
      line = "it's a directory";
    } else if ((typeBits & internal::platform::kRegularFileBit) != 0) {
      code = 1;
      line = "it's a file";
    } else {
      code = -1;
      line = "not file not directory";
    }
  }
  // The echo. A failed write (a bad stream, or one that throws on failure)
  // leaves the answer as it is; the stream's state is the host's to see.
  try {
    std::cout << line << std::endl;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return code;
}

}  // namespace CorvantSpace
