/*
 * Replays terminal output on a grid of cells with a cursor. Feed cuts the bytes into escape
 * sequences, control codes and UTF-8 characters. Sequence moves the cursor or erases, while
 * printable characters go by width to Combine or to Print, which stores them through Put. All of
 * them share the zero-based cursor and wrapPending_, which tells a cursor resting on the last
 * column from one that has just filled it. Feed keeps no partial input, so a sequence or character
 * must arrive whole within one call.
 */
#include "screen_model.h"

#include <algorithm>
#include <cstdint>

namespace testsupport {
namespace {

// Decodes one non-empty UTF-8 character. The mask keeps the lead byte's payload bits, and each
// later byte adds six: E4 B8 AD gives 0x4, then 0x138, then 0x4E2D.
std::uint32_t CodePoint(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) {
    return lead;
  }
  std::uint32_t point = lead & (0xFFu >> (character.size() + 1));
  for (std::size_t i = 1; i < character.size(); ++i) {
    point = (point << 6) | (static_cast<unsigned char>(character[i]) & 0x3Fu);
  }
  return point;
}

// The terminal's width of a character, for the characters the tests type: combining marks 0,
// CJK, Hangul and emoji 2, everything else 1.
int WidthOf(std::string_view character) {
  const std::uint32_t point = CodePoint(character);
  if ((point >= 0x0300 && point <= 0x036F) || (point >= 0x1DC0 && point <= 0x1DFF)) {
    return 0;
  }
  if ((point >= 0x1100 && point <= 0x115F) || (point >= 0x2E80 && point <= 0xA4CF) ||
      (point >= 0xAC00 && point <= 0xD7A3) || (point >= 0xFF00 && point <= 0xFF60) ||
      (point >= 0x1F300 && point <= 0x1F64F) || (point >= 0x1F680 && point <= 0x1F6FF)) {
    return 2;
  }
  return 1;
}

// Bytes that cannot start a multi-byte UTF-8 character, such as a stray 0x80 or 0xC0, count as one
// byte long, so Feed still moves forward.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  return 1;
}

// An explicit zero means the same as a missing parameter, so CSI 0 C moves one column just as CSI
// C does.
int Number(std::string_view parameters, int fallback) {
  if (parameters.empty()) {
    return fallback;
  }
  const int number = std::stoi(std::string(parameters));
  return number == 0 ? fallback : number;
}

}  // namespace

// Both sizes must be at least 1, because the cursor starts in the first cell and the clamps in
// Sequence need a non-empty range.
ScreenModel::ScreenModel(int rows, int columns, Terminal terminal)
    : rows_(rows),
      columns_(columns),
      terminal_(terminal),
      cells_(static_cast<std::size_t>(rows), std::vector<Cell>(static_cast<std::size_t>(columns))) {
}

ScreenModel::Cell& ScreenModel::At(int row, int column) {
  return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void ScreenModel::Feed(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0x1B) {
      if (at + 1 >= bytes.size() || bytes[at + 1] != '[') {
        problems_.push_back("ESC not followed by [");
        ++at;
        continue;
      }
      // Skips the parameter bytes and takes the next byte as the final one: for ESC [ 2 J, the
      // parameters are "2" and the final byte is J.
      std::size_t end = at + 2;
      while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) {
        ++end;
      }
      if (end >= bytes.size()) {
        problems_.push_back("unfinished sequence");
        return;
      }
      Sequence(bytes.substr(at + 2, end - at - 2), bytes[end]);
      at = end + 1;
    } else if (byte == '\r') {
      column_ = 0;
      wrapPending_ = false;
      ++at;
    } else if (byte == '\n') {
      // A line feed keeps the column; only a carriage return goes back to the first one.
      LineFeed();
      wrapPending_ = false;
      ++at;
    } else if (byte == '\b') {
      column_ = std::max(column_ - 1, 0);
      wrapPending_ = false;
      ++at;
    } else if (byte == '\a') {
      ++at;
    } else if (byte < 0x20 || byte == 0x7F) {
      problems_.push_back("control code " + std::to_string(byte));
      ++at;
    } else {
      // A character cut off by the end of the input takes just the bytes that are there, so substr
      // and the advance below stay within the input.
      const std::size_t length = std::min(SequenceLength(byte), bytes.size() - at);
      const std::string_view character = bytes.substr(at, length);
      const int width = WidthOf(character);
      if (width == 0) {
        Combine(character);
      } else {
        Print(character, width);
      }
      at += length;
    }
  }
}

void ScreenModel::Print(std::string_view character, int width) {
  if (terminal_ == Terminal::kLinuxConsole) {
    PrintCell(Cell{std::string(character), false});
    if (width == 2) {
      PrintCell(Cell{"", true});
    }
    return;
  }
  // With 10 columns and the cursor at index 9, a two-column character gives 9 + 2 > 10 and wraps,
  // though no wrap was pending.
  if (wrapPending_ || column_ + width > columns_) {
    column_ = 0;
    LineFeed();
  }
  wrapPending_ = false;
  // The first half must be stored first: its Put clears an old second half in the next cell, which
  // would otherwise make the second Put blank the character just written.
  Put(column_, Cell{std::string(character), false});
  if (width == 2) {
    Put(column_ + 1, Cell{"", true});
  }
  column_ += width;
  if (column_ >= columns_) {
    // The cursor stays on a valid cell, and the flag alone records that the next character belongs
    // on the next row.
    column_ = columns_ - 1;
    wrapPending_ = true;
  }
}

