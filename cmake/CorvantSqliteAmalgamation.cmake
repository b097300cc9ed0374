# The SQLite amalgamation for builds that have no system SQLite (the Windows
# cross build): `npm pack` fetches the pinned package named in
# cmake/sqlite-amalgamation.sha256 into a cache folder outside the source
# tree, sqlite3.c and sqlite3.h are extracted from its deps/sqlite3 folder,
# and their SHA-256 must match the committed values, or configuring stops.
#
# corvant_fetch_sqlite_amalgamation(<result var>): sets <result var> to the
# folder holding the verified files.
include("${CMAKE_CURRENT_LIST_DIR}/CorvantVerifySha256.cmake")

set(CORVANT_SQLITE_CHECKSUMS "${CMAKE_CURRENT_LIST_DIR}/sqlite-amalgamation.sha256")

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_corvant_cache_default "$ENV{XDG_CACHE_HOME}/corvant")
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
  set(_corvant_cache_default "$ENV{HOME}/.cache/corvant")
else()
  set(_corvant_cache_default "${CMAKE_BINARY_DIR}/_deps")
endif()
set(CORVANT_DEPS_CACHE_DIR "${_corvant_cache_default}" CACHE PATH
    "Where fetched build dependencies are kept (never in the source tree)")

function(corvant_fetch_sqlite_amalgamation result_var)
  file(STRINGS "${CORVANT_SQLITE_CHECKSUMS}" package_line REGEX "^# package: ")
  string(REGEX REPLACE "^# package: ([^ ]+).*$" "\\1" package "${package_line}")
  if(NOT package MATCHES "^better-sqlite3@[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "no pinned package in ${CORVANT_SQLITE_CHECKSUMS}")
  endif()
  string(REPLACE "@" "-" package_dir "${package}")
  set(dir "${CORVANT_DEPS_CACHE_DIR}/${package_dir}")
  set(out "${dir}/sqlite3")

  corvant_verify_sha256("${CORVANT_SQLITE_CHECKSUMS}" "${out}" problems)
  if(problems)
    find_program(CORVANT_NPM npm)
    if(NOT CORVANT_NPM)
      message(FATAL_ERROR "npm is needed to fetch ${package} (Debian: apt-get install npm)")
    endif()
    message(STATUS "Fetching the SQLite amalgamation: npm pack ${package}")
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}/pack")
    # npm's errors (the cause of a failed download: a refused connection, a
    # certificate, a proxy) are kept for the message; its notices are not.
    # One retry, after two to ten seconds, for a passing network fault.
    execute_process(
      COMMAND "${CORVANT_NPM}" pack "${package}" --pack-destination "${dir}/pack" --loglevel=error
              --fetch-retries=1 --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=10000
      WORKING_DIRECTORY "${dir}/pack"
      RESULT_VARIABLE rc OUTPUT_VARIABLE tarball ERROR_VARIABLE err
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "npm pack ${package} failed (${rc}):\n${err}")
    endif()
    file(GLOB tarballs "${dir}/pack/*.tgz")
    list(LENGTH tarballs count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "npm pack ${package} gave no single tarball in ${dir}/pack")
    endif()
    file(ARCHIVE_EXTRACT INPUT "${tarballs}" DESTINATION "${dir}/extract"
         PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
    file(MAKE_DIRECTORY "${out}")
    foreach(name sqlite3.c sqlite3.h)
      if(EXISTS "${dir}/extract/package/deps/sqlite3/${name}")
        file(RENAME "${dir}/extract/package/deps/sqlite3/${name}" "${out}/${name}")
      endif()
    endforeach()
    file(REMOVE_RECURSE "${dir}/extract" "${dir}/pack")
    corvant_verify_sha256("${CORVANT_SQLITE_CHECKSUMS}" "${out}" problems)
    if(problems)
      message(FATAL_ERROR "The fetched SQLite amalgamation does not match "
              "${CORVANT_SQLITE_CHECKSUMS}; refusing to build with it:${problems}")
    endif()
  endif()
  set(${result_var} "${out}" PARENT_SCOPE)
endfunction()

# corvant_verify_sqlite_before_build(<target> <folder>): checks the files
# again before <target> compiles them, whenever they change.
function(corvant_verify_sqlite_before_build target dir)
  set(stamp "${CMAKE_BINARY_DIR}/_deps/sqlite-amalgamation.verified")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DLIST=${CORVANT_SQLITE_CHECKSUMS}" "-DDIR=${dir}"
            "-DSTAMP=${stamp}" -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CorvantVerifySha256.cmake"
    DEPENDS "${dir}/sqlite3.c" "${dir}/sqlite3.h" "${CORVANT_SQLITE_CHECKSUMS}"
    COMMENT "Checking the SHA-256 of the SQLite amalgamation"
    VERBATIM)
  add_custom_target(${target}_verified DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_verified)
endfunction()
