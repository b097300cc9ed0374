// The module loader on Windows: LoadLibraryExW.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "framework/platform/shared_module.h"

namespace CorvantSpace {
namespace internal {
namespace platform {

namespace {

// The folder of this DLL (corvant_persistence.dll), with its trailing '\\'.
std::wstring frameworkFolder() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&frameworkFolder), &self)) {
    return std::wstring();
  }
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(self, &file[0], static_cast<DWORD>(file.size()));
    if (length == 0) return std::wstring();
    if (length < file.size()) {
      file.resize(length);
      break;
    }
    file.resize(file.size() * 2);
  }
  const std::size_t slash = file.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
}

// A wide text in the ANSI code page, as narrow Windows texts are.
std::string narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
  }
  return out;
}

std::string systemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string message = length && text ? std::string(text, length) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                              message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

}  // namespace

std::string moduleFileName(const char* baseName) { return std::string(baseName) + ".dll"; }

void* loadModuleBesideFramework(const char* baseName, std::string& error) {
  const std::wstring folder = frameworkFolder();
  const std::string file = moduleFileName(baseName);
  if (folder.empty()) {
    error = "cannot tell the folder of corvant_persistence.dll, where " + file + " belongs";
    return nullptr;
  }
  const std::wstring path = folder + std::wstring(file.begin(), file.end());
  // The DLLs the module needs (libpq.dll, OpenSSL's) are looked for beside
  // it and in the system's folders, never in the current folder.
  HMODULE module =
      LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!module) {
    const DWORD code = GetLastError();
    const bool moduleThere = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (code == ERROR_MOD_NOT_FOUND && moduleThere) {
      error = "cannot load " + narrow(path) + ": a DLL it needs is missing (libpq.dll, and OpenSSL's " +
              "libssl-3-x64.dll and libcrypto-3-x64.dll beside it)";
    } else if (!moduleThere) {
      error = "cannot load " + narrow(path) + ": the file is missing";
    } else {
      error = "cannot load " + narrow(path) + ": " + systemMessage(code);
    }
    return nullptr;
  }
  return reinterpret_cast<void*>(module);
}

void* moduleSymbol(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}

}  // namespace platform
}  // namespace internal
}  // namespace CorvantSpace
