// The framework's platform seam on Windows: the module loader
// (LoadLibraryExW) and the kind of file system (UNC paths, GetDriveType).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>

#include <string>

#include "framework/failure.h"
#include "framework/platform/file_system.h"
#include "framework/platform/file_system_rules.h"
#include "framework/platform/shared_module.h"

namespace CorvantSpace {
namespace internal {
namespace platform {

namespace {

// The folder of this DLL (corvant_persistence.dll), with its trailing '\\'.
std::wstring frameworkFolder() {
  HMODULE self = nullptr;
  // FROM_ADDRESS makes the second argument an address inside the module instead of a name.
  // UNCHANGED_REFCOUNT means the handle is not counted, so it must not be released with
  // FreeLibrary.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&frameworkFolder), &self)) {
    return std::wstring();
  }
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(self, &file[0], static_cast<DWORD>(file.size()));
    if (length == 0) return std::wstring();
    // A path that does not fit is cut, and the returned length then equals the buffer size. Only a
    // smaller length proves the path whole; otherwise the buffer doubles, from 260 to 520 to 1040
    // and so on.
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
  // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered first.
  if (text.empty()) return std::string();
  // The first call only measures, the second fills. The length is passed explicitly, so no
  // terminator is counted, unlike in utf8FromWide. Characters the code page lacks are replaced,
  // which is why the result serves messages and not file access.
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
  }
  return out;
}

std::string systemMessage(DWORD code) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the buffer
  // argument, hence the cast; LocalFree releases it. IGNORE_INSERTS leaves placeholders such as %1
  // as they are, since no arguments are passed for them.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string message = length && text ? std::string(text, length) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  // System messages usually end in a full stop and a line break, which would not fit inside a
  // longer failure text.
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
  // Each char is widened on its own, without a code page, so `baseName` must be plain ASCII.
  const std::wstring path = folder + std::wstring(file.begin(), file.end());
  // The DLLs the module needs (libpq.dll, OpenSSL's) are looked for beside
  // it and in the system's folders, never in the current folder.
  HMODULE module =
      LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!module) {
    // Saved before GetFileAttributesW, which may overwrite the last error.
    const DWORD code = GetLastError();
    const bool moduleThere = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    // The loader gives this same code when the module itself is absent and when a DLL it depends
    // on is, so the file's presence decides which message is right.
    if (code == ERROR_MOD_NOT_FOUND && moduleThere) {
      error = failureText("cannot load " + narrow(path), "a DLL it needs is missing (libpq.dll, and OpenSSL's "
                                                         "libssl-3-x64.dll and libcrypto-3-x64.dll beside it)");
    } else if (!moduleThere) {
      error = failureText("cannot load " + narrow(path), "the file is missing");
    } else {
      error = failureText("cannot load " + narrow(path), systemMessage(code));
    }
    return nullptr;
  }
  return reinterpret_cast<void*>(module);
}

void* moduleSymbol(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}

namespace {

// SQLite takes file names in UTF-8; so does fileSystemOf.
std::wstring wideFromUtf8(const std::string& text) {
  // The length -1 means up to and including the terminator, so `units` counts it: "a.db" gives 5,
  // and the final resize cuts the text back to 4. A result of 0 is a failure, answered with an
  // empty text.
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], units);
  wide.resize(static_cast<std::size_t>(units) - 1);
  return wide;
}

std::string utf8FromWide(const std::wstring& text) {
  // The terminator is counted here too: "ä.db" takes 5 bytes in UTF-8, `bytes` is 6, and the
  // resize drops the last.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string narrowText(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &narrowText[0], bytes, nullptr, nullptr);
  narrowText.resize(static_cast<std::size_t>(bytes) - 1);
  return narrowText;
}

}  // namespace

std::string utf8FileName(const std::string& path) {
  if (path.empty() || t_pathsInUtf8) return path;
  // The conversion goes through UTF-16, from the ANSI code page to wide and then to UTF-8. If the
  // first step fails, the path goes back unchanged.
  const int units = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (units <= 0) return path;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &wide[0], units);
  return utf8FromWide(wide);
}

