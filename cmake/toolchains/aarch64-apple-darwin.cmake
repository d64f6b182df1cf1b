# Programs for macOS on Apple silicon (arm64), built with the Zig toolchain (Zig.cmake beside
# this file), which carries the macOS headers and links Mach-O programs (ZigDarwin.cmake: built
# and linked here, not run):
#   cmake -S . -B build-macos-arm64 --toolchain cmake/toolchains/aarch64-apple-darwin.cmake \
#     -DQOB_ZIG=...
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(QOB_ZIG_TARGET aarch64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/Zig.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZigDarwin.cmake)
