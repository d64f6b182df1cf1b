// A small model of an xterm screen, or of the Linux console's, to check what console output
// shows rather than which bytes it is made of.
//
// It follows xterm where line input depends on it: auto-wrap with the wrap held pending while the
// cursor is on the last column; a two-column character that does not fit before the right edge
// goes to the next row and leaves the last column blank; a combining mark joins the cell before
// the cursor; Backspace stops at the first column and never moves back across a row start (no
// reverse wrap); scrolling at the bottom. Sequences: CUU, CUD, CUF, CUB (CSI A B C D), CHA
// (CSI G), CUP (CSI H), ED (CSI J, 0 and 2), EL (CSI K, 0). Every cursor movement and erase drops
// a pending wrap. Any other control code or sequence is noted in Problems(), so a test also sees
// that the output uses nothing the model does not know.
//
// The Linux console differs in one point the model follows: it writes a two-column character as
// its glyph and a blank cell, one after the other, each wrapping as a character of one column
// does. A two-column character that starts in the last column is cut in two: the glyph stays in
// the last column, the blank goes to the start of the next row and the cursor after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

enum class Terminal { kXterm, kLinuxConsole };

class ScreenModel {
 public:
  ScreenModel(int rows, int columns, Terminal terminal = Terminal::kXterm);

  void Feed(std::string_view bytes);

  // The rows (trailing blanks cut) and the cursor, as text: two models with the same picture
  // give the same text.
  std::string Picture() const;
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  struct Cell {
    std::string Text;         // empty: blank
    bool SecondHalf = false;  // the right half of a two-column character
  };

  Cell& At(int row, int column);
  void Print(std::string_view character, int width);
  void Combine(std::string_view mark);
  void Sequence(std::string_view parameters, char final);
  void LineFeed();
  void Put(int column, Cell cell);
  void Blank(int row, int fromColumn, int toColumn);

  void PrintCell(Cell cell);

  int rows_;
  int columns_;
  Terminal terminal_;
  std::vector<std::vector<Cell>> cells_;
  int row_ = 0;
  int column_ = 0;
  bool wrapPending_ = false;
  std::vector<std::string> problems_;
};

}  // namespace testsupport