// One cell at the cursor, wrapping first when a wrap is pending (the Linux console's way).
void ScreenModel::PrintCell(Cell cell) {
  if (wrapPending_) {
    column_ = 0;
    LineFeed();
  }
  wrapPending_ = false;
  Put(column_, std::move(cell));
  if (++column_ >= columns_) {
    column_ = columns_ - 1;
    wrapPending_ = true;
  }
}

void ScreenModel::Combine(std::string_view mark) {
  // With a wrap pending the cursor still stands on the character last printed; otherwise that
  // character is one cell to the left.
  int column = wrapPending_ ? column_ : column_ - 1;
  if (column < 0) {
    problems_.push_back("combining mark with no cell before it");
    return;
  }
  // The mark belongs with the glyph, which is in the first half. A second half in column 0 has no
  // first half on its row and takes the mark itself.
  if (At(row_, column).SecondHalf && column > 0) {
    --column;
  }
  At(row_, column).Text += mark;
}

// Writing over half of a two-column character blanks its other half, as xterm does.
void ScreenModel::Put(int column, Cell cell) {
  if (At(row_, column).SecondHalf && column > 0) {
    At(row_, column - 1) = Cell{};
  }
  if (!cell.SecondHalf && column + 1 < columns_ && At(row_, column + 1).SecondHalf) {
    At(row_, column + 1) = Cell{};
  }
  At(row_, column) = std::move(cell);
}

void ScreenModel::LineFeed() {
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  // On the bottom row the top line is dropped and a blank one added, so the row count and the
  // cursor's row stay the same.
  cells_.erase(cells_.begin());
  cells_.emplace_back(static_cast<std::size_t>(columns_));
}

// Blanks a half-open range: toColumn itself is left alone, so columns_ means up to the row's end.
void ScreenModel::Blank(int row, int fromColumn, int toColumn) {
  for (int column = fromColumn; column < toColumn; ++column) {
    At(row, column) = Cell{};
  }
}

void ScreenModel::Sequence(std::string_view parameters, char final) {
  wrapPending_ = false;
  switch (final) {
    case 'A':
      row_ = std::max(row_ - Number(parameters, 1), 0);
      break;
    case 'B':
      row_ = std::min(row_ + Number(parameters, 1), rows_ - 1);
      break;
    case 'C':
      column_ = std::min(column_ + Number(parameters, 1), columns_ - 1);
      break;
    case 'D':
      column_ = std::max(column_ - Number(parameters, 1), 0);
      break;
    case 'G':
      // Positions in sequences count from 1: CSI 5 G gives index 4, and a number past the right
      // edge gives the last column.
      column_ = std::clamp(Number(parameters, 1), 1, columns_) - 1;
      break;
    case 'H': {
      // "3;5" puts the cursor at row index 2, column index 4. Without a separator, substr takes
      // the whole text as the row.
      const std::size_t separator = parameters.find(';');
      row_ = std::clamp(Number(parameters.substr(0, separator), 1), 1, rows_) - 1;
      column_ = separator == std::string_view::npos
                    ? 0
                    : std::clamp(Number(parameters.substr(separator + 1), 1), 1, columns_) - 1;
      break;
    }
    case 'J':
      if (parameters.empty() || parameters == "0") {
        Blank(row_, column_, columns_);
        for (int row = row_ + 1; row < rows_; ++row) {
          Blank(row, 0, columns_);
        }
      } else if (parameters == "2") {
        // Erasing the whole screen leaves the cursor where it is.
        for (int row = 0; row < rows_; ++row) {
          Blank(row, 0, columns_);
        }
      } else {
        problems_.push_back("ED " + std::string(parameters));
      }
      break;
    case 'K':
      if (parameters.empty() || parameters == "0") {
        Blank(row_, column_, columns_);
      } else {
        problems_.push_back("EL " + std::string(parameters));
      }
      break;
    default:
      problems_.push_back("sequence CSI " + std::string(parameters) + final);
      break;
  }
}

std::string ScreenModel::Picture() const {
  std::string picture;
  for (const std::vector<Cell>& line : cells_) {
    std::string text;
    for (std::size_t column = 0; column < line.size(); ++column) {
      const Cell& cell = line[column];
      // The second half of a character cut at the row's end stands alone: a blank.
      if (!cell.SecondHalf || column == 0) {
        text += cell.Text.empty() ? " " : cell.Text;
      }
    }
    // For an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    picture += text + "|\n";
  }
  // The cursor is given counting from 1, as in CSI H. The pending wrap is included because two
  // screens that look alike would place the next character differently.
  picture += "cursor " + std::to_string(row_ + 1) + "," + std::to_string(column_ + 1) +
             (wrapPending_ ? " wrap pending" : "") + "\n";
  return picture;
}

}  // namespace testsupport
