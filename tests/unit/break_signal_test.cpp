// The break key's handler on this host: it runs between any two instructions of the program, so
// it leaves nothing behind but the break request, errno included.
#include "break_signal.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "host_break.h"

namespace {

volatile std::sig_atomic_t breaks = 0;

void CountBreak() {
  breaks = breaks + 1;
}

// More breaks than the wake-up pipe holds without a reader: the handler's write then fails.
constexpr int kBreaksBeyondThePipe = 70000;

TEST(BreakSignalDeathTest, HandlerLeavesErrnoAsItFoundItWhenTheWakeUpPipeIsFull) {
  EXPECT_EXIT(
      {
        HostInstallBreakHandling(CountBreak);
        for (int i = 0; i < kBreaksBeyondThePipe; ++i) {
          std::raise(SIGINT);
        }
        errno = EINTR;  // what an interrupted call left for the code the break came into
        std::raise(SIGINT);
        const int seen = errno;
        std::exit(seen == EINTR && breaks == kBreaksBeyondThePipe + 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The wake-up pipe's read end, watched beside the keyboard: no program the converters might start
// inherits it, and emptying it never waits.
TEST(BreakSignalDeathTest, WakeUpPipeIsClosedOnExecAndNeverWaits) {
  EXPECT_EXIT(
      {
        HostInstallBreakHandling(CountBreak);
        const int fd = BreakWakeDescriptor();
        const bool closedOnExec = fd >= 0 && (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0;
        const bool neverWaits = fd >= 0 && (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
        std::exit(closedOnExec && neverWaits ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
