// The text console: clear, write at the cursor, line input and single-key input.
//
// Sequences sent to the terminal:
//   ESC [ H ESC [ 2 J    ClearScreen: cursor to the top-left corner, then blank the screen
//   BS SP BS             erase one column of an echoed character (twice for a wide one), where
//                        the erase stays in the cursor's row and no wrap is pending
//   BS                   line input's cursor one column back in its row (forward it goes by
//                        writing again the characters it passes)
//   ESC [ n A            cursor up n rows: to the row where an erase or a move back across rows
//                        goes
//   ESC [ n G            cursor to column n (from 1) of its row, dropping a pending wrap
//   ESC [ J              erase from the cursor to the end of the screen: where an erase across
//                        rows starts, and where an edit inside the line is drawn again from
//   CR LF                line end
// The console follows where its output leaves the cursor (screen_cursor.h), so that line input
// erases exactly what its echo drew and moves its cursor exactly, also behind a prompt and past
// the right edge.
// What the keyboard sends is decoded by KeyDecoder (key_decoder.h).
//
// Console operations never fail. After every output statement and every key read the console
// looks at BreakRequest; when it is set it writes "^C" and a line end and ends the program with
// exit code 255. An input that closes, or whose read fails, acts the same way: no answer is ever
// read from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "upper_ascii.h"  // UpperAscii, for the console's callers

// The characters that erase, at a name prompt, from the start of the line to the cursor (the
// terminal's kill character) and the word before the cursor (its word-erase character); -1 for
// one the user has disabled.
struct KillCharacters {
  int LineKill = 0x15;   // Ctrl-U
  int WordErase = 0x17;  // Ctrl-W
};

// How Tab completes a file name at a name prompt (name_completion.h): as Unix shells do (what the
// candidates share, the bell, a list of them), or as the Windows console does (the candidates
// one after another in place of the name's last part).
enum class TabCompletion { kShell, kCycling };

// One entry of a folder, for Tab.
struct FolderEntry {
  std::string Name;
  bool IsFolder = false;  // a link to a folder is one
};

// What the console reads from and writes to: the terminal, or standard input and output.
class ConsoleDevice : public ByteSource {
 public:
  virtual void Write(std::string_view bytes) = 0;
  virtual void DiscardInput() = 0;
  // A real terminal: the screen can be cleared, and Enter is CR alone.
  virtual bool IsTerminal() const = 0;
  // A terminal's width in columns; 80 when it does not tell. Its height in rows; 25 when it
  // does not tell.
  virtual int Columns() const { return kDefaultColumns; }
  virtual int Rows() const { return kDefaultRows; }
  // True when what comes in are a keyboard's keys, also where the device is no terminal.
  virtual bool InputIsKeyboard() const { return IsTerminal(); }
  // True once a read of the input, or the wait for one, has failed: the input has ended for good,
  // NextByte gives kEndOfInput from then on without reading, and what was read of a line is no
  // line.
  virtual bool InputFailed() const { return false; }
  // Writes out what the device holds back of the console's output, if anything
  // (terminal_device.h); the console calls it before it ends the program.
  virtual void WriteOutHeld() {}
  // The kill characters as the user has them; Ctrl-U and Ctrl-W unless the device tells others.
  virtual KillCharacters LineKillCharacters() const { return {}; }
  // How Tab completes a name; the shell's way unless the device tells otherwise.
  virtual TabCompletion NameCompletion() const { return TabCompletion::kShell; }
  // The entries of `folder` (empty: the current folder), for Tab; nothing when it cannot be
  // listed, and nothing from a device that lists no folders.
  virtual std::optional<std::vector<FolderEntry>> ListFolder(const std::string& /*folder*/) const {
    return std::nullopt;
  }

  static constexpr int kDefaultColumns = 80;
  static constexpr int kDefaultRows = 25;
};

// Binds the console to `device` (start-up does this with the terminal, terminal_device.h; tests
// with a fake).
void AttachConsole(ConsoleDevice& device);

void ClearScreen();
void WriteText(std::string_view text);
void WriteChar(std::uint8_t character);
void WriteInteger(std::int32_t value);
void WriteLineEnd();

// Waits for one key without echo: its character, or 0 for an extended key whose scan code the
// next call returns without waiting.
std::uint8_t GetKey();

// True while the scan code of an extended key waits for the next GetKey: a 0 from GetKey is then
// the first half of that key; otherwise it is the character NUL (Ctrl-@).
bool ScanCodePending();

// The character whose first byte GetKey has just returned: with the rest of its UTF-8 sequence
// when that follows at once, so that none of its bytes stays behind in the input; `firstByte`
// alone otherwise. The 0 of an extended key takes its scan code along: no later GetKey sees it;
// Enter (CR) the LF or NUL already waiting after it.
// Does not echo.
std::string WholeCharacter(std::uint8_t firstByte);

// Echoed line input ended by Enter; at most 126 characters (a UTF-8 sequence counts as one) and
// at most `capacity` bytes. On a keyboard the line is edited as a shell's: the cursor keys, Home
// and End, the word moves, Backspace and Delete, the kill keys and Escape (line_keys.h); Up puts
// `recalled` in the line, when there is one, and Down gives back the line as it was before.
std::string ReadLine(std::size_t capacity, std::string_view recalled = {});

// True when the last ReadLine dropped characters because the line held all it could.
bool LineInputOverflowed();

// Without a terminal (unless its input is a keyboard all the same), ReadLine takes a line as it
// comes, up to its line end (LF, CR LF, or a CR alone, taken at once) or up to the end of the
// input when the last line has none; no byte of it is a key that edits it. An input whose read
// fails has ended: the line being read is no line, and the program ends as at a closed input.
// True when the last such line held a control code
// (below 32, or 127): such a line is stored without those bytes, and names no file as it was
// written.
bool LineInputHeldControl();

// True when the console is a real terminal, false when it runs over standard input and output.
bool ConsoleIsTerminal();

// The console's break check, for a wait outside the console (a file operation that waits for
// another program, host_break.h): a break that has been asked for is acted on as at a console
// operation, with "^C", a line end and exit code 255. Returns when none has been.
void CheckBreakRequest();
