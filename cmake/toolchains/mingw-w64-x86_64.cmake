# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
#
#   cmake -S . -B build-windows \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
#
# The compilers of the "posix" thread model are used: GCC 12's std::thread and
# std::mutex need it. The GCC runtime (libgcc, libstdc++, winpthread) is linked
# statically, so the DLLs and programs depend on system DLLs only.
# Test programs run under Wine (CMAKE_CROSSCOMPILING_EMULATOR) when it is
# installed; scripts/test-windows sets up its prefix and code page.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CORVANT_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${CORVANT_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${CORVANT_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${CORVANT_MINGW_TRIPLE}-windres REQUIRED)
find_program(CMAKE_AR NAMES ${CORVANT_MINGW_TRIPLE}-gcc-ar-posix ${CORVANT_MINGW_TRIPLE}-ar)
find_program(CMAKE_RANLIB NAMES ${CORVANT_MINGW_TRIPLE}-gcc-ranlib-posix ${CORVANT_MINGW_TRIPLE}-ranlib)
find_program(CORVANT_MINGW_OBJDUMP NAMES ${CORVANT_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVANT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages: the target root and the prefixes a host gives (CMAKE_PREFIX_PATH).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Debian's wine64 package puts the 64-bit loader under /usr/lib/wine, and
# the wine wrapper in /usr/bin runs it when there is no 32-bit loader.
find_program(CORVANT_WINE NAMES wine64 wine NO_CMAKE_FIND_ROOT_PATH)
if(CORVANT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CORVANT_WINE}")
endif()
