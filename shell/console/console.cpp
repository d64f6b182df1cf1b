#include "console.h"

#include <optional>
#include <string>

#include "console_cursor.h"
#include "error_numbers.h"
#include "key_decoder.h"
#include "services_state.h"
#include "termination.h"
#include "text_width.h"

namespace {

ConsoleDevice* device = nullptr;
std::optional<KeyDecoder> decoder;
std::uint8_t pendingKeyCode = 0;
ScreenCursor cursor;
std::string currentLine;  // what was written since the last line end
int batchDepth = 0;       // while above 0, output is gathered in `batch` (OutputBatch)
std::string batch;

// Sends what a batch has gathered.
void WriteBatch() {
  if (!batch.empty()) {
    device->Write(batch);
    batch.clear();
  }
}

// Enough for a prompt and a name of 126 characters; a longer line is kept as far as this.
constexpr std::size_t kCurrentLineLimit = 1024;

void FollowLine(std::string_view shown) {
  const std::size_t lineEnd = shown.rfind('\n');
  if (lineEnd != std::string_view::npos) {
    currentLine.assign(shown.substr(lineEnd + 1));
  } else if (currentLine.size() + shown.size() <= kCurrentLineLimit) {
    currentLine.append(shown);
  }
}

[[noreturn]] void ActOnBreak() {
  BreakRequest = 0;
  device->DiscardInput();
  WriteBatch();
  device->Write("^C\r\n");
  device->WriteOutHeld();
  EndProgram(kExitBreak);
}

void CheckBreak() {
  if (BreakRequest) {
    ActOnBreak();
  }
}

// A terminal wraps at its width; without one the output has no right edge.
int ScreenWidth() {
  if (!device->IsTerminal()) {
    return kNoRightEdge;
  }
  return device->Columns();
}

void Output(std::string_view bytes) {
  const int width = ScreenWidth();
  const std::string shown = BlankBeforeWideAtRightEdge(cursor, bytes, width);
  if (batchDepth > 0) {
    batch += shown;
  } else {
    device->Write(shown);
  }
  FollowOutput(cursor, shown, width);
  FollowLine(shown);
  CheckBreak();
}

// Carriage return, line feed, backspace and bell act as controls. Any other control code would
// be a glyph on a PC screen; a terminal could take it for the start of a sequence, so it is
// shown as a blank cell.
bool IsShownAsControl(std::uint8_t character) {
  return character == '\r' || character == '\n' || character == '\b' || character == '\a';
}

}  // namespace

OutputBatch::OutputBatch() {
  ++batchDepth;
}

OutputBatch::~OutputBatch() {
  if (--batchDepth == 0) {
    WriteBatch();
  }
}

void AttachConsole(ConsoleDevice& consoleDevice) {
  device = &consoleDevice;
  batchDepth = 0;
  batch.clear();
  decoder.emplace(consoleDevice, !consoleDevice.IsTerminal());
  pendingKeyCode = 0;
  cursor = ScreenCursor{};
  currentLine.clear();
}

bool ConsoleIsTerminal() {
  return device->IsTerminal();
}

bool ConsoleInputIsKeyboard() {
  return device->InputIsKeyboard();
}

void CheckBreakRequest() {
  CheckBreak();
}

void ClearScreen() {
  if (device->IsTerminal()) {
    Output("\x1b[H\x1b[2J");
  } else {
    CheckBreak();
  }
}

void WriteText(std::string_view text) {
  Output(text);
}

void WriteChar(std::uint8_t character) {
  if (character < 0x20 && !IsShownAsControl(character)) {
    character = ' ';
  } else if (character == 0x7F) {
    character = ' ';
  }
  const char byte = static_cast<char>(character);
  Output(std::string_view(&byte, 1));
}

void WriteInteger(std::int32_t value) {
  Output(std::to_string(value));
}

void WriteLineEnd() {
  Output("\r\n");
}

