// ReadLine: echoed line input, edited on a keyboard with the keys of line_keys.h.
//
// Bytes are gathered into characters: a UTF-8 sequence is one character, so a name typed in
// UTF-8 reaches the file system byte for byte and Backspace takes back the whole character.
// A byte that opens no valid sequence is a character of its own, as on a PC. The name keeps
// every byte as typed; the echo shows a character the user's locale cannot print as one "?" a
// byte (text_width.h), so that the erase is exact whatever the terminal would draw for it.
//
// Without a terminal a line is taken as a script wrote it: no byte of it edits it.
//
// The echo (line_echo.h) remembers where the cursor stood before each character, so every edit
// erases exactly what the echo drew, also when the line runs past the right edge of the screen.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console.h"
#include "console_cursor.h"
#include "line_editor.h"
#include "line_keys.h"

namespace {

bool lastLineOverflowed = false;
bool lastLineHeldControl = false;

bool IsControlCode(std::uint8_t byte) {
  return byte < 0x20 || byte == 0x7F;
}

// True when the last line taken as written ended in a CR: an LF right after it belongs to that
// line end.
bool lastLineEndedInCarriageReturn = false;

// A line from a pipe or a file, as a script wrote it: up to its line end, or up to the end of the
// input. A line ends at LF, or at CR at once, without waiting for the byte after it: a script
// that sends one line and waits for the next prompt is answered, and names from a file with CR
// line ends are names. An LF right after that CR is dropped, the Enter being taken already. A
// control code anywhere else is noted, not stored, and shown as "?". An input that ends before
// the line's first byte holds no line: that is a closed input at a prompt.
std::string ReadLineAsWritten(LineEditor& editor) {
  bool afterCarriageReturn = std::exchange(lastLineEndedInCarriageReturn, false);
  bool any = false;
  for (;;) {
    const std::optional<std::uint8_t> byte = GetInputByte();
    if (!byte) {
      if (!any) {
        EndAtClosedInput();
      }
      break;
    }
    if (std::exchange(afterCarriageReturn, false) && *byte == '\n') {
      continue;  // the rest of the CR LF that ended the line before
    }
    any = true;
    if (*byte == '\n') {
      break;
    }
    if (*byte == '\r') {
      lastLineEndedInCarriageReturn = true;
      break;
    }
    if (IsControlCode(*byte)) {
      lastLineHeldControl = true;
      editor.FlushPartial();
      WriteText("?");  // shown, not stored: the line is refused as it is
    } else {
      editor.Feed(*byte);
    }
  }
  editor.FlushPartial();
  lastLineOverflowed = editor.Dropped();
  WriteLineEnd();
  return editor.Text();
}

}  // namespace

bool LineInputOverflowed() {
  return lastLineOverflowed;
}

bool LineInputHeldControl() {
  return lastLineHeldControl;
}

std::string ReadLine(std::size_t capacity, std::string_view recalled) {
  LineEditor editor(capacity);
  lastLineOverflowed = false;
  lastLineHeldControl = false;
  if (!ConsoleInputIsKeyboard()) {
    return ReadLineAsWritten(editor);
  }
  std::string line = EditLine(editor, CurrentLine(), recalled);
  lastLineOverflowed = editor.Dropped();
  return line;
}