bool fileSizeOf(const std::string& path, std::uint64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wideFromUtf8(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301. The cast must come
  // before the shift, as a 32-bit value cannot be shifted by 32.
  size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

// The folder is not looked at here: true means only that no obstacle is reported in advance.
bool folderIsWritable(const std::string& /*path*/) { return true; }

// Empty means no refusal, as on POSIX systems, but nothing is examined here.
std::string writeRefusal(const std::string& /*path*/) { return std::string(); }

FileKindAnswer fileKindOf(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wideFromUtf8(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // Windows has separate codes for a missing file and a missing folder, so no second look at the
    // folder is needed, unlike on POSIX systems.
    if (error == ERROR_FILE_NOT_FOUND) return FileKindAnswer{FileKind::kMissing, std::string()};
    if (error == ERROR_PATH_NOT_FOUND) return FileKindAnswer{FileKind::kNoFolder, "no such folder"};
    if (error == ERROR_ACCESS_DENIED) return FileKindAnswer{FileKind::kUnknown, "permission denied"};
    return FileKindAnswer{FileKind::kUnknown, systemMessage(error)};
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKindAnswer{FileKind::kDirectory, "is a directory"};
  return FileKindAnswer{FileKind::kRegular, std::string()};
}

bool readFileBytes(const std::string& path, std::uint64_t offset, std::size_t size, std::string& bytes) {
  bytes.clear();
  // The share flags let other handles read, write, rename or delete the file meanwhile. Without
  // FILE_SHARE_WRITE the open would fail while another process has the file open for writing.
  HANDLE file = CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Rules out pipes and consoles, where reading at an offset has no meaning.
  bool read = GetFileType(file) == FILE_TYPE_DISK;
  if (read) {
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
      // The handle is synchronous, so ReadFile still waits; the structure only carries the
      // position, split in two. Position 0x100000005 becomes Offset 5 and OffsetHigh 1.
      OVERLAPPED at{};
      const std::uint64_t position = offset + done;
      at.Offset = static_cast<DWORD>(position & 0xffffffffu);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      // ReadFile takes a 32-bit count, while `size` may be larger, so each read asks for at most 1
      // MiB: 2.5 MiB takes at least three reads.
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 20));
      DWORD got = 0;
      if (!ReadFile(file, &bytes[done], want, &got, &at)) {
        // A read with an explicit position that starts at or past the end fails with this code
        // instead of giving 0 bytes. It counts as a normal end, so `bytes` is just shorter than
        // asked.
        read = GetLastError() == ERROR_HANDLE_EOF;
        break;
      }
      if (got == 0) break;
      done += got;
    }
    bytes.resize(done);
  }
  CloseHandle(file);
  return read;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  // "C:app.db" is relative to the current folder of drive C, so its folder is "C:"; "app.db" gives
  // ".".
  if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  // A root keeps its separator: "C:\app.db" gives "C:\", because "C:" alone would mean that
  // drive's current folder.
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

FileSystemKind fileSystemOf(const std::string& path) {
  const std::wstring wide = wideFromUtf8(path);
  if (wide.empty()) return FileSystemKind{};
  // This call counts the terminator, the successful second one does not: for "C:\a.db" `needed` is
  // 8 and `length` 7. A `length` above `needed` means the full path grew between the calls, as
  // when the current folder changed, and the answer is then the default kind.
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return FileSystemKind{};
  std::wstring full(static_cast<std::size_t>(needed) + 1, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed + 1, &full[0], nullptr);
  if (length == 0 || length > needed) return FileSystemKind{};
  full.resize(length);
  // The rules receive an absolute path, so a relative name is judged by the drive it really lies
  // on. They work in UTF-8, so the root they ask about is widened again for GetDriveTypeW.
  return windowsFileSystemKind(utf8FromWide(full), [](const std::string& root) {
    return static_cast<unsigned>(GetDriveTypeW(wideFromUtf8(root).c_str()));
  });
}

}  // namespace platform
}  // namespace internal
}  // namespace CorvantSpace
