# Tests of the Windows build only: the DLLs' export and import tables, the
# DLLs as Windows loads them (entry point, version resources), and narrow
# paths in the ANSI code page.
if(WIN32)
  if(CORVANT_MINGW_OBJDUMP)
    get_filename_component(_corvant_binutils_dir "${CORVANT_MINGW_OBJDUMP}" DIRECTORY)
    find_program(CORVANT_MINGW_CXXFILT NAMES x86_64-w64-mingw32-c++filt c++filt
                 HINTS "${_corvant_binutils_dir}" NO_CMAKE_FIND_ROOT_PATH)
    find_program(CORVANT_LLVM_NM NAMES llvm-nm-14 llvm-nm NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    add_test(NAME windows_dll_tables
      COMMAND "${CMAKE_COMMAND}"
        "-DOBJDUMP=${CORVANT_MINGW_OBJDUMP}" "-DCXXFILT=${CORVANT_MINGW_CXXFILT}"
        "-DBASICDATA_DLL=$<TARGET_FILE:corvant_basicdata>"
        "-DPERSISTENCE_DLL=$<TARGET_FILE:corvant_persistence>"
        "-DWORK_DIR=${PROJECT_BINARY_DIR}/dll-tables"
        "-DC_HEADER=${CORVANT_C_INTERFACE_HEADER}" "-DDEF_FILE=${CORVANT_DEF_FILE}"
        "-DIMPORT_LIBRARY=${CORVANT_MSVC_IMPORT_LIBRARY}" "-DNM=${CORVANT_LLVM_NM}"
        -P "${PROJECT_SOURCE_DIR}/tests/windows/check-exports.cmake")
  endif()

  corvant_test(tests/windows/library_entry_windows_test.cpp STANDALONE LIBS version
    DEFINITIONS
      CORVANT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
      CORVANT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
      CORVANT_VERSION_PATCH=${PROJECT_VERSION_PATCH}
      CORVANT_VERSION_TEXT="${PROJECT_VERSION}")
  # Loaded at run time, so built first but not linked.
  add_dependencies(library_entry_windows_test corvant_basicdata corvant_persistence)

  # A host's narrow paths in the ANSI code page.
  corvant_test(tests/windows/ansi_path_windows_test.cpp)

  # basicdata.exe in folders named in Chinese and in Korean, as the Linux
  # side sees the files.
  if(TARGET basicdata AND CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME windows_unicode_folders
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/windows/unicode_folders.sh"
              "$<TARGET_FILE:basicdata>" "${CMAKE_CROSSCOMPILING_EMULATOR}")
    set_tests_properties(windows_unicode_folders PROPERTIES TIMEOUT 300)
  endif()

  # The persistence contract suite's PostgreSQL half under Wine, on the
  # servers of with_pg_servers.sh: once on the plain server, once on the
  # TLS-only one with sslmode=verify-full.
  if(TARGET store_contract_test AND CMAKE_CROSSCOMPILING_EMULATOR)
    foreach(server PLAIN TLS)
      string(TOLOWER "${server}" _server)
      add_test(NAME store_contract_test_postgres_${_server}
        COMMAND bash "${PROJECT_SOURCE_DIR}/tests/windows/with_pg_servers.sh"
                "${CMAKE_CROSSCOMPILING_EMULATOR}" "$<TARGET_FILE:store_contract_test>" "--gtest_filter=*Postgres*")
      set_tests_properties(store_contract_test_postgres_${_server} PROPERTIES
        ENVIRONMENT "CORVANT_TEST_PG_SERVER=${server};CORVANT_GTEST_RESULT_NAME=store_contract_test_postgres_${_server}"
        SKIP_RETURN_CODE 77 TIMEOUT 900)
    endforeach()
  endif()

  # The team database from Windows: the package's host and basicdata.exe
  # under Wine against two throwaway PostgreSQL servers on this machine (one
  # accepting TLS only), which the test starts and stops itself; the host
  # comes from the package test.
  if(TEST package_consumer AND CMAKE_CROSSCOMPILING_EMULATOR)
    set_property(TEST package_consumer APPEND PROPERTY FIXTURES_SETUP corvant_package_host)
    add_test(NAME windows_team_database
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/windows/with_pg_servers.sh"
              bash "${PROJECT_SOURCE_DIR}/tests/windows/team_database.sh"
              "${PROJECT_BINARY_DIR}" "${CMAKE_CROSSCOMPILING_EMULATOR}")
    set_tests_properties(windows_team_database PROPERTIES
      FIXTURES_REQUIRED corvant_package_host TIMEOUT 600)
  endif()
endif()