ConsoleEvent NextConsoleEvent() {
  if (pendingKeyCode != 0) {
    const std::uint8_t code = pendingKeyCode;
    pendingKeyCode = 0;
    CheckBreak();
    return ConsoleEvent{ConsoleEvent::Kind::kKey, code, {}};
  }
  for (;;) {
    const Key key = decoder->Next();
    switch (key.KeyKind) {
      case Key::Kind::kEnd:
        ActOnBreak();
      case Key::Kind::kBreak:
        CheckBreak();
        continue;  // a wake-up with no break behind it
      case Key::Kind::kContinued:
        CheckBreak();
        return ConsoleEvent{ConsoleEvent::Kind::kContinued, 0, {}};
      case Key::Kind::kResized:
        CheckBreak();
        return ConsoleEvent{ConsoleEvent::Kind::kResized, 0, {}};
      case Key::Kind::kPaste:
        CheckBreak();
        return ConsoleEvent{ConsoleEvent::Kind::kPaste, 0, decoder->TakePasted()};
      case Key::Kind::kExtended:
        pendingKeyCode = key.Code;
        CheckBreak();
        return ConsoleEvent{ConsoleEvent::Kind::kKey, 0, {}};
      case Key::Kind::kCharacter:
        CheckBreak();
        return ConsoleEvent{ConsoleEvent::Kind::kKey, key.Code, {}};
    }
  }
}

std::uint8_t GetKey() {
  for (;;) {
    const ConsoleEvent event = NextConsoleEvent();
    if (event.EventKind == ConsoleEvent::Kind::kKey) {
      return event.Code;
    }
    if (event.EventKind == ConsoleEvent::Kind::kContinued) {
      const std::string line = currentLine;
      Output("\r\n" + line);
    }
    // A paste is no answer: dropped whole, the wait goes on.
  }
}

int ConsoleWidth() {
  return ScreenWidth();
}

int ConsoleRows() {
  return device->Rows();
}

TabCompletion ConsoleNameCompletion() {
  return device->NameCompletion();
}

std::optional<std::vector<FolderEntry>> ConsoleListFolder(const std::string& folder) {
  return device->ListFolder(folder);
}

KillCharacters ConsoleKillCharacters() {
  return device->LineKillCharacters();
}

void TakeRestOfEnter() {
  decoder->TakeRestOfEnter();
}

std::optional<std::uint8_t> GetInputByte() {
  for (;;) {
    const int byte = decoder->NextByte();
    CheckBreak();
    if (byte == kEndOfInput) {
      if (device->InputFailed()) {
        EndAtClosedInput();  // the bytes read before the failure are no line
      }
      return std::nullopt;
    }
    if (byte >= 0) {
      return static_cast<std::uint8_t>(byte);
    }
  }
}

void EndAtClosedInput() {
  ActOnBreak();
}

std::string CurrentLine() {
  return currentLine;
}

ScreenCursor ConsoleCursor() {
  return cursor;
}

bool ScanCodePending() {
  return pendingKeyCode != 0;
}

std::string WholeCharacter(std::uint8_t firstByte) {
  std::string character(1, static_cast<char>(firstByte));
  if (firstByte == kKeyEnter) {
    TakeRestOfEnter();  // the LF or NUL that some terminals send after its CR
    return character;
  }
  if (firstByte == 0) {
    if (pendingKeyCode != 0) {
      GetKey();  // the scan code of an extended key: taken with its 0, so nothing stays behind
    }
    return character;  // an extended key, or NUL: never the start of a sequence
  }
  const auto length = static_cast<std::size_t>(Utf8SequenceLength(firstByte));
  while (character.size() < length) {
    const std::optional<std::uint8_t> next = decoder->TakeContinuation(kEscapeTimeoutMs);
    if (!next) {
      break;
    }
    character.push_back(static_cast<char>(*next));
  }
  CheckBreak();
  return character;
}
