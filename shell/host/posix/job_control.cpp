#include "job_control.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>

#include "break_signal.h"
#include "leader_watch.h"
#include "signal_table.h"
#include "terminal_settings.h"

namespace {

// Raw mode is wanted from EnterRawMode to LeaveRawMode; while it is, a continue as the
// terminal's foreground job applies it again.
volatile std::sig_atomic_t rawWanted = 0;
// Set when a continue in the foreground has applied raw mode again, until the console takes it.
volatile std::sig_atomic_t continuedInFront = 0;
// Set when a continue found the program in the background while raw mode is wanted, until raw mode
// is applied again in the foreground.
volatile std::sig_atomic_t continuedBehind = 0;
// Whether the program can wait, stopped, for the front (TakeTerminalAtStart's `canStop`).
bool canStopForTheFront = false;
// Set when the parent that led the program's group ended while the program held raw mode, which
// it then gave back, until a look at the front acts on it.
volatile std::sig_atomic_t leaderEnded = 0;
// How long a program whose leading parent ended and that is still in front waits for the shell
// to take the terminal back before it takes raw mode again: its job goes on (a pipeline).
constexpr std::chrono::milliseconds kShellsTurn{500};

bool IsStopSignal(int signalNumber);
bool ContinuePending();
bool ContinuedWhileStopping();
bool SentForBackgroundAccess(int signalNumber, const siginfo_t* info);
void TakeTerminalInFront();
void SetDisposition(int signalNumber, void (*disposition)(int));
void Unblock(int signalNumber);
void EndBy(int signalNumber);
void StopBy(int signalNumber, const siginfo_t* info);

// Runs in signal context: only async-signal-safe calls. A signal that ends the process gives the
// terminal back and ends it inside raise(); one that stops it gives the terminal back and
// returns once the process is continued (SIGCONT, held back until then, follows). A continue
// applies raw mode again when the program is the terminal's foreground job (fg); in the
// background (bg, or an ending signal's CONT) the terminal stays the shell's.
void OnSignal(int signalNumber, siginfo_t* info, void* /*context*/) {
  const int savedErrno = errno;
  if (signalNumber == SIGCONT) {
    TakeTerminalInFront();
  } else {
    GiveTerminalBack();
    if (!IsStopSignal(signalNumber)) {
      EndBy(signalNumber);
    } else if (!ContinuedWhileStopping()) {
      StopBy(signalNumber, info);
      if (!ContinuedWhileStopping()) {
        // Not stopped after all: in an orphaned process group the system discards the stop, and
        // the program runs on in raw mode.
        TakeTerminalInFront();
      }
    }
    InstallHandler(signalNumber);
  }
  errno = savedErrno;
}

// Stops the process by `signalNumber` (held back while the handler runs) and returns once it is
// continued. The stop is made pending first: from then on a continue cancels it, as it cancels
// any stop not yet carried out. A continue that came just before is lost to it, though (a new
// stop throws a waiting continue away). When the stop was the terminal's answer to an access
// from the background and the program is by now the foreground job (fg makes it so before it
// continues the job), the stop has lost its reason: it is dropped, and raw mode taken back.
// Async-signal-safe.
void StopBy(int signalNumber, const siginfo_t* info) {
  const bool forBackgroundAccess = SentForBackgroundAccess(signalNumber, info);
  SetDisposition(signalNumber, SIG_DFL);
  ::raise(signalNumber);
  if (forBackgroundAccess && IsForegroundJob()) {
    SetDisposition(signalNumber, SIG_IGN);  // discards the pending stop
    TakeTerminalInFront();
    return;
  }
  Unblock(signalNumber);
}

bool IsStopSignal(int signalNumber) {
  return signalNumber == SIGTSTP || signalNumber == SIGTTIN || signalNumber == SIGTTOU;
}

// True when a stop signal finds a continue already waiting behind it: the shell continued the job
// (fg or bg) after the stop was sent but before this handler could stop the process, so that
// continue was spent on a process still running. Stopping now would also throw the waiting
// continue away and leave the job stopped for good; the program runs on instead, and the
// continue, held back until the handler returns, puts raw mode back when it is in front.
// Async-signal-safe.
bool ContinuedWhileStopping() {
  return ContinuePending();
}

// True while a continue waits, held back. Async-signal-safe.
bool ContinuePending() {
  sigset_t pending;
  sigemptyset(&pending);
  return ::sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

// True for SIGTTIN and SIGTTOU sent by the terminal itself: the program read or wrote it while in
// the background. Sent by hand (kill), they are a stop the user asked for. Asked as the stop
// comes in, before it is carried out. Async-signal-safe.
bool SentForBackgroundAccess(int signalNumber, [[maybe_unused]] const siginfo_t* info) {
  if (signalNumber != SIGTTIN && signalNumber != SIGTTOU) {
    return false;
  }
#ifdef SI_KERNEL
  // Linux (glibc and musl) marks a signal the kernel sends of its own accord with SI_KERNEL.
  return info != nullptr && info->si_code == SI_KERNEL;
#else
  // macOS has no SI_KERNEL and tells the terminal's stop from one sent by hand in no other field
  // either. The terminal sends it only to a job in the background: a stop that finds the
  // program there is taken for the terminal's, one that finds it in front for the user's.
  return !IsForegroundJob();
#endif
}

// Raw mode again once the program is the terminal's foreground job; the console then draws its
// line again. In the background the terminal stays the shell's until the program is in front;
// the terminal refuses the change should the program be put there after the check.
// Async-signal-safe.
void TakeTerminalInFront() {
  if (!rawWanted) {
    return;
  }
  if (!IsForegroundJob()) {
    // Still raw after a stop the program could not answer (kill -STOP), continued behind the
    // shell (bg): the terminal is the shell's again.
    if (AnotherGroupInFront()) {
      GiveTerminalBack();
    }
    continuedBehind = 1;
    return;
  }
  switch (ApplyRawInFront()) {
    case Change::kMade:
      continuedBehind = 0;
      continuedInFront = 1;
      WakeConsoleWait();
      break;
    case Change::kRefused:
      continuedBehind = 1;
      break;
    case Change::kFailed:
      continuedBehind = 0;
      break;
  }
}

void SetDisposition(int signalNumber, void (*disposition)(int)) {
  struct sigaction action {};
  action.sa_handler = disposition;
  sigemptyset(&action.sa_mask);
  ::sigaction(signalNumber, &action, nullptr);
}

void Unblock(int signalNumber) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// Ends the process by `signalNumber`, as its default action does. Async-signal-safe.
void EndBy(int signalNumber) {
  SetDisposition(signalNumber, SIG_DFL);
  Unblock(signalNumber);
  ::raise(signalNumber);
}

// Stops the program by SIGTTOU, as the terminal asks of a job in the background that would
// change its settings, and returns once it is continued. Called with the held signals blocked.
void StopForTheFront() {
  StopBy(SIGTTOU, nullptr);
  sigset_t output;
  sigemptyset(&output);
  sigaddset(&output, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &output, nullptr);
  InstallHandler(SIGTTOU);
}

// The leading parent's end: its shell takes the terminal back at once, and may take the settings
// it then finds for its own (an interactive bash does so after a job that ended well), so the
// program gives the terminal back right now, still in front. Async-signal-safe.
void OnLeaderEnded() {
  if (rawWanted != 0 && LeadingParentEnded() && OwnsRawMode()) {
    GiveTerminalBack();
    leaderEnded = 1;
  }
}

// A continue that came while the program waited for the front at start: there is no line on the
// screen yet to draw again. Setting SIG_IGN discards it.
void DropWaitingContinue() {
  if (ContinuePending()) {
    SetDisposition(SIGCONT, SIG_IGN);
    InstallHandler(SIGCONT);
  }
}

// Saves the user's settings and applies raw mode, as the terminal's foreground job only. A
// program started in the background (or put there by a stop and bg on its way here) waits,
// stopped, until it is in front (fg), as a job-control shell does: the settings it saves are
// then the user's, not those the shell holds meanwhile. The terminal is asked first with a
// drain, which changes nothing but which the terminal refuses in the background too, so that
// the settings are read in front; a refusal of the change itself starts over. A program that
// cannot wait (an orphaned process group, where the stop is discarded, or SIGTTOU ignored or
// held back) and is not in front leaves the terminal as it is.
RawModeStart WaitForTheFrontAndApplyRaw(bool canStop) {
  for (;;) {
    Change change = DrainInFront();
    if (change == Change::kMade) {
      if (!SaveSettings()) {
        return RawModeStart::kRefused;
      }
      change = ApplyRawInFront();
    }
    if (change == Change::kMade) {
      return RawModeStart::kRaw;
    }
    if (change == Change::kFailed) {
      return IsForegroundJob() ? RawModeStart::kRefused : RawModeStart::kOutOfReach;
    }
    if (!canStop) {
      return RawModeStart::kOutOfReach;
    }
    StopForTheFront();
  }
}

}  // namespace

void InstallHandler(int signalNumber) {
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  action.sa_mask = HeldSignals();
  // No SA_RESTART, as for the break key: a read of the terminal that a stop interrupted (SIGTTIN
  // in the background) returns once the program is continued, so that the console draws its
  // line again at once instead of waiting in that read for a key. Every call that can wait takes
  // EINTR up again where it must. On the alternate stack, so that a fault of a stack that has
  // run out still gives the terminal back (alternate_stack.h).
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  ::sigaction(signalNumber, &action, nullptr);
}

sigset_t HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  ForEachAnsweredSignal([&](std::size_t, int number) { sigaddset(&held, number); });
  sigaddset(&held, SIGCONT);
  sigaddset(&held, LeaderEndSignal());
  return held;
}

