# The basicdata tool: unit tests of its value texts and file forms, and
# integration tests that run the program itself, once as built and once as
# installed (into a folder of the build tree). The integration tests start
# the program through the child-process seam of tests/test_support, so they
# run under Wine too in the Windows build.
if(TARGET basicdata AND TARGET basicdata_tool_core)
  set(_basicdata_tests "${PROJECT_SOURCE_DIR}/tools/basicdata/tests")

  add_executable(basicdata_values_test "${_basicdata_tests}/basicdata_values_test.cpp")
  target_link_libraries(basicdata_values_test PRIVATE basicdata_tool_core GTest::gtest GTest::gtest_main)
  corvant_set_warnings(basicdata_values_test)
  add_test(NAME basicdata_values_test COMMAND basicdata_values_test)
  set_tests_properties(basicdata_values_test PROPERTIES TIMEOUT 600)

  add_executable(basicdata_cli_test
    "${_basicdata_tests}/basicdata_cli_test.cpp"
    "${_basicdata_tests}/RunTool.cpp")
  target_link_libraries(basicdata_cli_test PRIVATE corvant_basicdata corvant_test_support
    basicdata_json ${CORVANT_SQLITE_TARGET} GTest::gtest GTest::gtest_main)
  target_compile_definitions(basicdata_cli_test PRIVATE
    BASICDATA_BUILT_BIN="$<TARGET_FILE:basicdata>"
    BASICDATA_EXPECTED_VERSION="${PROJECT_VERSION}")
  corvant_set_warnings(basicdata_cli_test)
  add_dependencies(basicdata_cli_test basicdata)

  add_test(NAME basicdata_cli_test COMMAND basicdata_cli_test)
  set_tests_properties(basicdata_cli_test PROPERTIES TIMEOUT 600)

  if(UNIX AND NOT CMAKE_CROSSCOMPILING)
    # The installed program: the project installed into a folder of its own,
    # then the same tests against bin/basicdata there.
    set(_basicdata_prefix "${PROJECT_BINARY_DIR}/basicdata-test-install")
    add_test(NAME basicdata_install
      COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}" --prefix "${_basicdata_prefix}")
    set_tests_properties(basicdata_install PROPERTIES FIXTURES_SETUP basicdata_installed)
    add_test(NAME basicdata_cli_installed_test COMMAND basicdata_cli_test)
    set_tests_properties(basicdata_cli_installed_test PROPERTIES
      FIXTURES_REQUIRED basicdata_installed
      ENVIRONMENT "BASICDATA_BIN=${_basicdata_prefix}/${CMAKE_INSTALL_BINDIR}/basicdata"
      TIMEOUT 600)

    # The README's main job, as scripts/run-main runs it after the build; the
    # demo checks its own outcome and exits non-zero when it is wrong.
    find_program(CORVANT_BASH bash)
    if(CORVANT_BASH)
      set(_basicdata_demo_dir "${PROJECT_BINARY_DIR}/basicdata-demo")
      file(MAKE_DIRECTORY "${_basicdata_demo_dir}")
      add_test(NAME basicdata_demo
        COMMAND "${CORVANT_BASH}" "${PROJECT_SOURCE_DIR}/scripts/demo" "${PROJECT_BINARY_DIR}"
        WORKING_DIRECTORY "${_basicdata_demo_dir}")
      set_tests_properties(basicdata_demo PROPERTIES TIMEOUT 120)
    endif()
  endif()
endif()
