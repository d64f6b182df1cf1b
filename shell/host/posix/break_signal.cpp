#include "break_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host_break.h"

namespace {

int wakePipe[2] = {-1, -1};
struct sigaction previousInterrupt {};
bool installed = false;
HostBreakAction breakAction = nullptr;

// Runs between any two steps of the program: errno stays as the interrupted code left it, also
// when the wake-up pipe is full and its write fails.
void OnInterrupt(int) {
  const int savedErrno = errno;
  if (breakAction != nullptr) {
    breakAction();
  }
  WakeConsoleWait();
  errno = savedErrno;
}

// Sets a flag of the descriptor's own (F_SETFD) or of its open file (F_SETFL) on top of those it
// has.
bool AddFlag(int fd, int get, int set, int flag) {
  const int flags = ::fcntl(fd, get);
  return flags >= 0 && ::fcntl(fd, set, flags | flag) == 0;
}

// The wake-up pipe, both ends closed on exec and never waiting. pipe and fcntl, which every
// system has (Linux and the BSDs also have pipe2, macOS has not): the programs start no child
// and no thread that could take the ends over in between. On a failure no end stays open.
bool OpenWakePipe() {
  if (::pipe(wakePipe) != 0) {
    return false;
  }
  for (const int end : wakePipe) {
    if (!AddFlag(end, F_GETFD, F_SETFD, FD_CLOEXEC) ||
        !AddFlag(end, F_GETFL, F_SETFL, O_NONBLOCK)) {
      ::close(wakePipe[0]);
      ::close(wakePipe[1]);
      return false;
    }
  }
  return true;
}

}  // namespace

void WakeConsoleWait() {
  if (wakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
  }
}

void HostInstallBreakHandling(HostBreakAction onBreak) {
  breakAction = onBreak;
  if (installed) {
    return;
  }
  if (!OpenWakePipe()) {
    wakePipe[0] = wakePipe[1] = -1;  // a wait then wakes through EINTR alone
  }
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns at once
  ::sigaction(SIGINT, nullptr, &previousInterrupt);
  // Ignored at start (a shell without job control starts its & jobs so), SIGINT stays ignored:
  // the interrupt key is meant for the foreground job, as any other signal ignored at start is
  // meant for someone else.
  if (previousInterrupt.sa_handler != SIG_IGN) {
    ::sigaction(SIGINT, &action, nullptr);
  }
  installed = true;
}

void HostRestoreBreakHandling() {
  if (!installed) {
    return;
  }
  ::sigaction(SIGINT, &previousInterrupt, nullptr);
  installed = false;
}

int BreakWakeDescriptor() {
  return wakePipe[0];
}

void DrainBreakWakeups() {
  char sink[16];
  while (::read(wakePipe[0], sink, sizeof sink) > 0) {
  }
}
