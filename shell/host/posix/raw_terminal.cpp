#include "raw_terminal.h"

#include <unistd.h>

#include <csignal>
#include <cstddef>

#include "alternate_stack.h"
#include "job_control.h"
#include "signal_table.h"
#include "terminal_settings.h"
#include "type_ahead.h"

namespace {

// What each answered signal did before raw mode began, and whether raw mode answers it: a signal
// ignored then is left so.
struct sigaction previousActions[kAnsweredSignalsAtMost] {};
bool answered[kAnsweredSignalsAtMost]{};
struct sigaction previousContinue {};
bool inUse = false;

// True when the program can wait, stopped, for the front: SIGTTOU neither ignored nor held back
// (`startMask`) when raw mode began. Otherwise the stop would never come or never end.
bool CanStopForTheFront(const sigset_t& startMask) {
  bool answeredAtStart = false;
  ForEachAnsweredSignal([&](std::size_t place, int number) {
    answeredAtStart = answeredAtStart || (number == SIGTTOU && answered[place]);
  });
  return answeredAtStart && sigismember(&startMask, SIGTTOU) != 1;
}

}  // namespace

RawModeStart EnterRawMode(int fd) {
  if (::isatty(fd) == 0) {
    return RawModeStart::kRefused;
  }
  UseTerminal(fd);
  inUse = true;
  UseAlternateSignalStack();
  ForEachAnsweredSignal([](std::size_t place, int number) {
    // A signal the user's shell had ignored (nohup, for one) stays ignored.
    ::sigaction(number, nullptr, &previousActions[place]);
    answered[place] = previousActions[place].sa_handler != SIG_IGN;
    if (answered[place]) {
      InstallHandler(number);
    }
  });
  ::sigaction(SIGCONT, nullptr, &previousContinue);
  InstallHandler(SIGCONT);
  const sigset_t held = HeldSignals();
  sigset_t mask;
  ::sigprocmask(SIG_BLOCK, &held, &mask);
  const RawModeStart start = TakeTerminalAtStart(CanStopForTheFront(mask));
  const bool applied = start == RawModeStart::kRaw;
  WantRawMode(applied);
  if (applied) {
    CountTypeAhead(fd);
  }
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (!applied) {
    LeaveRawMode();
  }
  return start;
}

void LeaveRawMode() {
  if (!inUse) {
    return;
  }
  const sigset_t held = HeldSignals();
  sigset_t mask;
  ::sigprocmask(SIG_BLOCK, &held, &mask);
  WantRawMode(false);
  GiveTerminalBack();
  ForEachAnsweredSignal([](std::size_t place, int number) {
    if (answered[place]) {
      ::sigaction(number, &previousActions[place], nullptr);
      answered[place] = false;
    }
  });
  ::sigaction(SIGCONT, &previousContinue, nullptr);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  UseTerminal(-1);
  inUse = false;
}
