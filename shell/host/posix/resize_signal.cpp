#include "resize_signal.h"

#include <cerrno>
#include <csignal>

#include "break_signal.h"

namespace {

volatile std::sig_atomic_t resized = 0;
struct sigaction previousResize {};
bool watching = false;

// Runs between any two steps of the program: errno stays as the interrupted code left it.
void OnResize(int) {
  const int savedErrno = errno;
  resized = 1;
  WakeConsoleWait();
  errno = savedErrno;
}

}  // namespace

void WatchResizes() {
  if (watching) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the wake-up pipe ends a wait; nothing else need return early
  ::sigaction(SIGWINCH, &action, &previousResize);
  watching = true;
}

void StopWatchingResizes() {
  if (!watching) {
    return;
  }
  ::sigaction(SIGWINCH, &previousResize, nullptr);
  watching = false;
  resized = 0;
}

bool TakeResized() {
  if (resized == 0) {
    return false;
  }
  resized = 0;
  return true;
}
