// The child-process seam on Windows: CreateProcessW with a UTF-16 command
// line and environment, its output into files of a temporary folder.
#include <windows.h>

#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tests/test_support/TempDir.h"
#include "tests/test_support/child_process.h"

namespace CorvantSpace {
namespace testing {

namespace {

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  }
  return out;
}

// One argument as the C runtime's parser reads it back: quoted when it is
// empty or holds a space, a tab or a quote; a quote is preceded by a
// backslash, and backslashes before a quote (or the closing quote) doubled.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

bool sameNameIgnoringCase(const std::wstring& entry, const std::wstring& name) {
  if (entry.size() <= name.size() || entry[name.size()] != L'=') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::towupper(entry[i]) != std::towupper(name[i])) return false;
  }
  return true;
}

std::wstring nameOf(const std::wstring& entry) { return entry.substr(0, entry.find(L'=', 1)); }

// The child's environment block: this process's entries but the removed
// ones, then the added ones.
std::wstring environmentBlock(const ChildOptions& options) {
  std::vector<std::wstring> dropped;
  for (const std::string& name : options.removed) dropped.push_back(wide(name));
  std::vector<std::wstring> added;
  for (const std::string& entry : options.added) {
    added.push_back(wide(entry));
    dropped.push_back(nameOf(added.back()));
  }
  std::wstring block;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0';) {
    const std::wstring text = entry;
    entry += text.size() + 1;
    bool drop = false;
    for (const std::wstring& name : dropped) drop = drop || sameNameIgnoringCase(text, name);
    if (!drop) block += text + L'\0';
  }
  if (strings != nullptr) ::FreeEnvironmentStringsW(strings);
  for (const std::wstring& entry : added) block += entry + L'\0';
  block += L'\0';
  return block;
}

HANDLE inheritableFile(const std::wstring& path, bool write) {
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = TRUE;
  return ::CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Children are started one at a time: every child inherits each
// inheritable handle open at that moment, so two children started at once
// could hold each other's output files open.
std::mutex& startLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

ChildRun runChild(const std::string& program, const std::vector<std::string>& args,
                  const ChildOptions& options) {
  CorvantSpace::testing::TempDir capture;
  const std::string inPath = capture.file("stdin");
  const std::string outPath = capture.file("stdout");
  const std::string errPath = capture.file("stderr");
  CorvantSpace::testing::writeFileBytes(inPath, options.input);

  std::wstring commandLine;
  appendQuoted(commandLine, wide(program));
  for (const std::string& arg : args) {
    commandLine += L' ';
    appendQuoted(commandLine, wide(arg));
  }
  std::wstring environment = environmentBlock(options);
  const std::wstring folder = wide(options.folder);
  // A path is started as it is; a bare name is looked up on PATH.
  const bool bare = program.find_first_of("/\\") == std::string::npos;
  const std::wstring application = wide(program);

  ChildRun run;
  PROCESS_INFORMATION process{};
  {
    std::lock_guard<std::mutex> guard(startLock());
    const HANDLE in = inheritableFile(std::filesystem::u8path(inPath).wstring(), false);
    const HANDLE out = inheritableFile(std::filesystem::u8path(outPath).wstring(), true);
    const HANDLE err = inheritableFile(std::filesystem::u8path(errPath).wstring(), true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    const bool opened = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE;
    // Wine now and then fails a start under load with ERROR_INTERNAL_ERROR
    // and starts the same program at the next attempt; nothing else is
    // tried again.
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; opened && !started && attempt < 5; ++attempt) {
      if (attempt > 0) ::Sleep(100);
      started = ::CreateProcessW(bare ? nullptr : application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                                 folder.empty() ? nullptr : folder.c_str(), &startup, &process);
      error = started ? 0 : ::GetLastError();
      if (error != ERROR_INTERNAL_ERROR) break;
    }
    for (const HANDLE h : {in, out, err}) {
      if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
    if (!started) {
      run.status = 127;
      run.err = "cannot start " + program + " (error " + std::to_string(error) + ")";
      return run;
    }
  }
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (::GetExitCodeProcess(process.hProcess, &code)) run.status = static_cast<int>(code);
  ::CloseHandle(process.hProcess);
  run.out = CorvantSpace::testing::readFileBytes(outPath);
  run.err = CorvantSpace::testing::readFileBytes(errPath);
  return run;
}

bool onPath(const std::string& program) {
  const std::wstring name = wide(program);
  wchar_t found[MAX_PATH];
  if (::SearchPathW(nullptr, name.c_str(), nullptr, MAX_PATH, found, nullptr) != 0) return true;
  return ::SearchPathW(nullptr, name.c_str(), L".exe", MAX_PATH, found, nullptr) != 0;
}

bool runningAsSuperuser() { return false; }

bool hasPosixPermissions() { return false; }

std::string fuseUnavailable() { return "no FUSE file systems on this platform"; }

}  // namespace testing
}  // namespace CorvantSpace
