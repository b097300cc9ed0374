# The package as a host uses it: install, find_package, build, run.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME package_consumer
    COMMAND "${CMAKE_COMMAND}"
      "-DBUILD_DIR=${PROJECT_BINARY_DIR}"
      "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
      "-DWORK_DIR=${PROJECT_BINARY_DIR}/package-test"
      -P "${PROJECT_SOURCE_DIR}/tests/package/check-package.cmake")
  set_tests_properties(package_consumer PROPERTIES TIMEOUT 300)
endif()
