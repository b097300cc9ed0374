// main() of the suite's GoogleTest programs: GoogleTest's own, except that
//
// - a run in which nothing failed but some test was skipped (GTEST_SKIP)
//   ends with exit status kSkippedStatus, which ctest reports as "Skipped"
//   (SKIP_RETURN_CODE in tests/CMakeLists.txt) instead of "Passed". A
//   failure stays a failure whatever else was skipped;
// - given a results folder (GTEST_OUTPUT=xml:FOLDER/, or FOLDER\ on
//   Windows) and CORVANT_GTEST_RESULT_NAME (the ctest entry's name, which
//   tests/CMakeLists.txt gives every entry), the results go to
//   FOLDER/NAME.xml: two entries that run one program (built and installed,
//   say) each write a file of their own instead of the later overwriting
//   the earlier's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
constexpr int kSkippedStatus = 77;

void nameTheResultFile() {
  const char* name = std::getenv("CORVANT_GTEST_RESULT_NAME");
  if (name == nullptr || *name == '\0') return;
  const std::string output = GTEST_FLAG_GET(output);
  if (output.rfind("xml:", 0) != 0 || output.size() == 4) return;
  const char last = output.back();
  if (last != '/' && last != '\\') return;
  GTEST_FLAG_SET(output, output + name + ".xml");
}
}  // namespace

int main(int argc, char** argv) {
  // Before the initialisation, which sets up the results file: the flag
  // holds GTEST_OUTPUT already, the command line's --gtest_output comes after.
  nameTheResultFile();
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result != 0) return result;
  return testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? kSkippedStatus : 0;
}
