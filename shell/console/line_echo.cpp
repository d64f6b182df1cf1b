#include "line_echo.h"

#include <algorithm>

#include "console.h"
#include "console_cursor.h"
#include "text_width.h"

namespace {

// ESC [ parameters final: a control sequence to the terminal.
std::string Csi(std::string_view parameters, char final) {
  std::string sequence = "\x1b[";
  sequence += parameters;
  sequence += final;
  return sequence;
}

std::string Repeat(char c, int count) {
  return std::string(static_cast<std::size_t>(std::max(count, 0)), c);
}

}  // namespace

void LineEcho::Show(const LineBuffer& line) {
  const OutputBatch batch;
  const std::size_t first = FirstDifference(line);
  if (first < drawn_.size()) {
    EraseFrom(first, first == line.Size() && at_ == drawn_.size());
  }
  MoveTo(drawn_.size());
  for (std::size_t i = drawn_.size(); i < line.Size(); ++i) {
    Append(line.At(i));
  }
  MoveTo(line.Cursor());
}

void LineEcho::ShowAgain(std::string_view prompt, const LineBuffer& line) {
  const OutputBatch batch;
  WriteText("\r\n");
  WriteText(prompt);
  drawn_.clear();
  places_.clear();
  at_ = 0;
  Show(line);
}

void LineEcho::MoveToEnd() {
  MoveTo(drawn_.size());
}

std::size_t LineEcho::FirstDifference(const LineBuffer& line) const {
  std::size_t index = 0;
  while (index < drawn_.size() && index < line.Size() && drawn_[index] == line.At(index)) {
    ++index;
  }
  return index;
}

bool LineEcho::IsMark(std::size_t index) const {
  return ColumnsOf(drawn_[index]) == 0;
}

// Forward the cursor goes by drawing the characters it passes again, which leaves it exactly
// where their echo did; back it goes by Backspace in its row, by moves across rows.
void LineEcho::MoveTo(std::size_t index) {
  if (index > at_) {
    std::string again;
    for (std::size_t i = at_; i < index; ++i) {
      again += Shown(drawn_[i]);
    }
    WriteText(again);
  } else if (index < at_) {
    if (index > 0 && places_[index].WrapPending) {
      // The cursor stands on the last column with the wrap pending, as typing left it: the
      // cell before is drawn again.
      std::size_t cell = index - 1;
      while (cell > 0 && IsMark(cell)) {
        --cell;
      }
      MoveBackTo(places_[cell]);
      at_ = cell;
      MoveTo(index);
      return;
    }
    MoveBackTo(places_[index]);
  }
  at_ = index;
}

void LineEcho::MoveBackTo(ScreenCursor to) {
  const ScreenCursor now = ConsoleCursor();
  if (!to.WrapPending && !now.WrapPending && to.Row == now.Row) {
    WriteText(Repeat('\b', now.Column - to.Column));
    return;
  }
  // With a wrap pending at `to`, the next character starts the following row.
  const int row = to.WrapPending ? to.Row + 1 : to.Row;
  const int column = to.WrapPending ? 0 : to.Column;
  std::string moves;
  if (now.Row > row) {
    moves += Csi(std::to_string(now.Row - row), 'A');
  }
  moves += Csi(std::to_string(column + 1), 'G');
  WriteText(moves);
}

// Takes characters `first` to the end off the screen. Characters are drawn again where the cut
// runs through a cell (a combining mark taken off its base) or where the remaining line ends at
// the right edge, so that the terminal holds the same pending wrap as after typing it.
//
// With the cursor at the end and nothing to draw after the cut, the screen is brought back to
// what the remaining line drew: where the erase stays in the cursor's row and no wrap is
// pending, backspaces and blanks do it, as on any terminal; otherwise the cursor is moved there
// explicitly, since Backspace does not move back across a row start, and the rest of the screen
// erased. An edit inside the line goes back to the cut and erases the rest of the screen from
// there; Show draws the rest of the line again.
void LineEcho::EraseFrom(std::size_t first, bool cursorAtEnd) {
  std::size_t redraw = first;
  if (first > 0 && (IsMark(first) || places_[first].WrapPending)) {
    redraw = first - 1;
    while (redraw > 0 && IsMark(redraw)) {
      --redraw;
    }
  }
  if (!cursorAtEnd) {
    MoveTo(redraw);
    WriteText(Csi("", 'J'));
    drawn_.resize(redraw);
    places_.resize(redraw);
    return;
  }
  std::string again;
  int againColumns = 0;
  for (std::size_t i = redraw; i < first; ++i) {
    again += Shown(drawn_[i]);
    againColumns += ColumnsOf(drawn_[i]);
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
  drawn_.resize(first);
  places_.resize(first);
  at_ = first;
}

void LineEcho::Append(const std::string& character) {
  places_.push_back(ConsoleCursor());
  WriteText(Shown(character));
  drawn_.push_back(character);
  at_ = drawn_.size();
}
