# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers, the
# posix-threads flavour (std::thread and std::mutex need it). Used by
# scripts/test-windows.sh for the project, GoogleTest, libxlsxwriter and Qt
# Core alike; the libraries built for the target are found under the prefix
# that script passes as CMAKE_PREFIX_PATH, never on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MB_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MB_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MB_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MB_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${MB_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "archiver")
set(CMAKE_RANLIB ${MB_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "ranlib")

# Headers and libraries of the target only (the MinGW-w64 tree and the
# prefixes given in CMAKE_PREFIX_PATH); programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MB_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own run-time libraries (libstdc++, libgcc, winpthread) are
# linked in statically, so that a program runs from any folder without
# copies of them beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Test programs and the build's own test listing run under Wine.
find_program(MB_WINE NAMES wine wine64)
if(MB_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MB_WINE})
endif()
