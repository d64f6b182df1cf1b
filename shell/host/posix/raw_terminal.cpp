#include "raw_terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <ctime>
#include <iterator>

#include "break_signal.h"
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

// The real-time signals that raw mode can answer at most: Linux has them from 32 to 64 (to 127
// on MIPS), the C library keeping the first few for itself.
constexpr std::size_t kRealTimeSignalsAtMost = 96;
// How many signals raw mode answers at most: the stores below hold one entry for each.
constexpr std::size_t kAnsweredSignalsAtMost = std::size(kStandardSignals) + kRealTimeSignalsAtMost;

// The standard signals the table answers, then the real-time signals, whose default ends the
// process, each with its place in the stores. SIGRTMIN is only known at run time, as the C
// library keeps a few for itself (glibc two, musl three); macOS has no real-time signals.
template <typename Visit>
void ForEachAnsweredSignal(Visit visit) {
  std::size_t place = 0;
  for (const SignalRule& rule : kStandardSignals) {
    if (rule.Answer != RawModeAnswer::kLeaveAlone) {
      visit(place++, rule.Number);
    }
  }
#ifdef SIGRTMIN
  for (int number = SIGRTMIN; number <= SIGRTMAX && place < kAnsweredSignalsAtMost; ++number) {
    visit(place++, number);
  }
#endif
}

int terminalFd = -1;
termios savedSettings{};
termios rawSettings{};
// Raw mode is wanted from EnterRawMode to LeaveRawMode; while it is, a continue as the
// terminal's foreground job applies it again.
volatile std::sig_atomic_t rawWanted = 0;
// Set when a continue in the foreground has applied raw mode again, until the console takes it.
volatile std::sig_atomic_t continuedInFront = 0;
// Set when a continue found the program in the background while raw mode is wanted, until raw mode
// is applied again in the foreground.
volatile std::sig_atomic_t continuedBehind = 0;
// Bytes that were waiting in the terminal's input when raw mode began, not yet read.
int typeAhead = 0;
struct sigaction previousActions[kAnsweredSignalsAtMost] {};
bool answered[kAnsweredSignalsAtMost]{};
struct sigaction previousContinue {};

// tcsetattr, again when a signal interrupts it. Async-signal-safe.
bool SetTerminal(const termios& settings) {
  while (::tcsetattr(terminalFd, TCSADRAIN, &settings) != 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

// True while the terminal holds raw mode's settings: they are ours to give back. Settings that
// someone else has put on the terminal since (the shell, while the program is stopped or in the
// background) are left alone. Async-signal-safe.
bool HoldsRawSettings() {
  termios now{};
  if (::tcgetattr(terminalFd, &now) != 0) {
    return false;
  }
  return now.c_iflag == rawSettings.c_iflag && now.c_oflag == rawSettings.c_oflag &&
         now.c_lflag == rawSettings.c_lflag && now.c_cc[VMIN] == rawSettings.c_cc[VMIN] &&
         now.c_cc[VTIME] == rawSettings.c_cc[VTIME] && now.c_cc[VQUIT] == rawSettings.c_cc[VQUIT] &&
         now.c_cc[VSUSP] == rawSettings.c_cc[VSUSP];
}

// Async-signal-safe.
void GiveTerminalBack() {
  if (HoldsRawSettings()) {
    SetTerminal(savedSettings);
  }
}

bool IsForegroundJob() {
  return ::tcgetpgrp(terminalFd) == ::getpgrp();
}

// Every answered signal, and SIGCONT: held back while a handler runs or while raw mode is
// switched on or off, so that no handler sees the switch half done.
sigset_t HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  ForEachAnsweredSignal([&](std::size_t, int number) { sigaddset(&held, number); });
  sigaddset(&held, SIGCONT);
  return held;
}

void OnSignal(int signalNumber, siginfo_t* info, void* context);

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
// line again. In the background the terminal stays the shell's until the program is in front.
// Async-signal-safe.
void TakeTerminalInFront() {
  if (!rawWanted) {
    return;
  }
  if (!IsForegroundJob()) {
    continuedBehind = 1;
    return;
  }
  continuedBehind = 0;
  if (SetTerminal(rawSettings)) {
    continuedInFront = 1;
    WakeConsoleWait();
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

void InstallHandler(int signalNumber) {
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  action.sa_mask = HeldSignals();
  // No SA_RESTART, as for the break key: a read of the terminal that a stop interrupted (SIGTTIN
  // in the background) returns once the program is continued, so that the console draws its
  // line again at once instead of waiting in that read for a key. Every call that can wait takes
  // EINTR up again where it must.
  action.sa_flags = SA_SIGINFO;
  ::sigaction(signalNumber, &action, nullptr);
}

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
    }
    InstallHandler(signalNumber);
  }
  errno = savedErrno;
}

