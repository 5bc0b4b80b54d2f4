# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix thread model, for std::thread).
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Programs run under Wine when one is installed, so CTest runs the tests as on Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELTRASCO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELTRASCO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELTRASCO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELTRASCO_MINGW_TRIPLE}-windres)

# Libraries and packages come from the cross root (and any prefix given, e.g. a cross-built
# GoogleTest); programs used during the build come from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VELTRASCO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime is linked in, so the programs start on a bare Windows (and a clean Wine prefix).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VELTRASCO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(VELTRASCO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELTRASCO_WINE})
  endif()
endif()
