# The names of the C interface, read from its header (capi/corvant/corvant.h),
# and on Windows the module-definition file corvant.def of those names and an
# MSVC-format import library corvant.lib made from it with llvm-dlltool, for
# hosts linked by link.exe or lld-link (MinGW hosts link the .dll.a).
#
# corvant_c_interface_names(<header> <out_var>): every function that the
# header declares with CORVANT_API, in the header's order.
function(corvant_c_interface_names header out_var)
  file(READ "${header}" text)
  string(REGEX MATCHALL "CORVANT_API[^;(]*[ *](corvant_[a-z0-9_]+)\\(" declarations "${text}")
  set(names "")
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "corvant_[a-z0-9_]+\\($" name "${declaration}")
    string(REPLACE "(" "" name "${name}")
    list(APPEND names "${name}")
  endforeach()
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

# Scripts (tests/capi/run-c-host.cmake) include it for the function alone.
if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

set(CORVANT_C_INTERFACE_HEADER "${PROJECT_SOURCE_DIR}/capi/corvant/corvant.h")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${CORVANT_C_INTERFACE_HEADER}")
corvant_c_interface_names("${CORVANT_C_INTERFACE_HEADER}" CORVANT_C_INTERFACE_NAMES)

if(WIN32)
  set(CORVANT_DEF_FILE "${PROJECT_BINARY_DIR}/corvant.def")
  list(JOIN CORVANT_C_INTERFACE_NAMES "\n  " _corvant_exports)
  file(CONFIGURE OUTPUT "${CORVANT_DEF_FILE}"
       CONTENT "; The C interface of corvant_basicdata.dll (corvant/corvant.h).\nLIBRARY corvant_basicdata.dll\nEXPORTS\n  ${_corvant_exports}\n")
  find_program(CORVANT_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(CORVANT_MSVC_IMPORT_LIBRARY "${PROJECT_BINARY_DIR}/corvant.lib")
  add_custom_command(OUTPUT "${CORVANT_MSVC_IMPORT_LIBRARY}"
    COMMAND "${CORVANT_LLVM_DLLTOOL}" -m i386:x86-64 -d "${CORVANT_DEF_FILE}" -D corvant_basicdata.dll
            -l "${CORVANT_MSVC_IMPORT_LIBRARY}"
    DEPENDS "${CORVANT_DEF_FILE}"
    COMMENT "MSVC import library corvant.lib of the C interface")
  add_custom_target(corvant_msvc_import_library ALL DEPENDS "${CORVANT_MSVC_IMPORT_LIBRARY}")
endif()
