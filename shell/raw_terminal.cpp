#include "raw_terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace {

constexpr int kRestoringSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV,
                                     SIGBUS,  SIGFPE, SIGILL,  SIGABRT, SIGTSTP};

int terminalFd = -1;
termios savedSettings{};
termios rawSettings{};
volatile std::sig_atomic_t rawActive = 0;
struct sigaction previousActions[std::size(kRestoringSignals)]{};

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

void RestoreAndReraise(int signalNumber);

void InstallRestoringHandler(int signalNumber, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = RestoreAndReraise;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signalNumber, &action, previous);
}

// Runs in signal context: only async-signal-safe calls.
void RestoreAndReraise(int signalNumber) {
  const int savedErrno = errno;
  ApplySaved();
  ::signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signalNumber);
  // Still here: the signal was a stop and the program has been continued.
  InstallRestoringHandler(signalNumber, nullptr);
  ApplyRaw();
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
  for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i) {
    // A signal the user's shell had ignored (nohup, for one) stays ignored.
    ::sigaction(kRestoringSignals[i], nullptr, &previousActions[i]);
    if (previousActions[i].sa_handler != SIG_IGN) {
      InstallRestoringHandler(kRestoringSignals[i], nullptr);
    }
  }
  ApplyRaw();
  return true;
}

void LeaveRawMode() {
  if (terminalFd < 0) {
    return;
  }
  ApplySaved();
  for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i) {
    ::sigaction(kRestoringSignals[i], &previousActions[i], nullptr);
  }
  terminalFd = -1;
}
