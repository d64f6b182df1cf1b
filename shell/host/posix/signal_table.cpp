#include "signal_table.h"

#include <algorithm>
#include <csignal>
#include <iterator>

#include "system_signals.h"

namespace {

// How raw mode answers each standard signal, by the signal's default action (signal(7)). Every
// signal whose default ends the process restores the terminal and then ends the process by that
// same signal; every signal whose default stops it restores the terminal and stops. SIGCONT,
// after any stop (SIGSTOP too), puts raw mode back when the program is the terminal's foreground
// job (fg); continued in the background (bg) it leaves the terminal to the shell. The rest are
// left alone: the default leaves the process running, the signal cannot be caught, or another
// part of the services owns it. A few standard signals are not on every system: each such row
// stands behind a test of its name.
enum class RawModeAnswer { kRestoreAndEnd, kRestoreAndStop, kLeaveAlone };

struct SignalRule {
  int Number;
  RawModeAnswer Answer;
};

constexpr SignalRule kStandardSignals[] = {
    {SIGHUP, RawModeAnswer::kRestoreAndEnd},
    {SIGINT, RawModeAnswer::kLeaveAlone},  // the break key (break_signal.cpp)
    {SIGQUIT, RawModeAnswer::kRestoreAndEnd},
    {SIGILL, RawModeAnswer::kRestoreAndEnd},
    {SIGTRAP, RawModeAnswer::kRestoreAndEnd},
    {SIGABRT, RawModeAnswer::kRestoreAndEnd},
#ifdef SIGEMT  // macOS and the BSDs; Linux has it on a few CPUs only
    {SIGEMT, RawModeAnswer::kRestoreAndEnd},
#endif
    {SIGBUS, RawModeAnswer::kRestoreAndEnd},
    {SIGFPE, RawModeAnswer::kRestoreAndEnd},
    {SIGKILL, RawModeAnswer::kLeaveAlone},  // cannot be caught
    {SIGUSR1, RawModeAnswer::kRestoreAndEnd},
    {SIGSEGV, RawModeAnswer::kRestoreAndEnd},
    {SIGUSR2, RawModeAnswer::kRestoreAndEnd},
    {SIGPIPE, RawModeAnswer::kLeaveAlone},  // ignored by the services: the write fails instead
    {SIGALRM, RawModeAnswer::kRestoreAndEnd},
    {SIGTERM, RawModeAnswer::kRestoreAndEnd},
#ifdef SIGSTKFLT  // Linux's alone
    {SIGSTKFLT, RawModeAnswer::kRestoreAndEnd},
#endif
    {SIGCHLD, RawModeAnswer::kLeaveAlone},
    {SIGCONT, RawModeAnswer::kLeaveAlone},  // answered on its own: raw mode back in front
    {SIGSTOP, RawModeAnswer::kLeaveAlone},  // cannot be caught
    {SIGTSTP, RawModeAnswer::kRestoreAndStop},
    {SIGTTIN, RawModeAnswer::kRestoreAndStop},
    {SIGTTOU, RawModeAnswer::kRestoreAndStop},
    {SIGURG, RawModeAnswer::kLeaveAlone},
    {SIGXCPU, RawModeAnswer::kRestoreAndEnd},
    {SIGXFSZ, RawModeAnswer::kLeaveAlone},  // ignored by the services: the write fails instead
    {SIGVTALRM, RawModeAnswer::kRestoreAndEnd},
    {SIGPROF, RawModeAnswer::kRestoreAndEnd},
    {SIGWINCH, RawModeAnswer::kLeaveAlone},
    {SIGIO, kIoSignalEndsProcess ? RawModeAnswer::kRestoreAndEnd : RawModeAnswer::kLeaveAlone},
#ifdef SIGPWR  // Linux's; macOS and the BSDs have none
    {SIGPWR, RawModeAnswer::kRestoreAndEnd},
#endif
#ifdef SIGINFO  // macOS and the BSDs: the status key (Ctrl-T), ignored by default; Linux has none
    {SIGINFO, RawModeAnswer::kLeaveAlone},
#endif
    {SIGSYS, RawModeAnswer::kRestoreAndEnd},
};

// Every system numbers its standard signals 1 to 31, though not all by the same names.
constexpr bool HasOneRowForEachStandardSignal() {
  bool seen[32] = {};
  for (const SignalRule& rule : kStandardSignals) {
    if (rule.Number < 1 || rule.Number > 31 || seen[rule.Number]) {
      return false;
    }
    seen[rule.Number] = true;
  }
  return std::size(kStandardSignals) == 31;
}
static_assert(HasOneRowForEachStandardSignal(), "one row for each standard signal, 1 to 31");
static_assert(std::size(kStandardSignals) == kStandardSignalCount);

// The standard signals the table answers.
std::size_t AnsweredStandardSignals() {
  std::size_t count = 0;
  for (const SignalRule& rule : kStandardSignals) {
    count += rule.Answer != RawModeAnswer::kLeaveAlone ? 1 : 0;
  }
  return count;
}

}  // namespace

// The standard signals the table answers, then the real-time signals, whose default ends the
// process. SIGRTMIN is only known at run time, as the C library keeps a few for itself (glibc
// two, musl three); macOS has no real-time signals.
std::size_t AnsweredSignalCount() {
  const std::size_t count = AnsweredStandardSignals();
#ifdef SIGRTMIN
  const auto realTime = static_cast<std::size_t>(SIGRTMAX - SIGRTMIN + 1);
  return count + std::min(realTime, kAnsweredSignalsAtMost - count);
#else
  return count;
#endif
}

int AnsweredSignalAt(std::size_t place) {
  for (const SignalRule& rule : kStandardSignals) {
    if (rule.Answer != RawModeAnswer::kLeaveAlone && place-- == 0) {
      return rule.Number;
    }
  }
#ifdef SIGRTMIN
  return SIGRTMIN + static_cast<int>(place);
#else
  return 0;
#endif
}
