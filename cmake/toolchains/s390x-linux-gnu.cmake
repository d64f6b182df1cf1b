# Cross build for IBM Z (s390x), a big-endian CPU, with Debian's cross compiler
# (g++-s390x-linux-gnu) and the target's GoogleTest and GoogleMock through multiarch
# (libgtest-dev:s390x and libgmock-dev:s390x, in /usr/lib/s390x-linux-gnu):
#   cmake -S . -B build-s390x --toolchain cmake/toolchains/s390x-linux-gnu.cmake
# The tests run under qemu-user, which takes the target's shared libraries from
# /usr/s390x-linux-gnu. The statically linked qemu (qemu-user-static) comes first: a dynamically
# linked one would take the LD_PRELOAD of the tests that preload a library into the program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)

find_program(QOB_QEMU_S390X NAMES qemu-s390x-static qemu-s390x REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QOB_QEMU_S390X} -L /usr/s390x-linux-gnu)
