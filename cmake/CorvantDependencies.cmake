# SQLite: the system's library on Linux (Debian's libsqlite3-dev). A
# cross build may point CORVANT_SQLITE_AMALGAMATION_DIR at a folder holding a
# verified sqlite3.c and sqlite3.h; it is then compiled into the
# persistence library itself. The Windows build fetches the pinned
# amalgamation itself when no folder is given (CorvantSqliteAmalgamation).
set(CORVANT_SQLITE_AMALGAMATION_DIR "" CACHE PATH
    "Folder with a verified SQLite amalgamation (sqlite3.c, sqlite3.h) to build in")

if(CORVANT_SQLITE_AMALGAMATION_DIR OR WIN32)
  include(CorvantSqliteAmalgamation)
  if(NOT CORVANT_SQLITE_AMALGAMATION_DIR)
    corvant_fetch_sqlite_amalgamation(CORVANT_SQLITE_AMALGAMATION_DIR)
  endif()
  corvant_verify_sha256("${CORVANT_SQLITE_CHECKSUMS}" "${CORVANT_SQLITE_AMALGAMATION_DIR}" _corvant_sqlite_problems)
  if(_corvant_sqlite_problems)
    message(FATAL_ERROR "refusing to build with an unverified SQLite amalgamation:${_corvant_sqlite_problems}")
  endif()
  add_library(corvant_sqlite3 STATIC "${CORVANT_SQLITE_AMALGAMATION_DIR}/sqlite3.c")
  target_include_directories(corvant_sqlite3 SYSTEM PUBLIC
    "$<BUILD_INTERFACE:${CORVANT_SQLITE_AMALGAMATION_DIR}>")
  target_compile_definitions(corvant_sqlite3 PRIVATE
    SQLITE_THREADSAFE=1 SQLITE_DQS=0 SQLITE_DEFAULT_WAL_SYNCHRONOUS=1
    SQLITE_OMIT_LOAD_EXTENSION)
  set_target_properties(corvant_sqlite3 PROPERTIES POSITION_INDEPENDENT_CODE ON)
  corvant_verify_sqlite_before_build(corvant_sqlite3 "${CORVANT_SQLITE_AMALGAMATION_DIR}")
  set(CORVANT_SQLITE_TARGET corvant_sqlite3)
else()
  find_package(SQLite3 REQUIRED)
  set(CORVANT_SQLITE_TARGET SQLite::SQLite3)
endif()

find_package(Threads REQUIRED)

# libpq and OpenSSL for the Windows package, built from Debian's sources
# (CorvantMingwLibpq): the Linux build uses the system's libpq.
if(MINGW AND CMAKE_CROSSCOMPILING)
  include(CorvantMingwLibpq)
endif()
