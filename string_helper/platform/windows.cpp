// The platform seam on Windows (see platform.h).
#include "string_helper/platform/platform.h"

#include <windows.h>

#include <cstring>
#include <vector>
#include <errno.h>
#include <objbase.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace CorvantSpace {
namespace internal::platform {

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

const bool kCodePagesReadOnlyTheLengthGiven = false;

// ---- Clock ----------------------------------------------------------------

// _time64 gives the calendar seconds and GetLocalTime the milliseconds. Both
// read the one system clock, so when _time64 shows the same second before and
// after GetLocalTime, and GetLocalTime's second of the minute is that
// second's (time-zone offsets are whole minutes), its milliseconds belong to
// that very second. The pair can disagree only when a second boundary falls
// between the reads, so a second attempt agrees unless the clock is being
// set at that moment; after a few attempts the last seconds are kept with
// milliseconds 0 rather than a count from another second.
ClockReading readClock() {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const __time64_t before = _time64(nullptr);
    SYSTEMTIME local;
    GetLocalTime(&local);
    const __time64_t after = _time64(nullptr);
    const std::int64_t inMinute = ((before % 60) + 60) % 60;
    if (before == after && inMinute == local.wSecond && local.wMilliseconds < 1000) {
      return ClockReading{static_cast<std::int64_t>(before), static_cast<int>(local.wMilliseconds)};
    }
  }
  return ClockReading{static_cast<std::int64_t>(_time64(nullptr)), 0};
}

bool toLocalTime(std::int64_t seconds, std::tm& out) {
  const __time64_t t = static_cast<__time64_t>(seconds);
  return _localtime64_s(&out, &t) == 0;
}

bool fromLocalTime(std::tm& local, std::int64_t& seconds) {
  // _mktime64 serves 1970 to 3000 only, so its -1 always means failure.
  const __time64_t t = _mktime64(&local);
  if (t == static_cast<__time64_t>(-1)) {
    return false;
  }
  seconds = static_cast<std::int64_t>(t);
  return true;
}

// ---- Identifiers ----------------------------------------------------------

bool newGuid(GuidFields& out) {
  GUID guid;
  if (CoCreateGuid(&guid) != 0) {
    return false;
  }
  out.data1 = guid.Data1;
  out.data2 = guid.Data2;
  out.data3 = guid.Data3;
  for (int i = 0; i < 8; ++i) {
    out.data4[i] = guid.Data4[i];
  }
  return true;
}

// ---- File status ----------------------------------------------------------

bool fileTypeBits(const char* path, unsigned& typeBits) {
  struct _stat64i32 st;
  unsigned mode = 0;
  if (_stat64i32(path, &st) == 0) {
    mode = st.st_mode;
  } else if (errno == EOVERFLOW) {
    // A runtime may refuse a file of 2 GiB or more because its size does not
    // fit this record; the file exists, so ask again with a 64-bit size.
    struct _stat64 wide;
    if (_stat64(path, &wide) != 0) {
      return false;
    }
    mode = wide.st_mode;
  } else {
    return false;
  }
  typeBits = mode & (kDirectoryBit | kRegularFileBit);
  return true;
}

bool fileTypeBitsOfUtf8Path(const char* path, unsigned& typeBits) {
  const int units = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
  if (units <= 0) return false;
  std::vector<wchar_t> wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), units);
  struct _stat64i32 st;
  unsigned mode = 0;
  if (_wstat64i32(wide.data(), &st) == 0) {
    mode = st.st_mode;
  } else if (errno == EOVERFLOW) {
    // As fileTypeBits: a file of 2 GiB or more asked again with a 64-bit size.
    struct _stat64 large;
    if (_wstat64(wide.data(), &large) != 0) return false;
    mode = large.st_mode;
  } else {
    return false;
  }
  typeBits = mode & (kDirectoryBit | kRegularFileBit);
  return true;
}

}  // namespace internal::platform
}  // namespace CorvantSpace
