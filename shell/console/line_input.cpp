// ReadLine: echoed line input with Backspace, Escape and Enter.
//
// Bytes are gathered into characters: a UTF-8 sequence is one character, so a name typed in
// UTF-8 reaches the file system byte for byte and Backspace takes back the whole character.
// A byte that opens no valid sequence is a character of its own, as on a PC. The name keeps
// every byte as typed; the echo shows a character the user's locale cannot print as one "?" a
// byte (text_width.h), so that the erase is exact whatever the terminal would draw for it.
//
// Without a terminal a line is taken as a script wrote it: no byte of it edits it.
//
// Each character remembers where the cursor stood before its echo (the console follows its own
// output, prompt included), so Backspace and Escape erase exactly what the echo drew, also when
// the line runs past the right edge of the screen. Continued in the foreground after a stop,
// it draws the prompt and the line again on a new line, as line editors do.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"
#include "console_cursor.h"
#include "key_decoder.h"
#include "text_width.h"

namespace {

constexpr std::size_t kMaxCharacters = 126;
constexpr std::size_t kMaxBytes = 255;

// ESC [ parameters final: a control sequence to the terminal.
std::string Csi(std::string_view parameters, char final) {
  std::string sequence = "\x1b[";
  sequence += parameters;
  sequence += final;
  return sequence;
}

class LineEditor {
 public:
  explicit LineEditor(std::size_t capacity) : byteLimit_(std::min(capacity, kMaxBytes)) {}

  void Feed(std::uint8_t byte) {
    if (!partial_.empty()) {
      if (IsUtf8Continuation(byte)) {
        partial_.push_back(static_cast<char>(byte));
        if (partial_.size() == partialLength_) {
          Append(std::exchange(partial_, {}));
        }
        return;
      }
      FlushPartial();
    }
    const int length = Utf8SequenceLength(byte);
    if (length > 1) {
      partial_.assign(1, static_cast<char>(byte));
      partialLength_ = static_cast<std::size_t>(length);
      return;
    }
    Append(std::string(1, static_cast<char>(byte)));
  }

  // An unfinished sequence becomes one character per byte.
  void FlushPartial() {
    for (const char byte : std::exchange(partial_, {})) {
      Append(std::string(1, byte));
    }
  }

  void EraseLast() {
    FlushPartial();
    if (!characters_.empty()) {
      EraseFrom(characters_.size() - 1);
    }
  }

  void EraseAll() {
    partial_.clear();
    if (!characters_.empty()) {
      EraseFrom(0);
    }
  }

  // After a continue: the prompt and the line again, on a new line.
  void Redraw(std::string_view prompt) {
    WriteText("\r\n");
    WriteText(prompt);
    for (std::size_t i = 0; i < characters_.size(); ++i) {
      places_[i] = ConsoleCursor();
      WriteText(Shown(characters_[i]));
    }
  }

  std::string Text() const {
    std::string text;
    for (const std::string& character : characters_) {
      text += character;
    }
    return text;
  }

  // True once a character has been dropped for want of room.
  bool Dropped() const { return dropped_; }

 private:
  static std::string Repeat(char c, int count) {
    return std::string(static_cast<std::size_t>(std::max(count, 0)), c);
  }

  void Append(std::string character) {
    if (characters_.size() >= kMaxCharacters || Text().size() + character.size() > byteLimit_) {
      dropped_ = true;
      return;  // dropped: not stored, not shown
    }
    places_.push_back(ConsoleCursor());
    WriteText(Shown(character));
    characters_.push_back(std::move(character));
  }

