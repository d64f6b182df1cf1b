#include "terminal_settings.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

#include "bracketed_paste.h"

namespace {

int terminalFd = -1;
termios savedSettings{};
termios rawSettings{};
// What the terminal held right after raw mode was applied: the terminal may adjust a field on
// the way in, and raw mode is still on as long as it holds exactly this.
termios heldSettings{};
// Set while the terminal holds the raw settings this program applied, from the change to raw
// mode to the change that gives the terminal back: a program that has given it back (at a stop)
// has nothing to give back until it applies raw mode again. Another converter makes the very
// same raw settings from the same user settings, so the settings alone cannot tell whose they
// are.
volatile std::sig_atomic_t ownsRawMode = 0;
// The process group of the session's leader, the shell that started the program's job.
pid_t sessionLeader = -1;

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

// True when every field of the two is the same: the flags, the speeds and every control
// character. Async-signal-safe.
bool SameSettings(const termios& one, const termios& other) {
  if (one.c_iflag != other.c_iflag || one.c_oflag != other.c_oflag ||
      one.c_cflag != other.c_cflag || one.c_lflag != other.c_lflag ||
      ::cfgetispeed(&one) != ::cfgetispeed(&other) ||
      ::cfgetospeed(&one) != ::cfgetospeed(&other)) {
    return false;
  }
  for (std::size_t place = 0; place < NCCS; ++place) {
    if (one.c_cc[place] != other.c_cc[place]) {
      return false;
    }
  }
  return true;
}

// True while the terminal holds exactly what raw mode left on it: settings another program put
// there meanwhile (stty from another terminal, say), in any field, are its own. A terminal that
// cannot say what it holds is given back its settings all the same: left raw, the user's shell
// would be too. Async-signal-safe.
bool StillHoldsRawSettings() {
  termios now{};
  int asked = 0;
  while ((asked = ::tcgetattr(terminalFd, &now)) != 0 && errno == EINTR) {
  }
  return asked != 0 || SameSettings(now, heldSettings);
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

// Whose the terminal is: the program's own process group's, the session leader's (the shell
// that started the program's job), another job's; on a terminal that is not the program's
// controlling one, nobody's in particular, as job control does not reach it; or not known, when
// the terminal cannot say.
enum class Front { kOwnGroup, kSessionLeader, kAnotherJob, kNoJobControl, kUnknown };

Front WhoseFront() {
  pid_t front = -1;
  while ((front = ::tcgetpgrp(terminalFd)) < 0 && errno == EINTR) {
  }
  if (front < 0) {
    return errno == ENOTTY ? Front::kNoJobControl : Front::kUnknown;
  }
  if (front == ::getpgrp()) {
    return Front::kOwnGroup;
  }
  return front == sessionLeader ? Front::kSessionLeader : Front::kAnotherJob;
}

// Puts the user's settings back, bracketed paste turned off, while the session leader is in front
// and the program is not, which the terminal lets through only with SIGTTOU held back.
// Async-signal-safe.
bool GiveBackBehindTheShell() {
  sigset_t output;
  sigemptyset(&output);
  sigaddset(&output, SIGTTOU);
  sigset_t mask;
  ::sigprocmask(SIG_BLOCK, &output, &mask);
  StopMarkingPastes(terminalFd);
  const bool made = SetTerminal(savedSettings);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  return made;
}

}  // namespace

void UseTerminal(int fd) {
  terminalFd = fd;
  sessionLeader = fd >= 0 ? ::getsid(0) : -1;
  ownsRawMode = 0;
}

bool IsForegroundJob() {
  const Front front = WhoseFront();
  return front == Front::kOwnGroup || front == Front::kNoJobControl;
}

bool AnotherGroupInFront() {
  const Front front = WhoseFront();
  return front == Front::kSessionLeader || front == Front::kAnotherJob;
}

bool UnderJobControl() {
  return WhoseFront() != Front::kNoJobControl;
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
  const bool wasRaw = ownsRawMode != 0 && StillHoldsRawSettings();  // and so marks pastes already
  const Change change =
      ChangeInFront([] { return ::tcsetattr(terminalFd, TCSANOW, &rawSettings); });
  if (change == Change::kMade) {
    if (!wasRaw) {
      MarkPastes(terminalFd);
    }
    if (::tcgetattr(terminalFd, &heldSettings) != 0) {
      heldSettings = rawSettings;
    }
    ownsRawMode = 1;
  }
  return change;
}

bool OwnsRawMode() {
  return ownsRawMode != 0;
}

// The look at the front and the change are made with the program's signals held back (every
// caller holds them), so no handler of the program's and no stop it answers comes between them.
// In front (or where the terminal cannot say who is), the change is one the terminal itself refuses
// should the program have been put in the background after the look (a kill -STOP and bg, which
// nothing can hold back): the terminal's own check and the change are one call. Behind the session
// leader the terminal checks nothing for the program, and only the look tells that no other job is
// in front.
void GiveTerminalBack() {
  if (ownsRawMode == 0) {
    return;
  }
  if (!StillHoldsRawSettings()) {
    ownsRawMode = 0;  // another program's settings now: they stay
    return;
  }
  Front front = WhoseFront();
  // Not known to be another's, the terminal is asked as its foreground job: it refuses the
  // change should it be another's after all.
  if (front == Front::kOwnGroup || front == Front::kUnknown) {
    StopMarkingPastes(terminalFd);
    const Change change =
        ChangeInFront([] { return ::tcsetattr(terminalFd, TCSANOW, &savedSettings); });
    if (change == Change::kMade) {
      ownsRawMode = 0;
      return;
    }
    front = change == Change::kRefused ? WhoseFront() : Front::kAnotherJob;
  }
  if (front == Front::kSessionLeader) {
    ownsRawMode = GiveBackBehindTheShell() ? 0 : 1;
  } else if (front == Front::kNoJobControl) {
    StopMarkingPastes(terminalFd);
    ownsRawMode = SetTerminal(savedSettings) ? 0 : 1;
  }
}

Change DiscardInputInFront() {
  // Looked at first, so that a program plainly in the background asks nothing of the terminal:
  // a refusal would stop the other programs of its job (SIGTTOU goes to the whole group).
  const Front front = WhoseFront();
  if (front != Front::kOwnGroup && front != Front::kNoJobControl) {
    return Change::kRefused;
  }
  return ChangeInFront([] { return ::tcflush(terminalFd, TCIFLUSH); });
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
