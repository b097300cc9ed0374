# Persistence under faults, on real SQLite files (POSIX: fork, signals,
# permissions, resource limits, mount namespaces). Each tests/faults/*_test.cpp
# is one GoogleTest program linking the shipped libraries as a host does.
# Label "faults".
if(UNIX)
  file(GLOB CORVANT_FAULT_TESTS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/faults/*_test.cpp")
  foreach(source IN LISTS CORVANT_FAULT_TESTS)
    get_filename_component(name "${source}" NAME_WE)
    set(name "faults_${name}")
    add_executable(${name} "${source}")
    target_link_libraries(${name} PRIVATE corvant_basicdata corvant_test_support
      ${CORVANT_SQLITE_TARGET} GTest::gtest GTest::gtest_main Threads::Threads)
    corvant_set_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 LABELS "faults")
  endforeach()
endif()
