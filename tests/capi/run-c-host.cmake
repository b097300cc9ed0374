# Runs a build of the C host and checks it:
#   cmake -DHOST=... [-DEMULATOR=...] -DWORK_DIR=... -DLINES=... [-DREFERENCE=...]
#         -DHEADER=corvant.h -DSOURCE=c_host.c -P run-c-host.cmake
# - the host's source calls every function that the header declares;
# - the host exits 0 (every check it makes held);
# - with REFERENCE (the Linux build's lines), its lines are the same.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CorvantCInterface.cmake")
corvant_c_interface_names("${HEADER}" names)
file(READ "${SOURCE}" source)
set(uncalled "")
foreach(name IN LISTS names)
  string(FIND "${source}" "${name}(" at)
  if(at EQUAL -1)
    list(APPEND uncalled "${name}")
  endif()
endforeach()
list(LENGTH names count)
if(count LESS 50 OR uncalled)
  message(FATAL_ERROR "of the header's ${count} functions the C host does not call: ${uncalled}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(REMOVE "${LINES}")
execute_process(COMMAND ${EMULATOR} "${HOST}" "${WORK_DIR}" "${LINES}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${HOST} exited with ${status}:\n${errors}\n${output}")
endif()
# The project is in the folder of the Chinese name, as the host gave it.
if(NOT EXISTS "${WORK_DIR}/船舶数据/ship.db")
  file(GLOB entries RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
  message(FATAL_ERROR "no ship.db in ${WORK_DIR}/船舶数据; the folder holds: ${entries}")
endif()
if(REFERENCE)
  file(READ "${REFERENCE}" expected)
  file(READ "${LINES}" lines)
  if(NOT lines STREQUAL expected)
    execute_process(COMMAND diff -u "${REFERENCE}" "${LINES}" OUTPUT_VARIABLE difference)
    message(FATAL_ERROR "the lines of ${HOST} differ from the Linux build's:\n${difference}")
  endif()
  message(STATUS "the same lines as the Linux build's ${REFERENCE}")
endif()
