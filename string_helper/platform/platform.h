// The seam between StringHelper and the operating system.
//
// posix.cpp implements it on Linux and other POSIX systems, windows.cpp on
// Windows; exactly one of them is built. Everything above the seam is plain
// portable code that tests can feed with fixed inputs.
#ifndef CORVANT_STRING_HELPER_PLATFORM_PLATFORM_H
#define CORVANT_STRING_HELPER_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace CorvantSpace {
namespace platform {

// ---- Code pages -----------------------------------------------------------

// Appends to `out` the UTF-8 form of the ANSI-code-page text [text, text+n),
// which holds no NUL and is followed by one (text[n] == 0). Windows:
// MultiByteToWideChar(CP_ACP, 0) then WideCharToMultiByte(CP_UTF8, 0), each
// counting then converting, length -1; elsewhere code page 936 (cp936.h).
// The result holds no NUL.
void ansiToUtf8(const char* text, std::size_t n, std::string& out);
// Appends to `out` the ANSI-code-page form of the UTF-8 text [text, text+n),
// which holds no NUL and is followed by one. Windows:
// MultiByteToWideChar(CP_UTF8, 0) then WideCharToMultiByte(CP_ACP, 0);
// elsewhere code page 936.
void utf8ToAnsi(const char* text, std::size_t n, std::string& out);

// ---- Clock ----------------------------------------------------------------

// One reading of the clock: calendar seconds since 1970-01-01 00:00 UTC and
// the milliseconds within that second.
struct ClockReading {
  std::int64_t seconds;
  int milliseconds;
};
ClockReading readClock();
// Breaks `seconds` down into local time; false when the platform cannot.
bool toLocalTime(std::int64_t seconds, std::tm& out);
// Turns a broken-down local time back into calendar seconds; false when the
// platform cannot.
bool fromLocalTime(std::tm& local, std::int64_t& seconds);

// ---- Identifiers ----------------------------------------------------------

// A new random GUID, field by field. False when the system cannot make one.
struct GuidFields {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};
bool newGuid(GuidFields& out);

// ---- File status ----------------------------------------------------------

// The file-type bits of `path` (0x4000 directory, 0x8000 regular file, 0 for
// anything else); false when the status call fails.
bool fileTypeBits(const char* path, unsigned& typeBits);

}  // namespace platform
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_PLATFORM_PLATFORM_H
