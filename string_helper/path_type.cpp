// StringHelper: path classification (pathType).
#include "string_helper/path_type.h"

#include <iostream>
#include <new>
#include <string>

#include "string_helper/StringHelper.h"
#include "string_helper/platform/platform.h"

namespace CorvantSpace {

namespace internal {

int pathTypeAnswer(bool examined, unsigned typeBits) {
  int code = -2;
  const char* line = "error, doesn't exist";
  if (examined) {
    if ((typeBits & platform::kDirectoryBit) != 0) {
      code = 0;
      line = "it's a directory";
    } else if ((typeBits & platform::kRegularFileBit) != 0) {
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

}  // namespace internal

int StringHelper::pathType(std::string path) {
  unsigned typeBits = 0;
  // The path goes to the status call exactly as given, up to its first NUL.
  const bool examined = internal::platform::fileTypeBits(path.c_str(), typeBits);
  return internal::pathTypeAnswer(examined, typeBits);
}

}  // namespace CorvantSpace
