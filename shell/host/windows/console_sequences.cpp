#include "console_sequences.h"

#include <algorithm>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The `index`th number (from 0) of the parameters "n;m", or 0 when it is missing; it stops
// growing at five digits, more than any screen needs.
int Parameter(std::string_view parameters, int index) {
  for (; index > 0; --index) {
    const std::size_t separator = parameters.find(';');
    if (separator == std::string_view::npos) {
      return 0;
    }
    parameters.remove_prefix(separator + 1);
  }
  int number = 0;
  for (std::size_t i = 0; i < parameters.size() && IsDigit(parameters[i]) && number <= 9999; ++i) {
    number = number * 10 + (parameters[i] - '0');
  }
  return number;
}

// Blanks `count` cells from `from` on, in the attributes the console writes with.
void Blank(HANDLE output, COORD from, DWORD count, WORD attributes) {
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(output, L' ', count, from, &done);
  ::FillConsoleOutputAttribute(output, attributes, count, from, &done);
}

}  // namespace

std::size_t ConsoleSequenceLength(std::string_view bytes) {
  if (bytes.size() < 3 || bytes[0] != '\x1b' || bytes[1] != '[') {
    return 0;
  }
  std::size_t end = 2;
  while (end < bytes.size() && (IsDigit(bytes[end]) || bytes[end] == ';')) {
    ++end;
  }
  if (end == bytes.size()) {
    return 0;
  }
  const char final = bytes[end];
  return final == 'A' || final == 'G' || final == 'H' || final == 'J' ? end + 1 : 0;
}

void CarryOutConsoleSequence(HANDLE output, std::string_view sequence) {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (sequence.size() < 3 || !::GetConsoleScreenBufferInfo(output, &screen) ||
      screen.dwSize.X <= 0) {
    return;
  }
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  const SMALL_RECT window = screen.srWindow;
  const int width = screen.dwSize.X;
  // A character written in the last column can leave the cursor past it, its wrap pending; every
  // move and erase takes it as in the last column, and a move drops the wrap, as on xterm.
  COORD cursor = screen.dwCursorPosition;
  cursor.X = static_cast<SHORT>(std::min<int>(cursor.X, width - 1));
  const int count = std::max(Parameter(parameters, 0), 1);
  switch (sequence.back()) {
    case 'A':  // up, stopping at the top of the screen
      cursor.Y = static_cast<SHORT>(std::max<int>(cursor.Y - count, window.Top));
      ::SetConsoleCursorPosition(output, cursor);
      break;
    case 'G':  // to a column of the cursor's row
      cursor.X = static_cast<SHORT>(std::min(count, width) - 1);
      ::SetConsoleCursorPosition(output, cursor);
      break;
    case 'H': {  // to a row and column of the screen
      const int row = std::max(Parameter(parameters, 0), 1);
      const int column = std::max(Parameter(parameters, 1), 1);
      cursor.Y = static_cast<SHORT>(std::min<int>(window.Top + row - 1, window.Bottom));
      cursor.X = static_cast<SHORT>(std::min(column, width) - 1);
      ::SetConsoleCursorPosition(output, cursor);
      break;
    }
    case 'J': {  // erase from the cursor to the end of the screen, or (2) all of it
      const COORD from = Parameter(parameters, 0) == 2 ? COORD{0, window.Top} : cursor;
      // The rest of the row, then the rows below it whole: wine's console draws a blank that
      // starts inside a row again only in the columns from that start on, on every row.
      Blank(output, from, static_cast<DWORD>(width - from.X), screen.wAttributes);
      if (from.Y < window.Bottom) {
        Blank(output, COORD{0, static_cast<SHORT>(from.Y + 1)},
              static_cast<DWORD>((window.Bottom - from.Y) * width), screen.wAttributes);
      }
      break;
    }
    default:
      break;
  }
}
