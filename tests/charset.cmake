# The character sets beside ICU (Debian libicu-dev), linked into this test
# only. ICU is a declared test dependency: without it the configuration fails.
if(NOT WIN32)
  find_package(ICU REQUIRED COMPONENTS uc)
  add_executable(charset_icu_test "${PROJECT_SOURCE_DIR}/tests/icu/charset_icu_test.cpp")
  target_link_libraries(charset_icu_test PRIVATE corvant_basicdata ICU::uc GTest::gtest GTest::gtest_main)
  corvant_set_warnings(charset_icu_test)
  add_test(NAME charset_icu_test COMMAND charset_icu_test)
  set_tests_properties(charset_icu_test PROPERTIES TIMEOUT 600)
endif()
