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
namespace internal::platform {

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
// Whether the two above read only [text, text+n), so that a text without a
// NUL after it may be given (POSIX: code page 936 here, true); false where
// the system's services read up to the NUL (Windows).
extern const bool kCodePagesReadOnlyTheLengthGiven;

// ---- Clock ----------------------------------------------------------------

// One reading of the clock: calendar seconds since 1970-01-01 00:00 UTC and
// the milliseconds (0 to 999) within that second. Both fields come from the
// same instant. POSIX: clock_gettime(CLOCK_REALTIME). Windows: _time64 for
// the seconds and GetLocalTime for the milliseconds, read so that they agree
// (see windows.cpp).
struct ClockReading {
  std::int64_t seconds;
  int milliseconds;
};
ClockReading readClock();
// Breaks `seconds` down into local time in `out`, which belongs to the
// caller (localtime_r, _localtime64_s); false when the platform cannot
// (Windows: before 1970 or after the year 3000).
[[nodiscard]] bool toLocalTime(std::int64_t seconds, std::tm& out);
// Turns a broken-down local time back into calendar seconds (mktime,
// _mktime64), normalising `local`; false when the platform cannot.
[[nodiscard]] bool fromLocalTime(std::tm& local, std::int64_t& seconds);

// ---- Identifiers ----------------------------------------------------------

// A new random GUID, field by field. POSIX: 16 bytes of getrandom (or
// /dev/urandom) shaped as an RFC 4122 version 4 identifier (version nibble 4
// in data3, variant bits 10 at the top of data4[0]). Windows: CoCreateGuid.
// False when the system cannot make one; `out` is then unspecified.
struct GuidFields {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};
[[nodiscard]] bool newGuid(GuidFields& out);

// ---- File status ----------------------------------------------------------

// The type of what `path` names (stat, _stat64i32; links are followed), as
// 0x4000 for a directory, 0x8000 for a regular file and 0 for anything else;
// false when the status call fails.
constexpr unsigned kDirectoryBit = 0x4000;
constexpr unsigned kRegularFileBit = 0x8000;
[[nodiscard]] bool fileTypeBits(const char* path, unsigned& typeBits);
// fileTypeBits of a path in UTF-8 (the C interface's paths). Windows: the
// path converted to UTF-16 for _wstat64i32; elsewhere paths are bytes, and
// this is fileTypeBits.
bool fileTypeBitsOfUtf8Path(const char* path, unsigned& typeBits);

}  // namespace internal::platform
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_PLATFORM_PLATFORM_H
