/*
 * Gathers input bytes into whole characters in partial_ and puts each into the line buffer, then
 * has the echo shown; bytes that never complete a sequence go in one at a time.
 */
#include "line_editor.h"

#include <utility>

#include "text_width.h"

LineEditor::LineEditor(std::size_t capacity) : line_(capacity) {}

// A byte that can't continue the sequence begun flushes it and is then handled afresh: 0xC3
// followed by "a" gives two characters. partialLength_ counts only while partial_ holds something.
void LineEditor::Feed(std::uint8_t byte) {
  if (!partial_.empty()) {
    if (IsUtf8Continuation(byte)) {
      partial_.push_back(static_cast<char>(byte));
      if (partial_.size() == partialLength_) {
        Put(std::exchange(partial_, {}));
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
  Put(std::string(1, static_cast<char>(byte)));
}

void LineEditor::FlushPartial() {
  for (const char byte : std::exchange(partial_, {})) {
    Put(std::string(1, byte));
  }
}

// Bytes still waiting were typed earlier, so they go in first. Unlike Put, a refusal is only
// returned and leaves dropped_ alone.
bool LineEditor::InsertAtCursor(std::string_view bytes) {
  FlushPartial();
  const bool fits = line_.Insert(bytes);
  Show();
  return fits;
}

void LineEditor::Put(std::string character) {
  if (!line_.Insert(character)) {
    dropped_ = true;
    return;  // dropped: not stored, not shown
  }
  Show();
}
