# Cross build for IBM Z (s390x), which is big-endian, with Debian's cross compiler (g++-s390x-linux-gnu) and the target's
# GoogleTest and GoogleMock through multiarch (libgtest-dev and libgmock-dev of the target's
# architecture, in /usr/lib/s390x-linux-gnu). The test programs run under qemu-user, which takes
# the target's shared libraries from /usr/s390x-linux-gnu.
#   cmake -S . -B build-s390x --toolchain cmake/toolchains/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)

find_program(QOB_QEMU_S390X NAMES qemu-s390x qemu-s390x-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QOB_QEMU_S390X} -L /usr/s390x-linux-gnu)
