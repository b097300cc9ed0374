// The framework's platform seam on Windows (see file_system.h).
#include "framework/platform/file_system.h"

#include <windows.h>

#include <vector>

#include "framework/platform/file_system_rules.h"

namespace CorvantSpace {
namespace internal {

namespace {

std::wstring wideFromUtf8(const std::string& text) {
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (units <= 0) return std::wstring();
  std::vector<wchar_t> wide(static_cast<std::size_t>(units));
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), units);
  return std::wstring(wide.data());
}

std::string utf8FromWide(const wchar_t* text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::vector<char> narrow(static_cast<std::size_t>(bytes));
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), bytes, nullptr, nullptr);
  return std::string(narrow.data());
}

}  // namespace

FileSystemKind fileSystemOf(const std::string& path) {
  const std::wstring wide = wideFromUtf8(path);
  if (wide.empty()) return FileSystemKind{};
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return FileSystemKind{};
  std::vector<wchar_t> full(needed + 1);
  if (GetFullPathNameW(wide.c_str(), needed + 1, full.data(), nullptr) == 0) return FileSystemKind{};
  return windowsFileSystemKind(utf8FromWide(full.data()), [](const std::string& root) {
    return static_cast<unsigned>(GetDriveTypeW(wideFromUtf8(root).c_str()));
  });
}

}  // namespace internal
}  // namespace CorvantSpace
