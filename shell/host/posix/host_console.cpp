// The console's device on POSIX: the controlling terminal, or the standard input and output.
#include "host_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>

#include "break_signal.h"
#include "job_control.h"
#include "raw_terminal.h"
#include "resize_signal.h"
#include "terminal_settings.h"
#include "type_ahead.h"
#include "write_all.h"

namespace {

struct ConsoleDescriptors {
  int Input = -1;
  int Output = -1;
  bool IsTerminal = false;
  bool OwnsInput = false;  // the terminal opened for the console, closed with it
  // Set once the terminal is found to be another job's for good (the program cannot wait for the
  // front): nothing more is shown, the screen is not the program's.
  bool OutOfReach = false;
};

ConsoleDescriptors console;
bool bound = false;

// How often a program in raw mode looks whether it is still in front, or, continued in the
// background, whether it is in front again: a front lost without a stop is found well within a
// tenth of a second.
constexpr int kFrontCheckMs = 50;

// Reads the byte that poll found waiting, without waiting for one: in the background the shell in
// front may take it first, and a continue (fg) that comes meanwhile must find the console looking
// again, to draw its line, not blocked in the read. The terminal the console opened is its own
// open file, so its mode changes nothing for the shell; a standard input shared with others is
// read as it is.
ssize_t ReadWaitingByte(unsigned char& byte) {
  const int flags = console.OwnsInput ? ::fcntl(console.Input, F_GETFL) : -1;
  if (flags < 0 || ::fcntl(console.Input, F_SETFL, flags | O_NONBLOCK) != 0) {
    return ::read(console.Input, &byte, 1);
  }
  const ssize_t got = ::read(console.Input, &byte, 1);
  const int savedErrno = errno;
  ::fcntl(console.Input, F_SETFL, flags);
  errno = savedErrno;
  return got;
}

}  // namespace

HostConsoleKind HostOpenConsole() {
  std::setlocale(LC_CTYPE, "");  // the user's: the widths of typed characters (host_text.h)
  // Input from a pipe or a file holds the answers, whatever terminal the process runs in.
  const int tty = ::isatty(STDIN_FILENO) ? ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  const RawModeStart start = tty >= 0 ? EnterRawMode(tty) : RawModeStart::kRefused;
  if (start == RawModeStart::kRaw) {
    console = {tty, tty, true, true};
    WatchResizes();
  } else {
    if (tty >= 0) {
      ::close(tty);
    }
    if (start == RawModeStart::kOutOfReach) {
      return HostConsoleKind::kOutOfReach;
    }
    // The dialogue runs over standard input and output. Should the input be a terminal all the
    // same (the process has no controlling one), it is put in raw mode so that the echo stays
    // the console's.
    if (EnterRawMode(STDIN_FILENO) == RawModeStart::kOutOfReach) {
      return HostConsoleKind::kOutOfReach;
    }
    console = {STDIN_FILENO, STDOUT_FILENO, false, false};
  }
  bound = true;
  return console.IsTerminal ? HostConsoleKind::kTerminal : HostConsoleKind::kStreams;
}

int HostConsoleByte(int timeoutMs) {
  if (TakeContinuedInFront()) {
    return kHostContinued;
  }
  switch (LookAtTheFront()) {
    case FrontLook::kKept:
      break;
    case FrontLook::kTakenAgain:
      CountTypeAhead(console.Input);
      return kHostContinued;
    case FrontLook::kOutOfReach:
      LeaveRawMode();
      console.OutOfReach = true;
      return kHostEndOfInput;  // ends as a closed input, with nothing more shown
  }
  if (TakeResized()) {
    return kHostResized;
  }
  pollfd watched[2] = {{console.Input, POLLIN, 0}, {BreakWakeDescriptor(), POLLIN, 0}};
  const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
  // In raw mode, or waiting for the front, the program looks every so often where the front is.
  const int wait = timeoutMs < 0 && WatchesTheFront() ? kFrontCheckMs : timeoutMs;
  const int ready = ::poll(watched, count, wait);
  if (ready < 0 && errno == EINTR) {
    return kHostWoken;
  }
  if (ready == 0) {
    return wait == timeoutMs ? kHostNoByte : kHostWoken;
  }
  if (ready < 0 || (count == 2 && watched[1].revents != 0)) {
    DrainBreakWakeups();
    return ready < 0 ? kHostWaitFailed : kHostWoken;
  }
  unsigned char byte = 0;
  const ssize_t got = ReadWaitingByte(byte);
  if (got == 1) {
    if (IsEndOfFileCharacter(byte)) {
      return kHostEndOfInput;  // the end-of-file key (Ctrl-D) ends the input as a closed one does
    }
    return console.IsTerminal ? TranslateTypeAhead(byte) : byte;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
    return kHostWoken;
  }
  return got == 0 ? kHostEndOfInput : kHostReadFailed;  // closed; or failed, hung up (EIO)
}

bool HostLastByteTypedAhead() {
  return console.IsTerminal && LastByteWasTypedAhead();
}

void HostConsoleWrite(std::string_view bytes) {
  if (!console.OutOfReach) {
    WriteAll(console.Output, bytes);
  }
}

void HostDiscardConsoleInput() {
  // The keys waiting in the terminal are its foreground job's: a program in the background (a
  // break sent by kill -INT %1) leaves them to it, and is not stopped for the flush.
  if (console.IsTerminal && !console.OutOfReach) {
    DiscardInputInFront();
  }
}

int HostConsoleColumns() {
  winsize size{};
  if (::ioctl(console.Output, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return 0;
}

int HostConsoleRows() {
  winsize size{};
  if (::ioctl(console.Output, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) {
    return size.ws_row;
  }
  return 0;
}

HostKillCharacters HostConsoleKillCharacters() {
  return HostKillCharacters{LineKillCharacter(), WordEraseCharacter()};
}

HostTabCompletion HostConsoleTabCompletion() {
  return HostTabCompletion::kShell;
}

bool HostConsoleInputIsKeyboard() {
  return bound && ::isatty(console.Input) == 1;
}

void HostCloseConsole() {
  if (bound) {
    if (console.IsTerminal) {
      StopWatchingResizes();
      if (!console.OutOfReach) {
        DrainTerminal(console.Output);
      }
      LeaveRawMode();
    }
    if (console.OwnsInput) {
      ::close(console.Input);
      console.OwnsInput = false;
    }
  }
  LeaveRawMode();
}
