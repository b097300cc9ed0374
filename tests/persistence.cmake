# The persistence tests read the file with the SQLite C interface as a second client.
target_link_libraries(persistence_test PRIVATE ${CORVANT_SQLITE_TARGET})

# Several processes saving into one file (POSIX: fork).
if(UNIX)
  add_executable(multiprocess_save_test "${PROJECT_SOURCE_DIR}/tests/multiprocess/multiprocess_save_test.cpp")
  target_link_libraries(multiprocess_save_test PRIVATE corvant_basicdata corvant_test_support
    ${CORVANT_SQLITE_TARGET} GTest::gtest GTest::gtest_main)
  corvant_set_warnings(multiprocess_save_test)
  add_test(NAME multiprocess_save_test COMMAND multiprocess_save_test)
  set_tests_properties(multiprocess_save_test PROPERTIES TIMEOUT 600)
endif()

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

  corvant_add_test("${PROJECT_SOURCE_DIR}/tests/persistence/postgres_server_test.cpp")
  target_link_libraries(postgres_server_test PRIVATE corvant_test_postgres)
endif()
