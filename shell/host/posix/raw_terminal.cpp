#include "raw_terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace {

// How raw mode answers each standard signal, by the signal's default action (signal(7)). Every
// signal whose default ends the process restores the terminal and then ends the process by that
// same signal; every signal whose default stops it restores the terminal, stops, and puts raw
// mode back on continue, once the program is the terminal's foreground job again (fg); continued
// in the background (bg), it stops again. The rest are left alone: the default leaves the process
// running, the signal cannot be caught, or another part of the services owns it.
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
    {SIGBUS, RawModeAnswer::kRestoreAndEnd},
    {SIGFPE, RawModeAnswer::kRestoreAndEnd},
    {SIGKILL, RawModeAnswer::kLeaveAlone},  // cannot be caught
    {SIGUSR1, RawModeAnswer::kRestoreAndEnd},
    {SIGSEGV, RawModeAnswer::kRestoreAndEnd},
    {SIGUSR2, RawModeAnswer::kRestoreAndEnd},
    {SIGPIPE, RawModeAnswer::kLeaveAlone},  // ignored by the services: the write fails instead
    {SIGALRM, RawModeAnswer::kRestoreAndEnd},
    {SIGTERM, RawModeAnswer::kRestoreAndEnd},
    {SIGSTKFLT, RawModeAnswer::kRestoreAndEnd},
    {SIGCHLD, RawModeAnswer::kLeaveAlone},
    {SIGCONT, RawModeAnswer::kLeaveAlone},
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
    {SIGIO, RawModeAnswer::kRestoreAndEnd},
    {SIGPWR, RawModeAnswer::kRestoreAndEnd},
    {SIGSYS, RawModeAnswer::kRestoreAndEnd},
};
static_assert(std::size(kStandardSignals) == 31, "one row for each standard signal, 1 to 31");

// The standard signals the table answers, then the real-time signals, whose default ends the
// process; SIGRTMIN is only known at run time, as the C library keeps a few for itself.
template <typename Visit>
void ForEachAnsweredSignal(Visit visit) {
  for (const SignalRule& rule : kStandardSignals) {
    if (rule.Answer != RawModeAnswer::kLeaveAlone) {
      visit(rule.Number);
    }
  }
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    visit(number);
  }
}

int terminalFd = -1;
termios savedSettings{};
termios rawSettings{};
volatile std::sig_atomic_t rawActive = 0;
struct sigaction previousActions[NSIG] {};
bool answered[NSIG]{};

void ApplySaved() {
  if (rawActive) {
    ::tcsetattr(terminalFd, TCSADRAIN, &savedSettings);
    rawActive = 0;
  }
}

void ApplyRaw() {
  ::tcsetattr(terminalFd, TCSADRAIN, &rawSettings);
  rawActive = 1;
}

// After a stop. From the background (bg) the terminal answers the change with SIGTTOU, which
// stops the program again until fg continues it in front, as it does for any program that sets
// the terminal; the change is then made. Held back or caught, SIGTTOU would let the settings of
// a background job overrule the shell's. A SIGTTOU ignored at start stays ignored.
void RetakeTerminal() {
  struct sigaction before {};
  ::sigaction(SIGTTOU, nullptr, &before);
  if (before.sa_handler != SIG_IGN) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGTTOU, &byDefault, nullptr);
  }
  sigset_t only;
  sigset_t mask;
  sigemptyset(&only);
  sigaddset(&only, SIGTTOU);
  ::sigprocmask(SIG_UNBLOCK, &only, &mask);
  ApplyRaw();
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(SIGTTOU, &before, nullptr);
}

void RestoreAndReraise(int signalNumber);

// While the handler runs, every answered signal is held back: a second one waits until the first
// is dealt with, and SIGTTOU held back lets the handler set the terminal even from the
// background.
void InstallRestoringHandler(int signalNumber) {
  struct sigaction action {};
  action.sa_handler = RestoreAndReraise;
  sigemptyset(&action.sa_mask);
  ForEachAnsweredSignal([&](int number) { sigaddset(&action.sa_mask, number); });
  action.sa_flags = SA_RESTART;
  ::sigaction(signalNumber, &action, nullptr);
}

// Runs in signal context: only async-signal-safe calls. A signal that ends the process ends it
// inside raise(); one that stops it returns from raise() once the process is continued.
void RestoreAndReraise(int signalNumber) {
  const int savedErrno = errno;
  ApplySaved();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signalNumber, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signalNumber);
  InstallRestoringHandler(signalNumber);
  RetakeTerminal();
  errno = savedErrno;
}

termios MakeRaw(termios settings) {
  // Input: no CR to NL or NL to CR translation, CR kept, no flow control, 8 bits untouched.
  settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
  // Output: sent exactly as written; the console writes its own CR LF.
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Characters of 8 bits.
  settings.c_cflag = (settings.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  // Local: no line editing and no echo by the terminal (the console echoes), no extended input
  // processing; ISIG stays on, so the interrupt key still raises SIGINT, the break key.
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
  if (::tcgetattr(fd, &savedSettings) != 0) {
    return false;
  }
  terminalFd = fd;
  rawSettings = MakeRaw(savedSettings);
  ForEachAnsweredSignal([](int number) {
    // A signal the user's shell had ignored (nohup, for one) stays ignored.
    ::sigaction(number, nullptr, &previousActions[number]);
    answered[number] = previousActions[number].sa_handler != SIG_IGN;
    if (answered[number]) {
      InstallRestoringHandler(number);
    }
  });
  ApplyRaw();
  return true;
}

void LeaveRawMode() {
  if (terminalFd < 0) {
    return;
  }
  ApplySaved();
  ForEachAnsweredSignal([](int number) {
    if (answered[number]) {
      ::sigaction(number, &previousActions[number], nullptr);
      answered[number] = false;
    }
  });
  terminalFd = -1;
}
