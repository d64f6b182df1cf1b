#include "terminal_settings.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "bracketed_paste.h"

namespace {

int terminalFd = -1;
termios savedSettings{};
termios rawSettings{};

termios MakeRaw(termios settings) {
  // Input: no CR to NL or NL to CR translation, CR kept, no flow control, 8 bits untouched.
  settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
  // Output: sent exactly as written; the console writes its own CR LF.
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Characters of 8 bits.
  settings.c_cflag = (settings.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  // Local: no line editing and no echo by the terminal (the console echoes), no extended input
  // processing; ISIG stays on, so the interrupt key still raises SIGINT, the break key. The
  // interrupt, quit and suspend characters keep what the user gave them (stty): each raises its
  // signal, and one the user disabled stays disabled. Clearing IEXTEN also turns off the delayed
  // suspend and status characters where a system has them (VDSUSP, VSTATUS).
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  // A read returns as soon as one byte is there.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// tcsetattr at once (TCSANOW: nothing waits for output on the way to a stop or an end), again
// when a signal interrupts it. The terminal lets it through from the background too while
// SIGTTOU is held back, as it is in every handler. Async-signal-safe.
bool SetTerminal(const termios& settings) {
  while (::tcsetattr(terminalFd, TCSANOW, &settings) != 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

// True while the terminal holds raw mode's settings: they are ours to give back. A terminal that
// cannot say what it holds is given back its settings all the same: left raw, the user's shell
// would be too. Async-signal-safe.
bool HoldsRawSettings() {
  termios now{};
  int asked = 0;
  while ((asked = ::tcgetattr(terminalFd, &now)) != 0 && errno == EINTR) {
  }
  if (asked != 0) {
    return true;
  }
  return now.c_iflag == rawSettings.c_iflag && now.c_oflag == rawSettings.c_oflag &&
         now.c_lflag == rawSettings.c_lflag && now.c_cc[VMIN] == rawSettings.c_cc[VMIN] &&
         now.c_cc[VTIME] == rawSettings.c_cc[VTIME];
}

// Set by the terminal's SIGTTOU while a change is tried in ChangeInFront: the program was not
// the terminal's foreground job, and the terminal refused the change.
volatile std::sig_atomic_t changeRefused = 0;

void OnRefusedChange(int /*signalNumber*/) {
  changeRefused = 1;
}

// Runs `change` (a call that the terminal allows its foreground job only) so that the terminal
// itself tells whether the program is in front, in the same call: with SIGTTOU neither held back
// nor ignored, a call from the background is refused and answered with SIGTTOU, which
// OnRefusedChange takes instead of a stop. There is no moment between a check and the change in
// which a stop and bg could put the program in the background. In an orphaned process group the
// terminal fails the call (EIO) instead. Async-signal-safe.
template <typename Call>
Change ChangeInFront(Call change) {
  struct sigaction refusal {};
  refusal.sa_handler = OnRefusedChange;
  sigemptyset(&refusal.sa_mask);
  refusal.sa_flags = 0;  // no SA_RESTART: the refused call returns (EINTR)
  struct sigaction previous {};
  ::sigaction(SIGTTOU, &refusal, &previous);
  sigset_t output;
  sigemptyset(&output);
  sigaddset(&output, SIGTTOU);
  sigset_t mask;
  ::sigprocmask(SIG_UNBLOCK, &output, &mask);
  changeRefused = 0;
  Change result = Change::kMade;
  while (change() != 0) {
    if (errno == EINTR && changeRefused == 0) {
      continue;
    }
    result = changeRefused != 0 ? Change::kRefused : Change::kFailed;
    break;
  }
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(SIGTTOU, &previous, nullptr);
  return result;
}

}  // namespace

void UseTerminal(int fd) {
  terminalFd = fd;
}

bool IsForegroundJob() {
  return ::tcgetpgrp(terminalFd) == ::getpgrp();
}

Change DrainInFront() {
  return ChangeInFront([] { return ::tcdrain(terminalFd); });
}

bool SaveSettings() {
  if (::tcgetattr(terminalFd, &savedSettings) != 0) {
    return false;
  }
  rawSettings = MakeRaw(savedSettings);
  return true;
}

Change ApplyRawInFront() {
  const bool wasRaw = HoldsRawSettings();  // and so marks pastes already
  const Change change =
      ChangeInFront([] { return ::tcsetattr(terminalFd, TCSANOW, &rawSettings); });
  if (change == Change::kMade && !wasRaw) {
    MarkPastes(terminalFd);
  }
  return change;
}

void GiveTerminalBack() {
  if (HoldsRawSettings()) {
    StopMarkingPastes(terminalFd);
    SetTerminal(savedSettings);
  }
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

bool IsEndOfFileCharacter(int byte) {
  const cc_t endOfFile = savedSettings.c_cc[VEOF];
  return terminalFd >= 0 && endOfFile != _POSIX_VDISABLE && byte == endOfFile;
}

namespace {

int SavedCharacter(int index) {
  const cc_t character = savedSettings.c_cc[index];
  return terminalFd >= 0 && character != _POSIX_VDISABLE ? character : -1;
}

}  // namespace

int LineKillCharacter() {
  return SavedCharacter(VKILL);
}

// VWERASE is no POSIX name, though Linux, macOS and the BSDs all have it.
int WordEraseCharacter() {
#ifdef VWERASE
  return SavedCharacter(VWERASE);
#else
  return -1;
#endif
}
