#include "leader_watch.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "job_control.h"

#if __has_include(<sys/prctl.h>)
#include <sys/prctl.h>
#endif

namespace {

// The parent watched, or -1.
volatile std::sig_atomic_t leadingParent = -1;

#ifdef PR_SET_PDEATHSIG
void (*endAction)() = nullptr;
struct sigaction previousAction {};
bool watching = false;

void OnLeaderEnd(int /*signalNumber*/) {
  const int savedErrno = errno;
  if (endAction != nullptr) {
    endAction();
  }
  errno = savedErrno;
}
#endif

}  // namespace

// SIGCHLD: the programs start no child, so it tells of nothing else.
int LeaderEndSignal() {
  return SIGCHLD;
}

// Linux sends a signal of the program's choice when its parent ends (PR_SET_PDEATHSIG), before
// the parent's own parent hears of that end; other systems tell nothing, and the program finds
// the front lost by looking.
void WatchTheLeadingParent([[maybe_unused]] void (*onEnd)()) {
#ifdef PR_SET_PDEATHSIG
  const pid_t parent = ::getppid();
  if (watching || parent != ::getpgrp() || parent == ::getpid()) {
    return;
  }
  endAction = onEnd;
  leadingParent = parent;
  struct sigaction action {};
  action.sa_handler = OnLeaderEnd;
  action.sa_mask = HeldSignals();
  ::sigaction(SIGCHLD, &action, &previousAction);
  watching = ::prctl(PR_SET_PDEATHSIG, SIGCHLD) == 0;
  if (!watching) {
    ::sigaction(SIGCHLD, &previousAction, nullptr);
    leadingParent = -1;
  } else if (::getppid() != parent) {
    ::raise(SIGCHLD);  // it ended before the watch began: told once the signals are let through
  }
#endif
}

void StopWatchingTheLeadingParent() {
#ifdef PR_SET_PDEATHSIG
  if (!watching) {
    return;
  }
  ::prctl(PR_SET_PDEATHSIG, 0);
  ::sigaction(SIGCHLD, &previousAction, nullptr);
  leadingParent = -1;
  watching = false;
#endif
}

bool LeadingParentEnded() {
  const pid_t parent = leadingParent;
  if (parent < 0 || ::getppid() == parent) {
    return false;
  }
  leadingParent = -1;  // once: the next parent's end is not the leader's
  return true;
}
