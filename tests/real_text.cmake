# The text of REAL column values (framework/RealText.cpp) against
# std::to_chars. The function is internal to the persistence library, so the
# test compiles its source itself.
add_executable(real_text_test
  "${PROJECT_SOURCE_DIR}/tests/real_text/real_text_test.cpp"
  "${PROJECT_SOURCE_DIR}/framework/RealText.cpp")
target_include_directories(real_text_test PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(real_text_test PRIVATE GTest::gtest GTest::gtest_main)
corvant_set_warnings(real_text_test)
add_test(NAME real_text_test COMMAND real_text_test)
set_tests_properties(real_text_test PROPERTIES TIMEOUT 600)
