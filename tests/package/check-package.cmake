# Installs the build into a fresh prefix, builds tests/package against it
# with find_package, runs the consumer on a new database, and checks with the
# sqlite3 client (when there is one) what it stored. When the environment
# names a PostgreSQL server (CORVANT_TEST_PG_URI, and PGHOST... for psql, as
# tests/test_support/with_postgres.cpp sets them), the consumer does the
# same on the server, psql checks the table, inserts a second row, and the
# consumer reads it back.
# PUBLIC_HEADERS ('|'-separated): the headers of the targets' HEADERS file
# sets; exactly these are installed, each at its place in the tree, with
# C_INTERFACE_HEADERS (the C interface's file set) beside them in include/corvant/.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DPUBLIC_HEADERS=... -DC_INTERFACE_HEADERS=...
#         -P check-package.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CorvantRun.cmake")

run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
# The package adds one name to include/, corvant/, and keeps the tree's
# folders below it.
file(GLOB include_entries RELATIVE "${prefix}/include" "${prefix}/include/*")
if(NOT include_entries STREQUAL "corvant")
  message(FATAL_ERROR "include/ holds '${include_entries}', not corvant/ alone")
endif()
foreach(header framework/InstanceDataManager.h framework/DAO.h framework/Mapper.h
        basic_data/BasicDataDAO.h basic_data/BasicDataMapper.h string_helper/StringHelper.h)
  file(READ "${prefix}/include/corvant/${header}" text)
  if(text MATCHES "sqlite3\\.h")
    message(FATAL_ERROR "installed header ${header} includes sqlite3.h")
  endif()
endforeach()
file(GLOB_RECURSE installed_headers "${prefix}/include/*.h" "${prefix}/include/*.hpp")

string(REPLACE "|" ";" public_headers "${PUBLIC_HEADERS}")
set(expected "")
foreach(header IN LISTS public_headers)
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${header}")
  list(APPEND expected "${relative}")
endforeach()
# The C interface's headers lie in capi/corvant/, and are installed there too.
string(REPLACE "|" ";" c_interface_headers "${C_INTERFACE_HEADERS}")
foreach(header IN LISTS c_interface_headers)
  file(RELATIVE_PATH relative "${SOURCE_DIR}/capi/corvant" "${header}")
  list(APPEND expected "${relative}")
endforeach()
set(installed "")
foreach(header IN LISTS installed_headers)
  file(RELATIVE_PATH relative "${prefix}/include/corvant" "${header}")
  list(APPEND installed "${relative}")
