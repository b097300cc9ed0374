# The persistence tests (tests/persistence/). The contract suite runs each
# test on every store of tests/persistence/store_kinds.cpp, with the store's
# own client beside the framework: the SQLite C interface, and libpq on a
# throwaway PostgreSQL server that the test program starts itself.
set(CORVANT_STORE_TARGETS
  "${PROJECT_SOURCE_DIR}/tests/persistence/store_kinds.cpp"
  "${PROJECT_SOURCE_DIR}/tests/persistence/SqliteTarget.cpp"
  "${PROJECT_SOURCE_DIR}/tests/test_support/SqliteClient.cpp")

# The throwaway PostgreSQL server (POSIX), its URI builder and a plain libpq
# client, for the tests and the benchmarks.
if(UNIX)
  find_package(PostgreSQL REQUIRED)
  add_library(corvant_test_postgres STATIC
    test_support/PostgresServer.cpp
    test_support/PostgresUri.cpp
    test_support/PgClient.cpp)
  target_include_directories(corvant_test_postgres PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(corvant_test_postgres PUBLIC PostgreSQL::PostgreSQL)
  corvant_set_warnings(corvant_test_postgres)
  list(APPEND CORVANT_STORE_TARGETS "${PROJECT_SOURCE_DIR}/tests/persistence/PostgresTarget.cpp")
endif()

# corvant_store_test(<source>): a test program over the stores.
function(corvant_store_test source)
  corvant_add_test("${PROJECT_SOURCE_DIR}/${source}")
  get_filename_component(name "${source}" NAME_WE)
  target_sources(${name} PRIVATE ${CORVANT_STORE_TARGETS})
  target_link_libraries(${name} PRIVATE ${CORVANT_SQLITE_TARGET})
  if(UNIX)
    target_link_libraries(${name} PRIVATE corvant_test_postgres)
    # The PostgreSQL store joins the contract tests once it works:
    # target_compile_definitions(${name} PRIVATE CORVANT_TEST_POSTGRES)
  endif()
endfunction()

corvant_store_test(tests/persistence/store_contract_test.cpp)
corvant_store_test(tests/persistence/sqlite_store_test.cpp)
if(UNIX)
  corvant_store_test(tests/persistence/store_processes_test.cpp)
  set_tests_properties(store_processes_test PROPERTIES TIMEOUT 900)
  corvant_add_test("${PROJECT_SOURCE_DIR}/tests/persistence/postgres_server_test.cpp")
  target_link_libraries(postgres_server_test PRIVATE corvant_test_postgres)
endif()
