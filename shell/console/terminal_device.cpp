#include "terminal_device.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "error_numbers.h"
#include "host_break.h"
#include "host_console.h"
#include "host_file.h"
#include "host_process.h"
#include "termination.h"

namespace {

// Where the console's output goes: the console's own device, or, once standard output carries
// the target's data, standard error or nowhere.
enum class OutputPlace : std::uint8_t { kConsole, kStandardError, kNowhere };

class TerminalDevice final : public ConsoleDevice {
 public:
  TerminalDevice(bool isTerminal, bool holdsOutput)
      : isTerminal_(isTerminal), keyboard_(HostConsoleInputIsKeyboard()), holding_(holdsOutput) {}

  int NextByte(int timeoutMs) override {
    for (;;) {
      if (BreakRequest) {
        return kBreakSignal;
      }
      if (inputFailed_) {
        return kEndOfInput;  // nothing more is read from an input whose read failed
      }
      columns_ = 0;
      const int byte = HostConsoleByte(timeoutMs);
      if (byte == kHostWoken) {
        continue;
      }
      if (byte == kHostContinued) {
        return kContinuedSignal;
      }
      if (byte == kHostResized) {
        return kResizedSignal;
      }
      if (byte == kHostWaitFailed || byte == kHostReadFailed) {
        inputFailed_ = true;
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

  bool LastByteTypedAhead() const override { return HostLastByteTypedAhead(); }

  bool InputFailed() const override { return inputFailed_; }

  void Write(std::string_view bytes) override {
    if (holding_) {
      held_.append(bytes);
    } else {
      Send(bytes);
    }
  }

  void WriteOutHeld() override { EndHolding(true); }

  void EndHolding(bool write) {
    if (holding_ && write) {
      Send(held_);
    }
    holding_ = false;
    held_.clear();
  }

  // A console on the terminal does not write to standard output: it stays where it is.
  void MoveOffStandardOutput(OutputPlace place) {
    if (!isTerminal_) {
      place_ = place;
    }
  }

  void DiscardInput() override { HostDiscardConsoleInput(); }

  bool IsTerminal() const override { return isTerminal_; }

  bool InputIsKeyboard() const override { return keyboard_; }

  TabCompletion NameCompletion() const override {
    return HostConsoleTabCompletion() == HostTabCompletion::kCycling ? TabCompletion::kCycling
                                                                     : TabCompletion::kShell;
  }

  std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) const override {
    return ListHostFolder(folder);
  }

  KillCharacters LineKillCharacters() const override {
    const HostKillCharacters characters = HostConsoleKillCharacters();
    return KillCharacters{characters.LineKill, characters.WordErase};
  }

  int Rows() const override {
    const int rows = HostConsoleRows();
    return rows > 0 ? rows : kDefaultRows;
  }

  // Asked again at the first output after each read of the input (a resize or a continue among
  // what a read can bring), so that a window resized while the user types, or between two
  // prompts, wraps where it now does; output that follows no read (a conversion's dots) asks
  // nothing.
  int Columns() const override {
    if (columns_ == 0) {
      const int columns = HostConsoleColumns();
      columns_ = columns > 0 ? columns : kDefaultColumns;
    }
    return columns_;
  }

 private:
  void Send(std::string_view bytes) const {
    switch (place_) {
      case OutputPlace::kConsole:
        HostConsoleWrite(bytes);
        break;
      case OutputPlace::kStandardError:
        HostWriteStandardError(bytes);
        break;
      case OutputPlace::kNowhere:
        break;
    }
  }

  bool isTerminal_;
  bool keyboard_;
  bool holding_;
  bool inputFailed_ = false;
  mutable int columns_ = 0;  // the width last asked, 0 once it is to be asked again
  std::string held_;
  OutputPlace place_ = OutputPlace::kConsole;
};

// Empty until StartConsole, since isTerminal_ is known only once the host console has been opened.
std::optional<TerminalDevice> terminal;

bool StandardOutputIsRegularFile() {
  const HostFile output = HostStandardOutput();
  return output != kNoHostFile && HostIsRegularFile(output);
}

}  // namespace

void StartConsole() {
  const HostConsoleKind kind = HostOpenConsole();
  if (kind == HostConsoleKind::kOutOfReach) {
    EndProgram(kExitBreak);  // as a break: nothing was shown, nothing touched
  }
  const bool isTerminal = kind == HostConsoleKind::kTerminal;
  terminal.emplace(isTerminal, !isTerminal && StandardOutputIsRegularFile());
  AttachConsole(*terminal);
  SetConsoleShutdown(CloseConsole);
  // A break that ends a file operation's wait is acted on as at a prompt.
  HostSetFileWaitAction(CheckBreakRequest);
}

void CloseConsole() {
  ReleaseConsoleOutput();
  HostCloseConsole();
}

void ReleaseConsoleOutput() {
  if (terminal) {
    terminal->EndHolding(true);
  }
}

void DropConsoleOutput() {
  if (terminal) {
    terminal->EndHolding(false);
  }
}

void MoveConsoleOutputToStandardError() {
  if (terminal) {
    terminal->MoveOffStandardOutput(OutputPlace::kStandardError);
  }
}

void SilenceConsoleOutput() {
  if (terminal) {
    terminal->MoveOffStandardOutput(OutputPlace::kNowhere);
  }
}

std::optional<std::vector<FolderEntry>> ListHostFolder(const std::string& folder) {
  std::optional<std::vector<HostFolderEntry>> listed = HostListFolder(folder);
  if (!listed) {
    return std::nullopt;
  }
  std::vector<FolderEntry> entries;
  entries.reserve(listed->size());
  for (HostFolderEntry& entry : *listed) {
    entries.push_back({std::move(entry.Name), entry.IsFolder});
  }
  return entries;
}
