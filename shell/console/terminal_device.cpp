#include "terminal_device.h"

#include <optional>

#include "console.h"
#include "error_numbers.h"
#include "host_console.h"
#include "termination.h"

namespace {

class TerminalDevice final : public ConsoleDevice {
 public:
  explicit TerminalDevice(bool isTerminal) : isTerminal_(isTerminal) {}

  int NextByte(int timeoutMs) override {
    for (;;) {
      if (BreakRequest) {
        return kBreakSignal;
      }
      const int byte = HostConsoleByte(timeoutMs);
      if (byte == kHostWoken) {
        continue;
      }
      if (byte == kHostContinued) {
        return kContinuedSignal;
      }
      if (byte == kHostWaitFailed) {
        return BreakRequest ? kBreakSignal : kEndOfInput;
      }
      if (byte == kHostNoByte) {
        return kNoByte;
      }
      if (byte == kHostEndOfInput) {
        return kEndOfInput;
      }
      return byte;
    }
  }

  void Write(std::string_view bytes) override { HostConsoleWrite(bytes); }

  void DiscardInput() override { HostDiscardConsoleInput(); }

  bool IsTerminal() const override { return isTerminal_; }

  // Asked at every output, so that a window resized between two prompts wraps where it now does.
  int Columns() const override {
    const int columns = HostConsoleColumns();
    return columns > 0 ? columns : kDefaultColumns;
  }

 private:
  bool isTerminal_;
};

std::optional<TerminalDevice> terminal;

}  // namespace

void StartConsole() {
  const HostConsoleKind kind = HostOpenConsole();
  if (kind == HostConsoleKind::kOutOfReach) {
    EndProgram(kExitBreak);  // as a break: nothing was shown, nothing touched
  }
  terminal.emplace(kind == HostConsoleKind::kTerminal);
  AttachConsole(*terminal);
  SetConsoleShutdown(CloseConsole);
}

void CloseConsole() {
  HostCloseConsole();
}
