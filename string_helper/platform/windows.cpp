// The platform seam on Windows (see platform.h).
#include "string_helper/platform/platform.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace CorvantSpace {
namespace platform {

// ---- Code pages -----------------------------------------------------------

namespace {

// The NUL-terminated text at `text` from code page `from` to code page `to`
// through UTF-16, each service called first to count, then to convert, with
// flags 0 and length -1 (the NUL converted and counted too). A count of 0
// (failure) leaves the zero-filled spare unit or byte: the empty text.
void convertCodePage(UINT from, UINT to, const char* text, std::string& out) {
  const int units = MultiByteToWideChar(from, 0, text, -1, nullptr, 0);
  const int capacity = units > 0 ? units : 0;
  std::vector<wchar_t> wide(static_cast<std::size_t>(capacity) + 1, L'\0');
  if (capacity > 0) MultiByteToWideChar(from, 0, text, -1, wide.data(), capacity);

  const int bytes = WideCharToMultiByte(to, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
  const std::size_t room = bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
  const std::size_t base = out.size();
  out.resize(base + room + 1, '\0');
  if (room > 0) WideCharToMultiByte(to, 0, wide.data(), -1, &out[base], bytes, nullptr, nullptr);
  out.resize(base + std::strlen(&out[base]));  // up to the first zero byte
}

}  // namespace

void ansiToUtf8(const char* text, std::size_t /*n*/, std::string& out) {
  convertCodePage(CP_ACP, CP_UTF8, text, out);
}

void utf8ToAnsi(const char* text, std::size_t /*n*/, std::string& out) {
  convertCodePage(CP_UTF8, CP_ACP, text, out);
}

// ---- Clock ----------------------------------------------------------------



// ---- Identifiers ----------------------------------------------------------



// ---- File status ----------------------------------------------------------



}  // namespace platform
}  // namespace CorvantSpace
