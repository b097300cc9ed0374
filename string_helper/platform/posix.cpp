// The platform seam on POSIX systems (see platform.h).
#include "string_helper/platform/platform.h"

#include "string_helper/cp936.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/random.h>
#endif

namespace CorvantSpace {
namespace internal::platform {

// ---- Code pages -----------------------------------------------------------

// No system ANSI code page here: it is code page 936 as Windows maps it.
void ansiToUtf8(const char* text, std::size_t n, std::string& out) { internal::toUtf8(text, n, out); }

void utf8ToAnsi(const char* text, std::size_t n, std::string& out) { internal::fromUtf8(text, n, out); }

const bool kCodePagesReadOnlyTheLengthGiven = true;

// ---- Clock ----------------------------------------------------------------

ClockReading readClock() {
  timespec now{};
  // CLOCK_REALTIME cannot fail with a valid clock id and pointer.
  clock_gettime(CLOCK_REALTIME, &now);
  return ClockReading{static_cast<std::int64_t>(now.tv_sec),
                      static_cast<int>(now.tv_nsec / 1000000)};
}

bool toLocalTime(std::int64_t seconds, std::tm& out) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  if (static_cast<std::int64_t>(t) != seconds) {
    return false;  // beyond a 32-bit time_t
  }
  return localtime_r(&t, &out) != nullptr;
}

bool fromLocalTime(std::tm& local, std::int64_t& seconds) {
  // mktime answers -1 both for failure and for 1969-12-31 23:59:59 UTC; it
  // fills tm_wday only on success, so a day of week of -1 tells them apart.
  local.tm_wday = -1;
  const std::time_t t = mktime(&local);
  if (t == static_cast<std::time_t>(-1) && local.tm_wday == -1) {
    return false;
  }
  seconds = static_cast<std::int64_t>(t);
  return true;
}

// ---- Identifiers ----------------------------------------------------------

namespace {

// Fills [bytes, bytes+n) from the kernel's random source.
bool randomBytes(unsigned char* bytes, std::size_t n) {
  std::size_t done = 0;
#if defined(__linux__)
  while (done < n) {
    const ssize_t got = getrandom(bytes + done, n - done, 0);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // ENOSYS (old kernel) or a seccomp refusal: try the device
    }
  }
  if (done == n) {
    return true;
  }
#endif
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  while (done < n) {
    const ssize_t got = read(fd, bytes + done, n - done);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(fd);
  return done == n;
}

}  // namespace

bool newGuid(GuidFields& out) {
  unsigned char b[16];
  if (!randomBytes(b, sizeof b)) {
    return false;
  }
  out.data1 = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
              (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
  out.data2 = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
  // Version 4 in the top nibble of data3.
  out.data3 = static_cast<std::uint16_t>((((b[6] & 0x0F) | 0x40) << 8) | b[7]);
  // Variant 10 in the top two bits of data4[0].
  out.data4[0] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  for (int i = 1; i < 8; ++i) {
    out.data4[i] = b[8 + i];
  }
  return true;
}

// ---- File status ----------------------------------------------------------

bool fileTypeBits(const char* path, unsigned& typeBits) {
  struct stat st {};
  if (stat(path, &st) != 0) {
    return false;
  }
  // The POSIX file type is a field, not a set of bits: a block device
  // (0060000) or a socket (0140000) has the directory bit set too, so the
  // type is asked for by name rather than by mask.
  if (S_ISDIR(st.st_mode)) {
    typeBits = kDirectoryBit;
  } else if (S_ISREG(st.st_mode)) {
    typeBits = kRegularFileBit;
  } else {
    typeBits = 0;
  }
  return true;
}

bool fileTypeBitsOfUtf8Path(const char* path, unsigned& typeBits) { return fileTypeBits(path, typeBits); }

}  // namespace internal::platform
}  // namespace CorvantSpace
