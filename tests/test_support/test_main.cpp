// main() of the suite's GoogleTest programs: GoogleTest's own, except that a
// run in which nothing failed but some test was skipped (GTEST_SKIP) ends
// with exit status kSkippedStatus, which ctest reports as "Skipped"
// (SKIP_RETURN_CODE in tests/CMakeLists.txt) instead of "Passed". A failure
// stays a failure whatever else was skipped.
#include <gtest/gtest.h>

namespace {
constexpr int kSkippedStatus = 77;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result != 0) return result;
  return testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? kSkippedStatus : 0;
}
