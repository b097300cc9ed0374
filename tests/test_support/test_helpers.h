// Small helpers that many tests share: the manager and its close, a
// double's bits, a sleep that outlasts signals, a pipe read to its end.
// Header-only.
#ifndef CORVANT_TESTS_TEST_SUPPORT_TEST_HELPERS_H
#define CORVANT_TESTS_TEST_SUPPORT_TEST_HELPERS_H

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "framework/InstanceDataManager.h"

#if !defined(_WIN32)
#include <time.h>
#include <unistd.h>
#endif

namespace CorvantSpace::testing {

// The process's one InstanceDataManager.
inline InstanceDataManager& idm() { return *InstanceDataManager::instance(); }

// Closes the manager's database (nothing open is fine). A refused close (a
// transaction left open) fails the test: what follows would run on a
// database the test meant to have shut.
inline void closeDatabase() {
  const ResultMsg closed = idm().close();
  EXPECT_TRUE(closed.ok()) << closed.msg;
}

// The 64 bits of `value` (so that -0.0 differs from 0.0 and NaNs compare).
inline std::uint64_t bitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

#if !defined(_WIN32)
// Sleeps `us` microseconds, the whole time even when a signal interrupts.
inline void sleepMicroseconds(long us) {
  timespec t{us / 1000000, (us % 1000000) * 1000};
  while (nanosleep(&t, &t) != 0) {
  }
}

// Everything `fd` gives until its end (or a failed read), a read that a
// signal interrupts tried again.
inline std::string readToEnd(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}
#endif

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TESTS_TEST_SUPPORT_TEST_HELPERS_H
