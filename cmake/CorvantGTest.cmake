# GoogleTest for the tests: the installed package (find_package) on a native
# build; for a cross build, the sources that Debian's googletest package
# installs, built here for the target with the project's compiler.
# Either way the targets GTest::gtest, GTest::gtest_main, GTest::gmock and
# GTest::gmock_main exist afterwards.
if(CMAKE_CROSSCOMPILING AND EXISTS "/usr/src/googletest/CMakeLists.txt")
  set(_corvant_gtest_default "/usr/src/googletest")
else()
  set(_corvant_gtest_default "")
endif()
set(CORVANT_GTEST_SOURCE_DIR "${_corvant_gtest_default}" CACHE PATH
    "GoogleTest sources to build with the project (empty: find_package(GTest))")

if(CORVANT_GTEST_SOURCE_DIR)
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    # SYSTEM: the project's warning set does not apply to GoogleTest's headers.
    add_subdirectory("${CORVANT_GTEST_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/_deps/googletest"
                     EXCLUDE_FROM_ALL SYSTEM)
  endif()
  foreach(_corvant_gtest_lib gtest gtest_main gmock gmock_main)
    if(TARGET ${_corvant_gtest_lib} AND NOT TARGET GTest::${_corvant_gtest_lib})
      add_library(GTest::${_corvant_gtest_lib} ALIAS ${_corvant_gtest_lib})
    endif()
  endforeach()
elseif(CMAKE_CROSSCOMPILING AND WIN32)
  message(FATAL_ERROR "The Windows cross build compiles GoogleTest from its sources: install Debian's "
          "googletest package or set CORVANT_GTEST_SOURCE_DIR")
else()
  find_package(GTest REQUIRED)
endif()
