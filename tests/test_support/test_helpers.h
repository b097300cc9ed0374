// Small helpers that many tests share: the manager and its close, a
// double's bits, a sleep that outlasts signals. Header-only.
#ifndef CORVANT_TESTS_TEST_SUPPORT_TEST_HELPERS_H
#define CORVANT_TESTS_TEST_SUPPORT_TEST_HELPERS_H

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "framework/InstanceDataManager.h"

#if !defined(_WIN32)
#include <time.h>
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
#endif

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TESTS_TEST_SUPPORT_TEST_HELPERS_H
