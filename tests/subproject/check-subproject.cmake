# Configures tests/subproject (a host that add_subdirectory's the project)
# without a build type, builds and runs it, and checks that the project
# imposed no build type and brought no tests and no installation with it.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... [-DGENERATOR=... -DCXX_COMPILER=... -DC_COMPILER=...]
#         -P check-subproject.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(build "${WORK_DIR}/build")

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CorvantRun.cmake")

set(args "-DCORVANT_SOURCE_DIR=${SOURCE_DIR}")
if(GENERATOR)
  list(APPEND args -G "${GENERATOR}")
endif()
if(CXX_COMPILER)
  list(APPEND args "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_C_COMPILER=${C_COMPILER}")
endif()
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/subproject" -B "${build}" ${args})
if(LAST_ERROR MATCHES "CMake Warning")
  message(FATAL_ERROR "the subproject configures with warnings:\n${LAST_ERROR}")
endif()

file(STRINGS "${build}/CMakeCache.txt" build_type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT build_type STREQUAL "CMAKE_BUILD_TYPE:STRING=")
  message(FATAL_ERROR "the subproject set the host's build type: ${build_type}")
endif()

run("${CMAKE_COMMAND}" --build "${build}" --parallel 4)
run("${build}/subproject_consumer" "${WORK_DIR}/ship.db")
message(STATUS "consumer: ${LAST_OUTPUT}")

# Nothing of the project's own tests is registered.
run("${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -N)
if(NOT LAST_OUTPUT MATCHES "Total Tests: 0")
  message(FATAL_ERROR "the subproject registers tests:\n${LAST_OUTPUT}")
endif()

# And nothing is installed.
run("${CMAKE_COMMAND}" --install "${build}" --prefix "${WORK_DIR}/prefix")
file(GLOB_RECURSE installed "${WORK_DIR}/prefix/*")
if(installed)
  message(FATAL_ERROR "the subproject installs files: ${installed}")
endif()
