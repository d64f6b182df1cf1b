# Cross build for 64-bit Arm (arm64, aarch64), with Debian's cross compiler
# (g++-aarch64-linux-gnu) and the target's GoogleTest and GoogleMock through multiarch
# (libgtest-dev:arm64 and libgmock-dev:arm64, in /usr/lib/aarch64-linux-gnu):
#   cmake -S . -B build-arm64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
# The tests run under qemu-user, which takes the target's shared libraries from
# /usr/aarch64-linux-gnu. The statically linked qemu (qemu-user-static) comes first: a dynamically
# linked one would take the LD_PRELOAD of the tests that preload a library into the program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

find_program(QOB_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QOB_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
