// The echo of the line being edited: brings the screen from what it shows to what a LineBuffer
// holds, with the cursor before the buffer's cursor.
//
// The echo keeps the characters it has drawn and, for each, where the console's cursor stood
// before it (the console follows its own output, prompt included: console_cursor.h). Show finds
// the first character that differs, takes the screen back from there with the exact erase of
// line input, draws the rest of the line and puts the cursor where it belongs: the screen is
// the same as after typing the line fresh, also when the line runs past the right edge, holds
// two-column characters or combining marks, and its output is small (an erase at the end is
// Backspace, a blank and Backspace; typing at the end is the character alone).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "line_buffer.h"
#include "screen_cursor.h"

class LineEcho {
 public:
  // Draws what changed since the last Show, then moves the cursor.
  void Show(const LineBuffer& line);

  // Draws `prompt` and the whole line again on a new line (after a stop, a resize, a list below
  // the line): the screen above is left as it is.
  void ShowAgain(std::string_view prompt, const LineBuffer& line);

  // Puts the cursor after the last character drawn, as Enter wants it before its line end.
  void MoveToEnd();

 private:
  std::size_t FirstDifference(const LineBuffer& line) const;
  void MoveTo(std::size_t index);
  void MoveBackTo(ScreenCursor to);
  void EraseFrom(std::size_t first, bool cursorAtEnd);
  void Append(const std::string& character);
  bool IsMark(std::size_t index) const;

  std::vector<std::string> drawn_;
  std::vector<ScreenCursor> places_;  // where the cursor stood before each character's echo
  std::size_t at_ = 0;                // the drawn character the cursor stands before
};
