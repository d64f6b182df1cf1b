#include "screen_cursor.h"

#include <algorithm>
#include <cstddef>

#include "control_sequence.h"
#include "text_width.h"

namespace {

constexpr char kEscape = '\x1b';

// The first number of a sequence's parameters, or `fallback` when there is none (or it is 0).
int FirstNumber(std::string_view parameters, int fallback) {
  const int number = FirstParameter(parameters);
  return number == 0 ? fallback : number;
}

// CSI A (up), CSI G (to a column), CSI H (to a row and column), CSI J and CSI K (erase): what
// the console sends. Each one drops a pending wrap.
void FollowSequence(ScreenCursor& cursor, std::string_view parameters, char final, int width) {
  cursor.WrapPending = false;
  switch (final) {
    case 'A':
      cursor.Row -= FirstNumber(parameters, 1);
      break;
    case 'G':
      cursor.Column = std::min(FirstNumber(parameters, 1), width) - 1;
      break;
    case 'H': {
      const std::size_t separator = parameters.find(';');
      cursor.Row = FirstNumber(parameters, 1) - 1;
      cursor.Column = separator == std::string_view::npos
                          ? 0
                          : std::min(FirstNumber(parameters.substr(separator + 1), 1), width) - 1;
      break;
    }
    default:
      break;
  }
}

}  // namespace

void AdvanceOver(ScreenCursor& cursor, int columns, int width) {
  if (columns == 0) {
    return;
  }
  if (cursor.WrapPending || cursor.Column + columns > width) {
    ++cursor.Row;
    cursor.Column = 0;
  }
  cursor.WrapPending = false;
  cursor.Column += columns;
  if (cursor.Column >= width) {
    cursor.Column = width - 1;
    cursor.WrapPending = true;
  }
}

namespace {

// Moves `cursor` over `bytes` as FollowOutput says; before each printed character, `before`
// is called with the cursor, the character's columns and its offset in `bytes`.
template <typename Before>
void Walk(ScreenCursor& cursor, std::string_view bytes, int width, Before before) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == kEscape && at + 1 < bytes.size() && bytes[at + 1] == '[') {
      std::size_t end = at + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) {
        ++end;
      }
      if (end < bytes.size()) {
        FollowSequence(cursor, bytes.substr(at + 2, end - at - 2), bytes[end], width);
      }
      at = end + 1;
      continue;
    }
    if (byte == '\r') {
      cursor.Column = 0;
      cursor.WrapPending = false;
    } else if (byte == '\n') {
      ++cursor.Row;
      cursor.WrapPending = false;
    } else if (byte == '\b') {
      cursor.Column = std::max(cursor.Column - 1, 0);
      cursor.WrapPending = false;
    } else if (byte >= 0x20 && byte != 0x7F) {
      auto length = static_cast<std::size_t>(Utf8SequenceLength(byte));
      if (at + length > bytes.size() ||
          !std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + length),
                       [](char c) { return IsUtf8Continuation(static_cast<unsigned char>(c)); })) {
        length = 1;  // a byte that opens no whole sequence is a character of its own
      }
      const int columns = ColumnsOf(bytes.substr(at, length));
      before(cursor, columns, at);
      AdvanceOver(cursor, columns, width);
      at += length;
      continue;
    }
    ++at;  // bell and any other control code leave the cursor where it is
  }
}

}  // namespace

void FollowOutput(ScreenCursor& cursor, std::string_view bytes, int width) {
  Walk(cursor, bytes, width, [](const ScreenCursor&, int, std::size_t) {});
}

std::string BlankBeforeWideAtRightEdge(ScreenCursor cursor, std::string_view bytes, int width) {
  std::string padded;
  std::size_t copied = 0;
  Walk(cursor, bytes, width, [&](ScreenCursor& at, int columns, std::size_t offset) {
    if (columns == 2 && !at.WrapPending && at.Column == width - 1) {
      padded.append(bytes.substr(copied, offset - copied));
      padded.push_back(' ');
      copied = offset;
      AdvanceOver(at, 1, width);
    }
  });
  padded.append(bytes.substr(copied));
  return padded;
}
