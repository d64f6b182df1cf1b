// Whether the tests run under the crosscompiling emulator of a cross build (qemu-user), which
// cannot pass some of what the end-to-end tests check through to the program. A test that meets
// such a limit skips under the emulator and names the limit.
#pragma once

namespace testsupport {

#ifdef QOB_TESTS_UNDER_EMULATOR
inline constexpr bool kUnderEmulator = true;
#else
inline constexpr bool kUnderEmulator = false;
#endif

// Tests that run a program through /bin/sh: the shell, a program of the build machine, starts
// the program itself, which the kernel can run only where it hands programs of other CPUs to
// the emulator (binfmt_misc); the test harness cannot step in.
inline constexpr const char* kShellCannotStartEmulatedPrograms =
    "under the emulator: /bin/sh cannot start a program built for another CPU without a "
    "binfmt_misc entry for the emulator";

}  // namespace testsupport
