# Cross build for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
# The programs are linked with the C and C++ runtimes built in (-static), so that each .exe runs
# with nothing but the DLLs every Windows has. The tests run under wine (tests/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QOB_MINGW_PREFIX x86_64-w64-mingw32)
# The compilers with POSIX threads (Debian ships a -win32 and a -posix variant): GoogleTest needs
# std::mutex, which the C++ library of the -win32 variant lacks. The thread library they use is
# linked in statically as well.
set(CMAKE_C_COMPILER ${QOB_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QOB_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QOB_MINGW_PREFIX}-windres)

# The target's libraries and headers come from the cross compiler's sysroot, the build's tools
# from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QOB_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Windows programs run on this machine under wine, when it is there: ctest and GoogleTest's test
# discovery start them through it, in a wine prefix of the build folder's own and without wine's
# debugging messages.
find_program(QOB_WINE wine)
if(QOB_WINE)
  set(QOB_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${QOB_WINE_PREFIX} WINEDEBUG=-all ${QOB_WINE})
endif()