RawModeStart TakeTerminalAtStart(bool canStop) {
  canStopForTheFront = canStop;
  continuedBehind = 0;
  const RawModeStart start = WaitForTheFrontAndApplyRaw(canStop);
  DropWaitingContinue();
  return start;
}

void WantRawMode(bool wanted) {
  rawWanted = wanted ? 1 : 0;
  continuedBehind = 0;
  leaderEnded = 0;
  if (wanted) {
    WatchTheLeadingParent(OnLeaderEnded);
  } else {
    StopWatchingTheLeadingParent();
  }
}

bool WatchesTheFront() {
  return rawWanted != 0 &&
         (continuedBehind != 0 || leaderEnded != 0 || (OwnsRawMode() && UnderJobControl()));
}

FrontLook LookAtTheFront() {
  static std::chrono::steady_clock::time_point leaderEndSeen;
  static bool leaderEndNoted = false;
  // Most looks find the program in front: they hold nothing back.
  if (rawWanted == 0 || continuedBehind != 0) {
    return FrontLook::kKept;
  }
  const bool inFront = !AnotherGroupInFront();
  if (leaderEnded == 0 && (inFront || !OwnsRawMode())) {
    return FrontLook::kKept;
  }
  if (leaderEnded != 0 && inFront) {
    const auto now = std::chrono::steady_clock::now();
    if (!leaderEndNoted) {
      leaderEndNoted = true;
      leaderEndSeen = now;
    }
    if (now - leaderEndSeen < kShellsTurn) {
      return FrontLook::kKept;
    }
  }
  const sigset_t held = HeldSignals();
  sigset_t mask;
  ::sigprocmask(SIG_BLOCK, &held, &mask);
  FrontLook look = FrontLook::kKept;
  // A continue held back meanwhile is a stop's: its handler answers it.
  if (rawWanted != 0 && continuedBehind == 0 && !ContinuePending()) {
    if (AnotherGroupInFront() && (OwnsRawMode() || leaderEnded != 0)) {
      GiveTerminalBack();
      look = TakeTerminalAtStart(canStopForTheFront) == RawModeStart::kRaw ? FrontLook::kTakenAgain
                                                                           : FrontLook::kOutOfReach;
    } else if (leaderEnded != 0 && !OwnsRawMode()) {
      // Still in front: the job goes on without its first process.
      look = ApplyRawInFront() == Change::kMade ? FrontLook::kTakenAgain : FrontLook::kKept;
    }
    leaderEnded = 0;
    leaderEndNoted = false;
  }
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  return look;
}

bool TakeContinuedInFront() {
  if (continuedBehind != 0) {
    // Brought to the front without a stop in between, the program is sent no continue.
    const sigset_t held = HeldSignals();
    sigset_t mask;
    ::sigprocmask(SIG_BLOCK, &held, &mask);
    if (continuedBehind != 0) {
      TakeTerminalInFront();
    }
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  }
  if (continuedInFront == 0) {
    return false;
  }
  continuedInFront = 0;
  return true;
}
