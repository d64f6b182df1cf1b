// The line being typed at a prompt, with its echo: typed bytes gathered into characters, each
// edit of the line drawn on the screen as it is made.
//
// Keys reach the editor as edits of its line (Line) followed by Show, which draws what changed
// and puts the cursor where the line has it; a key that completes a name or a paste puts its
// text in with InsertAtCursor. The keys themselves are dispatched by EditLine (line_keys.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "line_buffer.h"
#include "line_echo.h"

class LineEditor {
 public:
  explicit LineEditor(std::size_t capacity);

  // A typed byte. The bytes of a UTF-8 sequence are gathered into one character, put in at the
  // cursor once whole and drawn; a character that would break a cap is dropped (Dropped).
  void Feed(std::uint8_t byte);

  // An unfinished sequence becomes one character per byte.
  void FlushPartial();

  // Drops an unfinished sequence: nothing of it comes back.
  void DropPartial() { partial_.clear(); }

  // Puts `bytes` in at the cursor and draws them: all of them, or none (the caps), and says
  // whether they fit.
  bool InsertAtCursor(std::string_view bytes);

  // The line to edit; Show draws the edits made to it.
  LineBuffer& Line() { return line_; }
  const LineBuffer& Line() const { return line_; }
  void Show() { echo_.Show(line_); }

  // Draws the prompt and the line again on a new line.
  void ShowAgain(std::string_view prompt) { echo_.ShowAgain(prompt, line_); }

  // Puts the cursor after the line, where its line end goes.
  void MoveToEnd() { echo_.MoveToEnd(); }

  std::string Text() const { return line_.Text(); }
  std::string TextBeforeCursor() const { return line_.TextBeforeCursor(); }

  // True once a character has been dropped for want of room.
  bool Dropped() const { return dropped_; }

 private:
  void Put(std::string character);

  LineBuffer line_;
  LineEcho echo_;
  std::string partial_;
  std::size_t partialLength_ = 0;
  bool dropped_ = false;
};
