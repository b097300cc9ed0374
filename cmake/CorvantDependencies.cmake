# SQLite: the system's library on Linux (Debian's libsqlite3-dev). A
# cross build may point CORVANT_SQLITE_AMALGAMATION_DIR at a folder holding a
# verified sqlite3.c and sqlite3.h; it is then compiled into the
# persistence library itself.
set(CORVANT_SQLITE_AMALGAMATION_DIR "" CACHE PATH
    "Folder with a verified SQLite amalgamation (sqlite3.c, sqlite3.h) to build in")

if(CORVANT_SQLITE_AMALGAMATION_DIR)
  add_library(corvant_sqlite3 STATIC "${CORVANT_SQLITE_AMALGAMATION_DIR}/sqlite3.c")
  target_include_directories(corvant_sqlite3 SYSTEM PUBLIC
    "$<BUILD_INTERFACE:${CORVANT_SQLITE_AMALGAMATION_DIR}>")
  target_compile_definitions(corvant_sqlite3 PRIVATE
    SQLITE_THREADSAFE=1 SQLITE_DQS=0 SQLITE_DEFAULT_WAL_SYNCHRONOUS=1
    SQLITE_OMIT_LOAD_EXTENSION)
  set_target_properties(corvant_sqlite3 PROPERTIES POSITION_INDEPENDENT_CODE ON)
  set(CORVANT_SQLITE_TARGET corvant_sqlite3)
else()
  find_package(SQLite3 REQUIRED)
  set(CORVANT_SQLITE_TARGET SQLite::SQLite3)
endif()

find_package(Threads REQUIRED)
