# The ABI guard's own test: check-abi.cmake run on a small C library whose
# record is taken from a first version, against later versions of it. The
# guard must pass the same library and one that only adds a function, and
# fail one that removes a function, one that changes a function's
# signature, and one that changes the layout of a struct that a public
# header shows.
#   cmake -DABIDW=... -DABIDIFF=... -DC_COMPILER=... -DWORK_DIR=... -P check-guard.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(guard "${CMAKE_CURRENT_LIST_DIR}/check-abi.cmake")

set(header_of_v1 "
#include <stdint.h>
typedef struct guard_point { int32_t x; int32_t y; } guard_point;
int32_t guard_open(const char* target);
int32_t guard_close(void);
double guard_length(const guard_point* point);
")
set(body_of_v1 "
int32_t guard_open(const char* target) { return target ? 0 : 21; }
int32_t guard_close(void) { return 0; }
double guard_length(const guard_point* point) { return point->x + point->y; }
")
set(versions same added removed signature layout)
set(header_same "${header_of_v1}")
set(body_same "${body_of_v1}")
set(header_added "${header_of_v1}int32_t guard_flush(void);\n")
set(body_added "${body_of_v1}int32_t guard_flush(void) { return 0; }\n")
string(REPLACE "int32_t guard_close(void);" "" header_removed "${header_of_v1}")
string(REPLACE "int32_t guard_close(void) { return 0; }" "" body_removed "${body_of_v1}")
string(REPLACE "guard_open(const char* target)" "guard_open(const char* target, int32_t flags)"
       header_signature "${header_of_v1}")
string(REPLACE "guard_open(const char* target) { return target ? 0 : 21; }"
       "guard_open(const char* target, int32_t flags) { return target ? flags : 21; }"
       body_signature "${body_of_v1}")
string(REPLACE "int32_t x; int32_t y;" "int32_t x; int32_t y; int32_t z;" header_layout "${header_of_v1}")
set(body_layout "${body_of_v1}")

# build(NAME HEADER BODY): libguard.so.1 of one version in WORK_DIR/NAME.
function(build name header body)
  set(dir "${WORK_DIR}/${name}")
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${dir}/guard.h" "${header}")
  file(WRITE "${dir}/guard.c" "#include \"guard.h\"\n${body}")
  execute_process(COMMAND "${C_COMPILER}" -g -O0 -shared -fPIC -Wl,-soname,libguard.so.1
      -o "${dir}/libguard.so.1" "${dir}/guard.c"
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot build the ${name} version: ${err}")
  endif()
endfunction()

# guard(NAME [RECORD]): runs the guard on WORK_DIR/NAME against the record;
# GUARD_RC and GUARD_OUTPUT hold what it answered.
function(guard name)
  set(dir "${WORK_DIR}/${name}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DABIDW=${ABIDW}" "-DABIDIFF=${ABIDIFF}"
      "-DRECORD_DIR=${WORK_DIR}/record" "-DLIBRARIES=${dir}/libguard.so.1"
      "-DHEADERS=${dir}/guard.h" ${ARGN} -P "${guard}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(GUARD_RC "${rc}" PARENT_SCOPE)
  set(GUARD_OUTPUT "${out}${err}" PARENT_SCOPE)
endfunction()

build(v1 "${header_of_v1}" "${body_of_v1}")
guard(v1)
if(GUARD_RC EQUAL 0)
  message(FATAL_ERROR "the guard passes a library that has no record:\n${GUARD_OUTPUT}")
endif()
guard(v1 -DRECORD=ON)
if(NOT GUARD_RC EQUAL 0 OR NOT EXISTS "${WORK_DIR}/record/libguard.abi")
  message(FATAL_ERROR "the guard could not record the first version:\n${GUARD_OUTPUT}")
endif()

set(problems "")
foreach(version IN LISTS versions)
  build(${version} "${header_${version}}" "${body_${version}}")
  guard(${version})
  if(version MATCHES "^(same|added)$")
    set(expected_to_pass ON)
  else()
    set(expected_to_pass OFF)
  endif()
  if(expected_to_pass AND NOT GUARD_RC EQUAL 0)
    string(APPEND problems "\nthe guard fails the ${version} version:\n${GUARD_OUTPUT}")
  elseif(NOT expected_to_pass AND (GUARD_RC EQUAL 0 OR NOT GUARD_OUTPUT MATCHES "is not compatible with"))
    string(APPEND problems "\nthe guard passes the ${version} version:\n${GUARD_OUTPUT}")
  else()
    message(STATUS "${version}: ${GUARD_RC}")
  endif()
endforeach()

# Recording over a record that the build breaks is refused.
guard(removed -DRECORD=ON)
if(GUARD_RC EQUAL 0)
  string(APPEND problems "\nthe guard rewrote the record for a version that breaks it")
endif()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
