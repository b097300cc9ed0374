// StringHelper: character sets. The ANSI code page and its conversions sit
// behind the platform seam (internal::platform::ansiToUtf8, internal::platform::utf8ToAnsi).
#include <cstring>
#include <string>

#include "string_helper/StringHelper.h"
#include "string_helper/platform/platform.h"

namespace CorvantSpace {

namespace {

// The text of `text` up to its first NUL; c_str() ends the search.
std::size_t textLength(const std::string& text) { return std::strlen(text.c_str()); }

// Writes `converted` and its NUL at the start of the caller's buffer.
void deliver(const std::string& converted, char* buffer) {
  std::memcpy(buffer, converted.c_str(), converted.size() + 1);
}

}  // namespace

std::string StringHelper::GBKToUTF8(const std::string& text) {
  std::string out;
  internal::platform::ansiToUtf8(text.c_str(), textLength(text), out);
  return out;
}

void StringHelper::GBKToUTF8(char*& text) {
  std::string out;  // the whole result first: the buffer is written only at the end
  internal::platform::ansiToUtf8(text, std::strlen(text), out);
  deliver(out, text);
}

std::string StringHelper::UTF8ToGBK(const std::string& text) {
  std::string out;
  internal::platform::utf8ToAnsi(text.c_str(), textLength(text), out);
  return out;
}

void StringHelper::UTF8ToGBK(char*& text) {
  std::string out;
  internal::platform::utf8ToAnsi(text, std::strlen(text), out);
  deliver(out, text);
}

}  // namespace CorvantSpace