  // Takes characters `first` to the end off the line and the screen. The screen is brought back
  // to what the remaining line drew: where an erase stays in the cursor's row and no wrap is
  // pending, backspaces and blanks do it, as on any terminal; otherwise the cursor is moved
  // there explicitly, since Backspace does not move back across a row start. Characters are
  // drawn again where the cut runs through a cell (a combining mark taken off its base) or where
  // the remaining line ends at the right edge, so that the terminal holds the same pending wrap
  // as after typing it.
  void EraseFrom(std::size_t first) {
    std::size_t redraw = first;
    if (first > 0 && (ColumnsOf(characters_[first]) == 0 || places_[first].WrapPending)) {
      redraw = ClusterStart(first - 1);
    }
    std::string again;
    int againColumns = 0;
    for (std::size_t i = redraw; i < first; ++i) {
      again += Shown(characters_[i]);
      againColumns += ColumnsOf(characters_[i]);
    }
    const ScreenCursor from = places_[redraw];
    const ScreenCursor now = ConsoleCursor();
    if (!from.WrapPending && !now.WrapPending && from.Row == now.Row) {
      const int back = now.Column - from.Column;
      const int blanks = back - againColumns;
      WriteText(Repeat('\b', back) + again + Repeat(' ', blanks) + Repeat('\b', blanks));
    } else {
      // With a wrap pending at `from`, the next character starts the following row.
      const int row = from.WrapPending ? from.Row + 1 : from.Row;
      const int column = from.WrapPending ? 0 : from.Column;
      std::string moves;
      if (now.Row > row) {
        moves += Csi(std::to_string(now.Row - row), 'A');  // up to the row the erase starts in
      }
      moves += Csi(std::to_string(column + 1), 'G') + Csi("", 'J');  // to its column, erase on
      WriteText(moves + again);
    }
    characters_.resize(first);
    places_.resize(first);
  }

  // The first character of the cell that character `last` belongs to: its base, before any
  // combining marks.
  std::size_t ClusterStart(std::size_t last) const {
    while (last > 0 && ColumnsOf(characters_[last]) == 0) {
      --last;
    }
    return last;
  }

  std::size_t byteLimit_;
  std::vector<std::string> characters_;
  std::vector<ScreenCursor> places_;  // where the cursor stood before each character's echo
  std::string partial_;
  std::size_t partialLength_ = 0;
  bool dropped_ = false;
};

bool lastLineOverflowed = false;
bool lastLineHeldControl = false;

bool IsControlCode(std::uint8_t byte) {
  return byte < 0x20 || byte == 0x7F;
}

// A line from a pipe or a file, as a script wrote it: up to its LF, a CR right before the LF
// being part of the line end, or up to the end of the input. A control code anywhere else is
// noted, not stored, and shown as "?". An input that ends before the line's first byte holds no
// line: that is a closed input at a prompt.
std::string ReadLineAsWritten(LineEditor& editor) {
  const auto noteControl = [&editor] {
    lastLineHeldControl = true;
    editor.FlushPartial();
    WriteText("?");  // shown, not stored: the line is refused as it is
  };
  bool carriageReturn = false;  // a CR that may begin the line end
  bool any = false;
  for (;;) {
    const std::optional<std::uint8_t> byte = GetInputByte();
    if (!byte) {
      if (!any) {
        EndAtClosedInput();
      }
      break;
    }
    any = true;
    if (*byte == '\n') {
      carriageReturn = false;
      break;
    }
    if (carriageReturn) {
      noteControl();  // a CR in the line, not at its end
    }
    carriageReturn = *byte == '\r';
    if (carriageReturn) {
      continue;  // the line end's, or a control code once the next byte tells
    }
    if (IsControlCode(*byte)) {
      noteControl();
    } else {
      editor.Feed(*byte);
    }
  }
  if (carriageReturn) {
    noteControl();  // the last line ends in a CR that no LF follows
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

std::string ReadLine(std::size_t capacity) {
  LineEditor editor(capacity);
  lastLineOverflowed = false;
  lastLineHeldControl = false;
  if (!ConsoleInputIsKeyboard()) {
    return ReadLineAsWritten(editor);
  }
  const std::string prompt = CurrentLine();
  for (;;) {
    const std::optional<std::uint8_t> key = GetKeyUnlessContinued();
    if (!key) {
      editor.Redraw(prompt);
      continue;
    }
    const std::uint8_t code = *key;
    if (code == 0 && ScanCodePending()) {
      GetKey();  // the scan code of an extended key: ignored
    } else if (code == kKeyEnter) {
      editor.FlushPartial();
      lastLineOverflowed = editor.Dropped();
      WriteLineEnd();
      return editor.Text();
    } else if (code == kKeyBackspace) {
      editor.EraseLast();
    } else if (code == kKeyEscape) {
      editor.EraseAll();
    } else if (code >= 0x20) {
      editor.Feed(code);
    }
  }
}
