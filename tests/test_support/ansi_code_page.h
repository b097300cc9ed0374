// The ANSI code page of the system the tests run on, decided without the
// code under test: the code-page tests must fail, never skip, when the
// library's own conversion is broken.
#ifndef CORVANT_TESTS_TEST_SUPPORT_ANSI_CODE_PAGE_H
#define CORVANT_TESTS_TEST_SUPPORT_ANSI_CODE_PAGE_H

#include <cstdlib>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace CorvantSpace {
namespace testing {

// 936 off Windows, where the library carries that code page by
// construction; the system's GetACP() on Windows.
inline unsigned ansiCodePage() {
#ifdef _WIN32
  return GetACP();
#else
  return 936;
#endif
}

// The code page that CORVANT_EXPECT_ANSI_CODE_PAGE demands, or 0 when it is
// not set. When it is set, a system with another code page is a failure of
// the test set-up, not a reason to skip.
inline unsigned expectedAnsiCodePage() {
  const char* expected = std::getenv("CORVANT_EXPECT_ANSI_CODE_PAGE");
  if (expected == nullptr || *expected == '\0') return 0;
  return static_cast<unsigned>(std::strtoul(expected, nullptr, 10));
}

}  // namespace testing
}  // namespace CorvantSpace

// In a test body or SetUp: fails when CORVANT_EXPECT_ANSI_CODE_PAGE names
// another code page than the system's, skips when the system's code page is
// not 936 and none was demanded, and goes on otherwise.
#define CORVANT_REQUIRE_ANSI_CODE_PAGE_936()                                                          \
  do {                                                                                                \
    const unsigned corvantExpected = ::CorvantSpace::testing::expectedAnsiCodePage();                 \
    const unsigned corvantActual = ::CorvantSpace::testing::ansiCodePage();                           \
    if (corvantExpected != 0) {                                                                       \
      ASSERT_EQ(corvantActual, corvantExpected) << "CORVANT_EXPECT_ANSI_CODE_PAGE names another code page"; \
    }                                                                                                 \
    if (corvantActual != 936) GTEST_SKIP() << "the ANSI code page of this system is " << corvantActual; \
  } while (0)

#endif  // CORVANT_TESTS_TEST_SUPPORT_ANSI_CODE_PAGE_H
