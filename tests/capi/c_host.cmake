# The C host (tests/capi/c_host.c): one C99 source, built with this build's
# C compiler (GCC on Linux, MinGW for Windows) and, in the Windows build, in
# the MSVC ABI as well (clang --target=x86_64-pc-windows-msvc against Wine's
# UCRT headers, linked by lld-link against corvant.lib). Each build runs it;
# the Windows builds' lines are compared with the Linux build's
# (CORVANT_C_HOST_REFERENCE, written by scripts/test-windows).
set(_c_host_source "${PROJECT_SOURCE_DIR}/tests/capi/c_host.c")
add_executable(corvant_c_host "${_c_host_source}")
set_target_properties(corvant_c_host PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
# The header and the host as strict C99, warnings as errors.
target_compile_options(corvant_c_host PRIVATE -Wall -Wextra -Wpedantic -Werror)
target_link_libraries(corvant_c_host PRIVATE corvant_basicdata)
# Under a sanitizer the runtime goes into the program, and the library's C++
# needs its C++ part, which only the C++ driver links.
if(CORVANT_SANITIZE)
  set_target_properties(corvant_c_host PROPERTIES LINKER_LANGUAGE CXX)
endif()

set(CORVANT_C_HOST_REFERENCE "" CACHE FILEPATH "Lines of the Linux build's C host to compare this build's with")

# corvant_c_host_test(<name> <program>): runs <program> in a folder of its own
# and checks its lines.
function(corvant_c_host_test name program)
  add_test(NAME ${name}
    COMMAND "${CMAKE_COMMAND}"
      "-DHOST=${program}" "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
      "-DWORK_DIR=${PROJECT_BINARY_DIR}/${name}" "-DLINES=${PROJECT_BINARY_DIR}/${name}.txt"
      "-DREFERENCE=${CORVANT_C_HOST_REFERENCE}"
      "-DHEADER=${PROJECT_SOURCE_DIR}/capi/corvant/corvant.h" "-DSOURCE=${_c_host_source}"
      -P "${PROJECT_SOURCE_DIR}/tests/capi/run-c-host.cmake")
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
corvant_c_host_test(c_host "$<TARGET_FILE:corvant_c_host>")

if(WIN32 AND CMAKE_CROSSCOMPILING)
  find_program(CORVANT_CLANG_MSVC NAMES clang-14 clang NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_program(CORVANT_LLD_LINK NAMES lld-link-14 lld-link NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  # Debian's libwine-dev: the UCRT's headers and Wine's import libraries.
  find_path(CORVANT_WINE_UCRT_INCLUDE corecrt_startup.h PATHS /usr/include/wine/wine/msvcrt
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  find_path(CORVANT_WINE_SDK_INCLUDE sal.h PATHS /usr/include/wine/wine/windows
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  find_path(CORVANT_WINE_IMPORT_LIBS libucrtbase.a PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  set(_msvc_dir "${PROJECT_BINARY_DIR}/c_host_msvc")
  set(_msvc_exe "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/c_host_msvc.exe")
  set(_msvc_flags --target=x86_64-pc-windows-msvc -std=c99 -Wall -Wextra -Wpedantic -Werror -O2
      -nostdinc -isystem "${CORVANT_WINE_UCRT_INCLUDE}" -isystem "${CORVANT_WINE_SDK_INCLUDE}" -D_UCRT -I "${PROJECT_SOURCE_DIR}/capi")
  add_custom_command(OUTPUT "${_msvc_exe}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_msvc_dir}"
    COMMAND "${CORVANT_CLANG_MSVC}" ${_msvc_flags} -c "${_c_host_source}" -o "${_msvc_dir}/c_host.obj"
    COMMAND "${CORVANT_CLANG_MSVC}" ${_msvc_flags} -c "${PROJECT_SOURCE_DIR}/tests/capi/msvc_entry.c"
            -o "${_msvc_dir}/msvc_entry.obj"
    COMMAND "${CORVANT_LLD_LINK}" /nologo /subsystem:console /entry:corvant_host_start /nodefaultlib
            "/out:${_msvc_exe}" "${_msvc_dir}/c_host.obj" "${_msvc_dir}/msvc_entry.obj"
            "${CORVANT_MSVC_IMPORT_LIBRARY}" "${CORVANT_WINE_IMPORT_LIBS}/libucrtbase.a"
            "${CORVANT_WINE_IMPORT_LIBS}/libkernel32.a"
    DEPENDS "${_c_host_source}" "${PROJECT_SOURCE_DIR}/tests/capi/msvc_entry.c"
            "${PROJECT_SOURCE_DIR}/capi/corvant/corvant.h" "${CORVANT_MSVC_IMPORT_LIBRARY}"
    COMMENT "The C host in the MSVC ABI (clang, the UCRT, lld-link, corvant.lib)")
  add_custom_target(corvant_c_host_msvc ALL DEPENDS "${_msvc_exe}")
  add_dependencies(corvant_c_host_msvc corvant_basicdata)
  corvant_c_host_test(c_host_msvc "${_msvc_exe}")
endif()
