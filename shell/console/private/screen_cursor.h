// Where the console's output leaves the cursor, so that line input can take back exactly what
// its echo drew, also when a name runs past the right edge of the screen.
//
// The terminal is taken to wrap as xterm and the Linux console do:
// - a character that fills the last column leaves the cursor on it with a wrap pending; the next
//   character goes to the start of the next row;
// - a two-column character that does not fit before the right edge goes to the next row and
//   leaves the last column blank (the console writes a blank there first, for the Linux console:
//   BlankBeforeWideAtRightEdge);
// - a zero-column character (a combining mark) joins the cell before it;
// - Backspace stops at the first column and never moves back across a row start; it and every
//   cursor movement or erase drop a pending wrap.
// Without a terminal there is no right edge (kNoRightEdge): nothing wraps.
#pragma once

#include <limits>
#include <string>
#include <string_view>

inline constexpr int kNoRightEdge = std::numeric_limits<int>::max() / 2;

struct ScreenCursor {
  int Row = 0;     // only differences between rows matter
  int Column = 0;  // 0 is the first column
  bool WrapPending = false;
};

// Moves `cursor` over a character `columns` wide written on a screen `width` columns wide.
void AdvanceOver(ScreenCursor& cursor, int columns, int width);

// Moves `cursor` as `bytes`, console output, move it on the terminal: characters, CR, LF, BS,
// and the sequences the console sends (console.h).
void FollowOutput(ScreenCursor& cursor, std::string_view bytes, int width);

// `bytes` with a blank before each two-column character that would start in the last column,
// written from `cursor` on. xterm would leave that column blank and wrap the character whole; the
// Linux console would cut it in two, its glyph in the last column and its blank half on the next
// row. With the blank, both show the same rows and the cursor follows them as above.
std::string BlankBeforeWideAtRightEdge(ScreenCursor cursor, std::string_view bytes, int width);
