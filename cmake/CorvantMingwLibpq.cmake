# The PostgreSQL client library for the Windows cross build: libpq.dll and
# the OpenSSL DLLs it needs, built by cmake/mingw-libpq/build.sh from the
# Debian source packages that cmake/mingw-libpq.versions names (the newest
# version in each range that the machine's own Debian archives serve).
#
# The build is kept per machine in CORVANT_DEPS_CACHE_DIR (see
# CorvantSqliteAmalgamation.cmake) under a folder named after a hash of the
# versions file, the build script and the compiler, so that every clone on
# the machine shares it and a change of any of them builds anew (a newer
# Debian version within the ranges is taken when the folder is deleted). The downloaded
# sources are kept beside it. CORVANT_MINGW_LIBPQ_DIR points the build at a
# folder made by that script instead.
#
# Defines:
#   corvant::libpq                 imported shared library (libpq.dll)
#   CORVANT_MINGW_LIBPQ_DLLS       libpq.dll and the OpenSSL DLLs, full paths
#   PostgreSQL_INCLUDE_DIR, PostgreSQL_LIBRARY (cache), so that
#   find_package(PostgreSQL) finds this libpq.
include_guard(GLOBAL)
include("${CMAKE_CURRENT_LIST_DIR}/CorvantSqliteAmalgamation.cmake")  # CORVANT_DEPS_CACHE_DIR

set(CORVANT_MINGW_LIBPQ_PINS "${CMAKE_CURRENT_LIST_DIR}/mingw-libpq.versions")
set(CORVANT_MINGW_LIBPQ_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/mingw-libpq/build.sh")
set(CORVANT_MINGW_LIBPQ_DIR "" CACHE PATH
    "Folder with a MinGW build of libpq and OpenSSL (bin/, lib/, include/) made by cmake/mingw-libpq/build.sh")

function(_corvant_mingw_libpq_key result_var)
  file(SHA256 "${CORVANT_MINGW_LIBPQ_PINS}" pins_sum)
  file(SHA256 "${CORVANT_MINGW_LIBPQ_SCRIPT}" script_sum)
  execute_process(COMMAND x86_64-w64-mingw32-gcc --version
    OUTPUT_VARIABLE compiler RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "x86_64-w64-mingw32-gcc is needed to build libpq (Debian: gcc-mingw-w64-x86-64)")
  endif()
  string(SHA256 key "${pins_sum}\n${script_sum}\n${compiler}")
  string(SUBSTRING "${key}" 0 16 key)
  set(${result_var} "${key}" PARENT_SCOPE)
endfunction()

if(NOT CORVANT_MINGW_LIBPQ_DIR)
  _corvant_mingw_libpq_key(_corvant_libpq_key)
  set(_corvant_libpq_dir "${CORVANT_DEPS_CACHE_DIR}/mingw-libpq-${_corvant_libpq_key}")
  if(NOT EXISTS "${_corvant_libpq_dir}/build-info.txt")
    cmake_host_system_information(RESULT _corvant_cores QUERY NUMBER_OF_LOGICAL_CORES)
    if(DEFINED ENV{CORVANT_JOBS} AND NOT "$ENV{CORVANT_JOBS}" STREQUAL "")
      set(_corvant_cores "$ENV{CORVANT_JOBS}")
    endif()
    message(STATUS "Building libpq and OpenSSL for Windows into ${_corvant_libpq_dir} "
                   "(once per machine; a few minutes)")
    execute_process(
      COMMAND bash "${CORVANT_MINGW_LIBPQ_SCRIPT}" "${CORVANT_MINGW_LIBPQ_PINS}"
              "${CORVANT_DEPS_CACHE_DIR}/mingw-libpq-sources" "${_corvant_libpq_dir}" "${_corvant_cores}"
      RESULT_VARIABLE _corvant_rc)
    if(NOT _corvant_rc EQUAL 0)
      message(FATAL_ERROR "building libpq and OpenSSL for Windows failed (${_corvant_rc})")
    endif()
  endif()
  set(_corvant_libpq_root "${_corvant_libpq_dir}")
else()
  set(_corvant_libpq_root "${CORVANT_MINGW_LIBPQ_DIR}")
endif()

file(GLOB CORVANT_MINGW_LIBPQ_DLLS
  "${_corvant_libpq_root}/bin/libpq.dll"
  "${_corvant_libpq_root}/bin/libssl-*.dll"
  "${_corvant_libpq_root}/bin/libcrypto-*.dll")
list(LENGTH CORVANT_MINGW_LIBPQ_DLLS _corvant_dll_count)
if(NOT _corvant_dll_count EQUAL 3 OR NOT EXISTS "${_corvant_libpq_root}/lib/libpq.dll.a"
   OR NOT EXISTS "${_corvant_libpq_root}/include/libpq-fe.h")
  message(FATAL_ERROR "${_corvant_libpq_root} lacks libpq.dll, the OpenSSL DLLs, "
          "lib/libpq.dll.a or include/libpq-fe.h")
endif()

if(NOT TARGET corvant::libpq)
  add_library(corvant::libpq SHARED IMPORTED GLOBAL)
  set_target_properties(corvant::libpq PROPERTIES
    IMPORTED_LOCATION "${_corvant_libpq_root}/bin/libpq.dll"
    IMPORTED_IMPLIB "${_corvant_libpq_root}/lib/libpq.dll.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_corvant_libpq_root}/include")
endif()
set(PostgreSQL_INCLUDE_DIR "${_corvant_libpq_root}/include" CACHE PATH "libpq headers (MinGW build)" FORCE)
set(PostgreSQL_LIBRARY "${_corvant_libpq_root}/lib/libpq.dll.a" CACHE FILEPATH "libpq import library (MinGW build)" FORCE)
set(CORVANT_MINGW_LIBPQ_ROOT "${_corvant_libpq_root}")

# The DLLs go beside the programs of the build (CMAKE_RUNTIME_OUTPUT_DIRECTORY)
# and into the package's bin/.
if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  file(COPY ${CORVANT_MINGW_LIBPQ_DLLS} DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endif()
install(FILES ${CORVANT_MINGW_LIBPQ_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
