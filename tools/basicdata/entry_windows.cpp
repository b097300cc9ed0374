// The basicdata program on Windows.
//
// - The command line is taken as UTF-16 (wmain) and handed on as UTF-8.
// - The program's manifest (basicdata.manifest) makes UTF-8 its ANSI code
//   page, so that the narrow names it gives the libraries (which take narrow
//   paths in the ANSI code page) are UTF-8 too, whatever the system's code
//   page is. Windows 10 1903 and later, and Wine, honour it.
// - While standard output or standard error is a console, the console's
//   output code page is UTF-8, so that messages naming files in any script
//   read correctly; the console's own page is put back at the end. Output to
//   a file or a pipe is UTF-8 bytes as on every other platform.
// - Standard output and error are binary: the tool writes the same bytes as
//   on every other platform (lines end in LF), so that its JSON and CSV are
//   one text everywhere.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include <string>
#include <vector>

#include "tools/basicdata/tool_main.h"

namespace {

std::string toUtf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size) - 1);  // the terminating NUL
  return out;
}

bool isConsole(DWORD which) {
  DWORD mode = 0;
  const HANDLE handle = ::GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// UTF-8 as the console's output code page for the lifetime of this object.
class Utf8ConsoleOutput {
 public:
  Utf8ConsoleOutput() {
    if (!isConsole(STD_OUTPUT_HANDLE) && !isConsole(STD_ERROR_HANDLE)) return;
    m_previous = ::GetConsoleOutputCP();
    if (m_previous == CP_UTF8 || ::SetConsoleOutputCP(CP_UTF8) == 0) m_previous = 0;
  }
  ~Utf8ConsoleOutput() {
    if (m_previous != 0) ::SetConsoleOutputCP(m_previous);
  }
  Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
  Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

 private:
  UINT m_previous = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(toUtf8(argv[i]));
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  const Utf8ConsoleOutput console;
  return CorvantSpace::tool::toolMain(argc, pointers.data());
}
