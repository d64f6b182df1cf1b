// The break key's handler on this host: it runs between any two instructions of the program, so
// it leaves nothing behind but the break request, errno included; and the file operations that
// wait for another program, which a break ends wherever it comes.
#include "break_signal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "host_break.h"
#include "host_file.h"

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

void SomeoneElsesHandler(int /*signalNumber*/) {}

// What SIGINT did before the program started: the break handling in force then is back after
// the program's end, flags and mask included, and one that ignored SIGINT keeps ignoring it
// meanwhile (a shell without job control starts its & jobs so).
struct BeforeStart {
  const char* Name;
  void (*Handler)(int);
  int Flags;
};

void PrintTo(const BeforeStart& row, std::ostream* out) {
  *out << row.Name;
}

class BreakHandlingTest : public testing::TestWithParam<BeforeStart> {};

TEST_P(BreakHandlingTest, WhatWasInForceBeforeStartIsBackAtTheEnd) {
  struct sigaction before {};
  before.sa_handler = GetParam().Handler;
  sigemptyset(&before.sa_mask);
  sigaddset(&before.sa_mask, SIGUSR2);
  before.sa_flags = GetParam().Flags;
  struct sigaction test {};
  ASSERT_EQ(::sigaction(SIGINT, &before, &test), 0);
  HostInstallBreakHandling(CountBreak);
  struct sigaction during {};
  ::sigaction(SIGINT, nullptr, &during);
  EXPECT_EQ(during.sa_handler == SIG_IGN, GetParam().Handler == SIG_IGN);
  HostRestoreBreakHandling();
  struct sigaction after {};
  ::sigaction(SIGINT, &test, &after);
  EXPECT_EQ(after.sa_handler, GetParam().Handler);
  EXPECT_EQ(after.sa_flags & (SA_RESTART | SA_NODEFER), GetParam().Flags);
  EXPECT_EQ(sigismember(&after.sa_mask, SIGUSR2), 1);
}

INSTANTIATE_TEST_SUITE_P(Before, BreakHandlingTest,
                         testing::Values(BeforeStart{"Default", SIG_DFL, 0},
                                         BeforeStart{"Ignored", SIG_IGN, 0},
                                         BeforeStart{"Handled", SomeoneElsesHandler, SA_RESTART}),
                         [](const testing::TestParamInfo<BeforeStart>& row) {
                           return std::string(row.param.Name);
                         });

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

// The break comes just after the file-wait action has looked, before the read of a pipe with no
// data waits: the wait still ends, and the action is called again. (A read that waited would be
// ended by the alarm.)
TEST(BreakSignalDeathTest, BreakJustBeforeAReadWaitsEndsTheWait) {
  EXPECT_EXIT(
      {
        ::alarm(5);
        HostInstallBreakHandling(CountBreak);
        HostSetFileWaitAction([] {
          if (breaks > 0) {
            std::_Exit(0);
          }
          std::raise(SIGINT);
        });
        int ends[2];
        if (::pipe(ends) != 0) {
          std::_Exit(2);
        }
        char byte = 0;
        HostRead(ends[0], &byte, 1);
        std::_Exit(1);
      },
      testing::ExitedWithCode(0), "");
}

// A regular file never makes a transfer wait: a break asked for is left to the console.
TEST(BreakSignalDeathTest, TransferOfARegularFileIsNotBrokenOff) {
  EXPECT_EXIT(
      {
        HostInstallBreakHandling(CountBreak);
        HostSetFileWaitAction([] { std::_Exit(1); });
        std::raise(SIGINT);
        std::FILE* const file = std::tmpfile();
        char bytes[] = "abcd";
        const HostFile handle = ::fileno(file);
        const bool moved = HostWrite(handle, bytes, 4) == 4 && HostSeek(handle, 0) &&
                           HostRead(handle, bytes, 4) == 4;
        std::_Exit(moved && breaks == 1 ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
