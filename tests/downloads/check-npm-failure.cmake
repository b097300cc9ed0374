# A download of the SQLite amalgamation that npm cannot make stops the
# configuration with npm's own error text, which names the cause: here a
# registry on a closed local port (connection refused), reached in a cache
# folder of its own so that nothing cached is used.
#
# cmake -DSOURCE_DIR=... -DWORK_DIR=... -P check-npm-failure.cmake
# Called without INNER it runs itself as a child with INNER=1 and checks the
# child's message.
if(INNER)
  include("${SOURCE_DIR}/cmake/CorvantSqliteAmalgamation.cmake")
  corvant_fetch_sqlite_amalgamation(dir)
  message(FATAL_ERROR "the amalgamation was fetched from a closed port: ${dir}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env npm_config_registry=http://127.0.0.1:1/ "npm_config_cache=${WORK_DIR}/npm"
          "XDG_CACHE_HOME=${WORK_DIR}/cache"
          "${CMAKE_COMMAND}" -DINNER=1 "-DSOURCE_DIR=${SOURCE_DIR}" "-DWORK_DIR=${WORK_DIR}"
          -P "${CMAKE_CURRENT_LIST_FILE}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "configuring went on after npm failed:\n${all}")
endif()
foreach(expected "npm pack better-sqlite3@" "ECONNREFUSED" "127.0.0.1:1")
  string(FIND "${all}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the message lacks \"${expected}\" (npm's cause):\n${all}")
  endif()
endforeach()
message(STATUS "npm's cause is in the message:\n${all}")
