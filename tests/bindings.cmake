# The Python and C# bindings (bindings/), as hosts on this machine use them:
# Debian's Python with pytest, and Mono. Linux builds only, the programs
# running the shared library of this build; not in a sanitizer build, whose
# library only loads into a program built with the sanitizer's runtime (the
# C interface under the sanitizers is the C interface's own tests).
if(UNIX AND NOT CMAKE_CROSSCOMPILING AND NOT CORVANT_SANITIZE)
  # Debian's own interpreter, the one that python3-pytest serves (a python3
  # earlier on PATH, a virtual environment say, may lack pytest).
  find_program(CORVANT_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  set(_python_env
    "CORVANT_LIBRARY=$<TARGET_FILE:corvant_basicdata>"
    "PYTHONPATH=${PROJECT_SOURCE_DIR}/bindings/python"
    PYTHONDONTWRITEBYTECODE=1)
  set(_pytest "${CORVANT_PYTHON3}" -m pytest -p no:cacheprovider -q
              --rootdir "${PROJECT_SOURCE_DIR}/tests/python")
  # Two halves run side by side; the PostgreSQL half beside a throwaway
  # server (corvant_with_postgres starts it and stops it).
  add_test(NAME python_strings_test
    COMMAND ${_pytest} "${PROJECT_SOURCE_DIR}/tests/python/test_strings.py")
  add_test(NAME python_record_test
    COMMAND ${_pytest} "${PROJECT_SOURCE_DIR}/tests/python/test_record.py"
            "${PROJECT_SOURCE_DIR}/tests/python/test_documents.py")
  add_test(NAME python_postgres_test
    COMMAND corvant_with_postgres ${_pytest} "${PROJECT_SOURCE_DIR}/tests/python/test_postgres.py")
  set_tests_properties(python_strings_test python_record_test python_postgres_test PROPERTIES
    ENVIRONMENT "${_python_env}"
    LABELS bindings
    TIMEOUT 300)

  # The package as installed: found through PYTHONPATH alone, the library
  # found from the package's own place.
  if(TEST basicdata_install)
    add_test(NAME python_installed_test
      COMMAND "${CMAKE_COMMAND}" -E env --unset=CORVANT_LIBRARY
        "PYTHONPATH=${_basicdata_prefix}/${CORVANT_INSTALL_PYTHONDIR}" PYTHONDONTWRITEBYTECODE=1
        "${CORVANT_PYTHON3}" "${PROJECT_SOURCE_DIR}/tests/python/installed_check.py" "${_basicdata_prefix}")
    set_tests_properties(python_installed_test PROPERTIES
      FIXTURES_REQUIRED basicdata_installed
      LABELS bindings
      TIMEOUT 120)
  endif()

  # C#: the binding and its test compiled with Mono's mcs, run under mono.
  find_program(CORVANT_MCS mcs REQUIRED)
  find_program(CORVANT_MONO mono REQUIRED)
  set(_csharp_test "${PROJECT_BINARY_DIR}/tests/csharp/CorvantTest.exe")
  add_custom_command(OUTPUT "${_csharp_test}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/tests/csharp"
    COMMAND "${CORVANT_MCS}" -nologo -warn:4 -warnaserror+ -unsafe- -out:${_csharp_test}
            "${PROJECT_SOURCE_DIR}/bindings/csharp/Corvant.cs" "${PROJECT_SOURCE_DIR}/tests/csharp/CorvantTest.cs"
    DEPENDS "${PROJECT_SOURCE_DIR}/bindings/csharp/Corvant.cs" "${PROJECT_SOURCE_DIR}/tests/csharp/CorvantTest.cs"
    COMMENT "Compiling the C# binding's test with mcs"
    VERBATIM)
  add_custom_target(corvant_csharp_test ALL DEPENDS "${_csharp_test}")
  add_test(NAME csharp_binding_test
    COMMAND "${CORVANT_MONO}" --debug "${_csharp_test}" "${PROJECT_BINARY_DIR}/tests/csharp")
  set_tests_properties(csharp_binding_test PROPERTIES
    ENVIRONMENT "LD_LIBRARY_PATH=$<TARGET_FILE_DIR:corvant_basicdata>"
    LABELS bindings
    TIMEOUT 120)

  # The C# example of docs/c-api.md, compiled and run.
  add_test(NAME csharp_document_example
    COMMAND "${CMAKE_COMMAND}" "-DDOCUMENT=${PROJECT_SOURCE_DIR}/docs/c-api.md"
      "-DBINDING=${PROJECT_SOURCE_DIR}/bindings/csharp/Corvant.cs" "-DMCS=${CORVANT_MCS}" "-DMONO=${CORVANT_MONO}"
      "-DWORK_DIR=${PROJECT_BINARY_DIR}/tests/csharp/document-example"
      -P "${PROJECT_SOURCE_DIR}/tests/csharp/document_example.cmake")
  set_tests_properties(csharp_document_example PROPERTIES
    # mono writes the console in the locale's character set.
    ENVIRONMENT "LD_LIBRARY_PATH=$<TARGET_FILE_DIR:corvant_basicdata>;LC_ALL=C.UTF-8"
    LABELS bindings
    TIMEOUT 120)
endif()
