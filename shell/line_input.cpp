// ReadLine: echoed line input with Backspace, Escape and Enter.
//
// Bytes are gathered into characters: a UTF-8 sequence is one character, so a name typed in
// UTF-8 reaches the file system byte for byte and Backspace takes back the whole character.
// A byte that opens no valid sequence is a character of its own, as on a PC.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "text_width.h"

namespace {

constexpr std::size_t kMaxCharacters = 126;
constexpr std::size_t kMaxBytes = 255;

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
    if (characters_.empty()) {
      return;
    }
    const std::string erased = std::move(characters_.back());
    characters_.pop_back();
    const int columns = ColumnsOf(erased);
    if (columns > 0) {
      WriteText(Repeat('\b', columns) + Repeat(' ', columns) + Repeat('\b', columns));
    } else {
      RedrawLastCluster();
    }
  }

  void EraseAll() {
    partial_.clear();
    int columns = 0;
    for (const std::string& character : characters_) {
      columns += ColumnsOf(character);
    }
    characters_.clear();
    if (columns > 0) {
      WriteText(Repeat('\b', columns) + Repeat(' ', columns) + Repeat('\b', columns));
    }
  }

  std::string Text() const {
    std::string text;
    for (const std::string& character : characters_) {
      text += character;
    }
    return text;
  }

 private:
  static std::string Repeat(char c, int count) {
    return std::string(static_cast<std::size_t>(count), c);
  }

  void Append(std::string character) {
    if (characters_.size() >= kMaxCharacters || Text().size() + character.size() > byteLimit_) {
      return;  // dropped: not stored, not shown
    }
    WriteText(character);
    characters_.push_back(std::move(character));
  }

  // After a combining mark is taken away, the character it sat on is drawn again plain.
  void RedrawLastCluster() {
    auto base = characters_.end();
    while (base != characters_.begin()) {
      --base;
      if (ColumnsOf(*base) > 0) {
        std::string redraw = Repeat('\b', ColumnsOf(*base));
        for (auto it = base; it != characters_.end(); ++it) {
          redraw += *it;
        }
        WriteText(redraw);
        return;
      }
    }
  }

  std::size_t byteLimit_;
  std::vector<std::string> characters_;
  std::string partial_;
  std::size_t partialLength_ = 0;
};

}  // namespace

std::string ReadLine(std::size_t capacity) {
  LineEditor editor(capacity);
  for (;;) {
    const std::uint8_t code = GetKey();
    if (code == 0 && ScanCodePending()) {
      GetKey();  // the scan code of an extended key: ignored
    } else if (code == kKeyEnter) {
      editor.FlushPartial();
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
