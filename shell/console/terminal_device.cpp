#include "terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "break_signal.h"
#include "console.h"
#include "raw_terminal.h"
#include "termination.h"

namespace {

class TerminalDevice final : public ConsoleDevice {
 public:
  TerminalDevice(int inputFd, int outputFd, bool isTerminal)
      : inputFd_(inputFd), outputFd_(outputFd), isTerminal_(isTerminal) {}

  int NextByte(int timeoutMs) override {
    for (;;) {
      if (BreakRequest) {
        return kBreakSignal;
      }
      pollfd watched[2] = {{inputFd_, POLLIN, 0}, {BreakWakeDescriptor(), POLLIN, 0}};
      const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
      const int ready = ::poll(watched, count, timeoutMs);
      if (ready < 0 && errno == EINTR) {
        continue;
      }
      if (ready == 0) {
        return kNoByte;
      }
      if (ready < 0 || (count == 2 && watched[1].revents != 0)) {
        DrainWakeups();
        if (BreakRequest) {
          return kBreakSignal;
        }
        if (ready < 0) {
          return kEndOfInput;
        }
        continue;
      }
      unsigned char byte = 0;
      const ssize_t got = ::read(inputFd_, &byte, 1);
      if (got == 1) {
        return byte;
      }
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        continue;
      }
      return kEndOfInput;  // closed, or hung up (EIO)
    }
  }

  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(outputFd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        return;  // the screen is gone; console output never fails
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  void DiscardInput() override {
    if (isTerminal_) {
      ::tcflush(inputFd_, TCIFLUSH);
    }
  }

  bool IsTerminal() const override { return isTerminal_; }

  // Asked at every output, so that a window resized between two prompts wraps where it now does.
  int Columns() const override {
    winsize size{};
    if (::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
      return size.ws_col;
    }
    return kDefaultColumns;
  }

  void Close() {
    if (isTerminal_) {
      ::tcdrain(outputFd_);
      LeaveRawMode();
    }
    if (ownsDescriptor_) {
      ::close(inputFd_);
      ownsDescriptor_ = false;
    }
  }

  void TakeOwnership() { ownsDescriptor_ = true; }

 private:
  static void DrainWakeups() {
    char sink[16];
    while (::read(BreakWakeDescriptor(), sink, sizeof sink) > 0) {
    }
  }

  int inputFd_;
  int outputFd_;
  bool isTerminal_;
  bool ownsDescriptor_ = false;
};

std::optional<TerminalDevice> terminal;

}  // namespace

void StartConsole() {
  // Input from a pipe or a file holds the answers, whatever terminal the process runs in.
  const int tty = ::isatty(STDIN_FILENO) ? ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (tty >= 0 && EnterRawMode(tty)) {
    terminal.emplace(tty, tty, true);
    terminal->TakeOwnership();
  } else {
    if (tty >= 0) {
      ::close(tty);
    }
    // The dialogue runs over standard input and output. Should the input be a terminal all the
    // same (the process has no controlling one), it is put in raw mode so that the echo stays
    // the console's.
    EnterRawMode(STDIN_FILENO);
    terminal.emplace(STDIN_FILENO, STDOUT_FILENO, false);
  }
  AttachConsole(*terminal);
  SetConsoleShutdown(CloseConsole);
}

void CloseConsole() {
  if (terminal) {
    terminal->Close();
  }
  LeaveRawMode();
}