endforeach()
list(SORT expected)
list(SORT installed)
if(NOT expected OR NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed headers:\n  ${installed}\nthe targets' file sets:\n  ${expected}")
endif()
foreach(header IN LISTS installed_headers)
  file(READ "${header}" text)
  if(text MATCHES "sqlite3\\.h")
    message(FATAL_ERROR "installed header ${header} includes sqlite3.h")
  endif()
endforeach()
foreach(header IN LISTS installed_headers)
  file(READ "${header}" text)
  if(text MATCHES "libpq-fe\\.h")
    message(FATAL_ERROR "installed header ${header} includes libpq-fe.h")
  endif()
endforeach()

# The PostgreSQL store module lies where the persistence library loads it
# from: beside the DLL, or in lib/corvant/.
file(GLOB_RECURSE persistence_library "${prefix}/*corvant_persistence*.so.*" "${prefix}/*corvant_persistence*.dll")
list(GET persistence_library 0 persistence_library)
get_filename_component(persistence_dir "${persistence_library}" DIRECTORY)
if(NOT EXISTS "${persistence_dir}/corvant/libcorvant_store_postgres.so" AND
   NOT EXISTS "${persistence_dir}/corvant_store_postgres.dll")
  message(FATAL_ERROR "the PostgreSQL store module is not installed beside ${persistence_library}")
endif()

set(cross_args "")
if(TOOLCHAIN_FILE)
  set(cross_args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
endif()
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/package" -B "${WORK_DIR}/build"
    "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_BUILD_TYPE=Release ${cross_args})
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
set(db "${WORK_DIR}/ship.db")
if(EMULATOR)
  # Windows: the host finds the installed DLLs beside it.
  file(GLOB dlls "${prefix}/bin/*.dll")
  file(COPY ${dlls} DESTINATION "${WORK_DIR}/build")
  run(${EMULATOR} "${WORK_DIR}/build/package_consumer.exe" "${db}")
  # A narrow path in the ANSI code page: under Wine with code page 936 the
  # host's argv holds the folder name as GBK bytes, and the database must
  # appear in the folder of that Unicode name, nowhere else.
  set(ship_dir "${WORK_DIR}/ansi/船舶")
  file(MAKE_DIRECTORY "${ship_dir}")
  run(${EMULATOR} "${WORK_DIR}/build/package_consumer.exe" "${ship_dir}/ship.db")
  if(NOT EXISTS "${ship_dir}/ship.db")
    message(FATAL_ERROR "the host's database is not in ${ship_dir}")
  endif()
  file(GLOB ansi_entries RELATIVE "${WORK_DIR}/ansi" "${WORK_DIR}/ansi/*")
  if(NOT ansi_entries STREQUAL "船舶")
    message(FATAL_ERROR "beside the folder 船舶: ${ansi_entries}")
  endif()
else()
  run("${WORK_DIR}/build/package_consumer" "${db}")
endif()
message(STATUS "consumer: ${LAST_OUTPUT}")

find_program(SQLITE3_CLIENT sqlite3)
if(SQLITE3_CLIENT)
  run("${SQLITE3_CLIENT}" "${db}" "SELECT count(*) FROM pragma_table_info('T_BasicData_1');")
  string(STRIP "${LAST_OUTPUT}" columns)
  if(NOT columns STREQUAL "45")
    message(FATAL_ERROR "T_BasicData_1 has ${columns} columns, not id and 44")
  endif()
  run("${SQLITE3_CLIENT}" "${db}" "SELECT CLPP_1, CMouldedBreadth_1, CCalflag_8 FROM T_BasicData_1;")
  string(STRIP "${LAST_OUTPUT}" row)
  if(NOT row STREQUAL "0.333333333333333|32.25|8")
    message(FATAL_ERROR "sqlite3 reads '${row}'")
  endif()
endif()

# The same host on a PostgreSQL server.
if(DEFINED ENV{CORVANT_TEST_PG_URI})
  if(EMULATOR)
    message(FATAL_ERROR "the PostgreSQL part of the package test runs on the build machine only")
  endif()
  find_program(PSQL_CLIENT psql REQUIRED)
  set(uri "$ENV{CORVANT_TEST_PG_URI}")
  run("${WORK_DIR}/build/package_consumer" "${uri}")
  message(STATUS "consumer on the server: ${LAST_OUTPUT}")
  string(REGEX MATCH "^id ([0-9]+)" _ "${LAST_OUTPUT}")
  set(first_id "${CMAKE_MATCH_1}")
  function(psql sql)
    run("${PSQL_CLIENT}" -X -A -t -v ON_ERROR_STOP=1 -c "${sql}")
    string(STRIP "${LAST_OUTPUT}" value)
    set(PSQL_VALUE "${value}" PARENT_SCOPE)
  endfunction()
  function(expect_psql sql expected)
    psql("${sql}")
    if(NOT PSQL_VALUE STREQUAL expected)
      message(FATAL_ERROR "psql: ${sql}
  gives '${PSQL_VALUE}', not '${expected}'")
    endif()
  endfunction()
  expect_psql("SELECT count(*) FROM information_schema.columns WHERE table_name = 'T_BasicData_1'" "45")
  expect_psql("SELECT data_type FROM information_schema.columns WHERE table_name = 'T_BasicData_1' AND column_name = 'CCalflag_8'"
              "integer")
  expect_psql("SELECT \"CLPP_1\", \"CMouldedBreadth_1\", \"CCalflag_8\" FROM \"T_BasicData_1\"" "0.333333333333333|32.25|8")
  math(EXPR other_id "${first_id} + 40")
  psql("INSERT INTO \"T_BasicData_1\" (\"id\", \"CLPP_1\") VALUES (${other_id}, 99.5)")
  run("${WORK_DIR}/build/package_consumer" "${uri}" "${other_id}" "99.5" "${first_id}")
  message(STATUS "consumer on the server: ${LAST_OUTPUT}")
  # The table keeps its two rows: the consumer only read.
  expect_psql("SELECT count(*) FROM \"T_BasicData_1\"" "2")
endif()

# pkg-config sees the package too.
find_program(PKG_CONFIG_TOOL pkg-config)
if(PKG_CONFIG_TOOL)
  file(GLOB_RECURSE pc_file "${prefix}/*/corvant_basicdata.pc")
  get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
  run("${PKG_CONFIG_TOOL}" --libs corvant_basicdata)
  if(NOT LAST_OUTPUT MATCHES "-L${prefix}/[^ ]*lib[^ ]* -lcorvant_basicdata")
    message(FATAL_ERROR "pkg-config gives '${LAST_OUTPUT}'")
  endif()
  # The host chooses its own language standard.
  run("${PKG_CONFIG_TOOL}" --cflags corvant_basicdata)
  if(NOT LAST_OUTPUT MATCHES "^-I${prefix}/[^ ]*include/corvant -I${prefix}/[^ ]*include( |$)"
     OR LAST_OUTPUT MATCHES "-std=")
    message(FATAL_ERROR "pkg-config --cflags gives '${LAST_OUTPUT}'")
  endif()
endif()

# Without the PostgreSQL store module (and so without libpq) a host still
# works on files, and opening a URI fails, naming the missing module and
# not the password.
if(EMULATOR)
  file(REMOVE "${WORK_DIR}/build/corvant_store_postgres.dll")
  set(consumer ${EMULATOR} "${WORK_DIR}/build/package_consumer.exe")
else()
  file(REMOVE "${persistence_dir}/corvant/libcorvant_store_postgres.so")
  set(consumer "${WORK_DIR}/build/package_consumer")
endif()
execute_process(COMMAND ${consumer} "postgresql://ship:TopSecret9@127.0.0.1:1/ship"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "^code 14: .*corvant_store_postgres" OR err MATCHES "TopSecret9")
  message(FATAL_ERROR "a URI without the PostgreSQL store module gives (${rc}): ${out}${err}")
endif()
message(STATUS "without the module: ${err}")
run(${consumer} "${WORK_DIR}/without-module.db")
