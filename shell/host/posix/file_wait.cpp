#include "file_wait.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "break_signal.h"
#include "host_break.h"

namespace {

HostFileWaitAction waitAction = nullptr;

}  // namespace

void HostSetFileWaitAction(HostFileWaitAction onWake) {
  waitAction = onWake;
}

void AnswerWake() {
  if (waitAction != nullptr) {
    waitAction();
  }
}

bool CanWait(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && CanWait(fd, status);
}

bool CanWait(int fd, const struct stat& status) {
  return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) ||
         (S_ISCHR(status.st_mode) && ::isatty(fd) == 1);
}

// The wake-up pipe is watched beside the file, so that a break that comes between the look at
// the action and the wait still ends the wait: its handler leaves the pipe readable.
void WaitUntilReady(int fd, short events) {
  for (;;) {
    AnswerWake();
    pollfd watched[2] = {{fd, events, 0}, {BreakWakeDescriptor(), POLLIN, 0}};
    const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
    const int ready = ::poll(watched, count, -1);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready > 0 && count == 2 && watched[1].revents != 0) {
      DrainBreakWakeups();
      continue;
    }
    return;  // ready, or the wait failed: the transfer itself then waits, as it would
  }
}