// A program started in the background waits, stopped, until it is the terminal's foreground job
// (fg), as a job-control shell does: the settings it saves are then the user's, not those the
// shell holds meanwhile. With SIGTTIN ignored or held back it cannot be stopped, and takes the
// settings as they are. In an orphaned process group, where the stop is discarded, it waits.
void WaitUntilForeground(int fd) {
  struct sigaction ttin {};
  ::sigaction(SIGTTIN, nullptr, &ttin);
  sigset_t blocked;
  ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
  if (ttin.sa_handler == SIG_IGN || sigismember(&blocked, SIGTTIN) == 1) {
    return;
  }
  for (;;) {
    const pid_t front = ::tcgetpgrp(fd);
    if (front < 0 || front == ::getpgrp()) {
      return;
    }
    ::kill(0, SIGTTIN);
    const timespec pause{0, 100 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

termios MakeRaw(termios settings) {
  // Input: no CR to NL or NL to CR translation, CR kept, no flow control, 8 bits untouched.
  settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
  // Output: sent exactly as written; the console writes its own CR LF.
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Characters of 8 bits.
  settings.c_cflag = (settings.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  // Local: no line editing and no echo by the terminal (the console echoes), no extended input
  // processing, which on macOS and the BSDs also turns their delayed-suspend key (VDSUSP) and
  // status key (VSTATUS, SIGINFO) off; ISIG stays on, so the interrupt key still raises SIGINT,
  // the break key.
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  // Quit and suspend become plain control codes: only the interrupt key raises a signal.
  settings.c_cc[VQUIT] = _POSIX_VDISABLE;
  settings.c_cc[VSUSP] = _POSIX_VDISABLE;
  // A read returns as soon as one byte is there.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

bool EnterRawMode(int fd) {
  if (::isatty(fd) == 0) {
    return false;
  }
  WaitUntilForeground(fd);
  if (::tcgetattr(fd, &savedSettings) != 0) {
    return false;
  }
  terminalFd = fd;
  rawSettings = MakeRaw(savedSettings);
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
  rawWanted = 1;
  continuedBehind = 0;
  const bool applied = SetTerminal(rawSettings);
  rawWanted = applied ? 1 : 0;
  // What the user typed before: the terminal has turned each Enter in it into LF.
  typeAhead = 0;
  if (applied && ::ioctl(fd, FIONREAD, &typeAhead) != 0) {
    typeAhead = 0;
  }
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (!applied) {
    LeaveRawMode();
  }
  return applied;
}

void LeaveRawMode() {
  if (terminalFd < 0) {
    return;
  }
  const sigset_t held = HeldSignals();
  sigset_t mask;
  ::sigprocmask(SIG_BLOCK, &held, &mask);
  rawWanted = 0;
  continuedBehind = 0;
  GiveTerminalBack();
  ForEachAnsweredSignal([](std::size_t place, int number) {
    if (answered[place]) {
      ::sigaction(number, &previousActions[place], nullptr);
      answered[place] = false;
    }
  });
  ::sigaction(SIGCONT, &previousContinue, nullptr);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  terminalFd = -1;
}

void DrainTerminal(int fd) {
  // The terminal answers a drain from the background with SIGTTOU, as it answers a change of its
  // settings; the drain changes nothing, so that stop is held back while it lasts.
  sigset_t output;
  sigemptyset(&output);
  sigaddset(&output, SIGTTOU);
  sigset_t mask;
  ::sigprocmask(SIG_BLOCK, &output, &mask);
  ::tcdrain(fd);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
}

bool WaitsForTheFront() {
  return continuedBehind != 0;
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

int TranslateTypeAhead(int byte) {
  if (typeAhead > 0 && byte >= 0) {
    --typeAhead;
    if (byte == '\n') {
      return '\r';
    }
  }
  return byte;
}
