# Programs for 64-bit x86 Linux with musl, built with the Zig toolchain (Zig.cmake beside this
# file) and linked statically: they run on any x86_64 Linux, and on this machine as they are.
#   cmake -S . -B build-musl --toolchain cmake/toolchains/x86_64-linux-musl.cmake -DQOB_ZIG=...
# With QOB_MUSL_SHARED_LIBC naming musl's shared C library (Debian's musl package:
# /lib/x86_64-linux-musl/libc.so) they are linked against it instead, so that a test can preload
# a library into them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QOB_ZIG_TARGET x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/Zig.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZigMusl.cmake)
