// Where the console's output has left the cursor, and what it has written on the cursor's line,
// for line input inside the console.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "screen_cursor.h"

// While one lives, the console's output is gathered and sent to the terminal in one piece when
// the last one ends (or before a break's "^C"), so that the terminal never shows half of a
// redrawn line. The cursor is followed as the output is gathered.
class OutputBatch {
 public:
  OutputBatch();
  ~OutputBatch();
  OutputBatch(const OutputBatch&) = delete;
  OutputBatch& operator=(const OutputBatch&) = delete;
};

// Where the console's output has left the cursor; line input takes its echo back from there.
ScreenCursor ConsoleCursor();

// What line input waits for: a key as GetKey gives it, or an event that changed the screen
// under the console while it waited.
struct ConsoleEvent {
  enum class Kind {
    kKey,
    // The program was stopped and has been continued in the foreground: the screen may hold the
    // shell's lines by then, and the caller draws its line again (GetKey draws the console's
    // current line again itself, on a new line).
    kContinued,
    // The terminal's size changed: it may have wrapped what it shows anew (GetKey ignores it).
    kResized,
    // A paste the terminal marked, its bytes in Pasted as they came (GetKey drops it whole: a
    // paste is no answer).
    kPaste,
  };
  Kind EventKind = Kind::kKey;
  std::uint8_t Code = 0;  // a key's code, as GetKey returns it
  std::string Pasted;
};

// As GetKey, but a continue, a resize or a paste is handed to the caller.
ConsoleEvent NextConsoleEvent();

// The screen's width in columns, where the console's output wraps (kNoRightEdge without a
// terminal).
int ConsoleWidth();

// The characters the user has for erasing the line before the cursor and the word before it
// (ConsoleDevice::KillCharacters).
KillCharacters ConsoleKillCharacters();

// Right after an Enter: takes its rest when it came as CR LF or CR NUL and that is already
// waiting, so that a run that ends there leaves nothing of it for the shell.
void TakeRestOfEnter();

// The screen's height in rows (ConsoleDevice::Rows).
int ConsoleRows();

// How Tab completes a name at this console, and the folder listing it asks
// (ConsoleDevice::NameCompletion, ListFolder).
TabCompletion ConsoleNameCompletion();
std::optional<std::vector<FolderEntry>> ConsoleListFolder(const std::string& folder);

// True when the console's input are a keyboard's keys (console.h).
bool ConsoleInputIsKeyboard();

// The next byte of the input as it came, no key decoded from it (input that is no terminal, whose
// lines are taken as they are); nothing at the end of the input. A break is acted on.
std::optional<std::uint8_t> GetInputByte();

// Ends the program as a closed input does at a prompt: "^C", a line end, exit code 255. No
// answer is ever read from an input that closes.
[[noreturn]] void EndAtClosedInput();

// What the console has written since its last line end (a prompt, a question), to be drawn
// again after a continue.
std::string CurrentLine();
