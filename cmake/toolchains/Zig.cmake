# Cross builds with the Zig toolchain, which carries clang, libc++, musl and the macOS headers and
# links all of them. Included by the toolchain files for its targets, each of which sets
# QOB_ZIG_TARGET (Zig's name of the target) first. Zig itself is not part of the project: QOB_ZIG
# names its binary (.ci/other-unix fetches it), or it is taken from PATH:
#   cmake -S . -B build-musl --toolchain cmake/toolchains/x86_64-linux-musl.cmake -DQOB_ZIG=/path/to/zig
# CMake starts one command per tool, so each of zig cc, zig c++, zig ar and zig ranlib is given a
# small wrapper script (zig-wrapper.in) in the build folder, with the target built in.
set(QOB_ZIG "$ENV{QOB_ZIG}" CACHE FILEPATH "The zig binary of the Zig toolchain")
if(NOT QOB_ZIG)
  find_program(QOB_ZIG_ON_PATH zig)
  set(QOB_ZIG "${QOB_ZIG_ON_PATH}")
endif()
if(NOT EXISTS "${QOB_ZIG}")
  message(FATAL_ERROR "No Zig toolchain: set QOB_ZIG to its zig binary")
endif()
# try_compile reads this file again in a folder of its own, with the toolchain's path in the
# environment.
set(ENV{QOB_ZIG} "${QOB_ZIG}")

set(wrappers "${CMAKE_BINARY_DIR}/zig-wrappers")
foreach(tool cc c++ ar ranlib)
  set(QOB_ZIG_TOOL ${tool})
  set(QOB_ZIG_TARGET_ARGUMENTS "")
  if(tool MATCHES "^c")
    set(QOB_ZIG_TARGET_ARGUMENTS "-target ${QOB_ZIG_TARGET}")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/zig-wrapper.in ${wrappers}/${tool}
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE @ONLY)
endforeach()
set(CMAKE_C_COMPILER ${wrappers}/cc)
set(CMAKE_CXX_COMPILER ${wrappers}/c++)
set(CMAKE_AR ${wrappers}/ar CACHE FILEPATH "The archiver of the Zig toolchain")
set(CMAKE_RANLIB ${wrappers}/ranlib CACHE FILEPATH "The archive indexer of the Zig toolchain")

# No GoogleTest is installed for these targets: the tests build one from its sources
# (cmake/CrossGoogleTest.cmake, Debian's googletest package).
set(QOB_GOOGLETEST_FROM_SOURCES ON)

# Nothing of the build machine's: the target's headers and libraries are the toolchain's own.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
