# The package as a host uses it: install, find_package, build, run. A cross
# build builds the host with its toolchain and runs it with its emulator.
add_test(NAME package_consumer
  COMMAND "${CMAKE_COMMAND}"
    "-DBUILD_DIR=${PROJECT_BINARY_DIR}"
    "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "-DWORK_DIR=${PROJECT_BINARY_DIR}/package-test"
    "-DTOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}"
    "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
    -P "${PROJECT_SOURCE_DIR}/tests/package/check-package.cmake")
set_tests_properties(package_consumer PROPERTIES TIMEOUT 300)
