# Installs the build into a fresh prefix, builds tests/package against it
# with find_package, runs the consumer on a new database, and checks with the
# sqlite3 client (when there is one) what it stored.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -P check-package.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(LAST_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(header framework/InstanceDataManager.h framework/DAO.h framework/Mapper.h
        basic_data/BasicDataDAO.h basic_data/BasicDataMapper.h string_helper/StringHelper.h)
  file(READ "${prefix}/include/${header}" text)
  if(text MATCHES "sqlite3\\.h")
    message(FATAL_ERROR "installed header ${header} includes sqlite3.h")
  endif()
endforeach()
file(GLOB_RECURSE installed_headers "${prefix}/include/*.h")
foreach(header IN LISTS installed_headers)
  file(READ "${header}" text)
  if(text MATCHES "sqlite3\\.h")
    message(FATAL_ERROR "installed header ${header} includes sqlite3.h")
  endif()
endforeach()

run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/package" -B "${WORK_DIR}/build"
    "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_BUILD_TYPE=Release)
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
set(db "${WORK_DIR}/ship.db")
run("${WORK_DIR}/build/package_consumer" "${db}")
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
endif()
