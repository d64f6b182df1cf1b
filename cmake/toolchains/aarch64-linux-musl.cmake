# Static programs for 64-bit Arm Linux with musl, built with the Zig toolchain (Zig.cmake beside
# this file); they run under qemu-user (qemu-user-static), which needs no libraries of theirs:
#   cmake -S . -B build-musl-arm64 --toolchain cmake/toolchains/aarch64-linux-musl.cmake \
#     -DQOB_ZIG=...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QOB_ZIG_TARGET aarch64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/Zig.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZigMusl.cmake)

find_program(QOB_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QOB_QEMU_AARCH64})
