// The line being edited at a name prompt: its characters and the cursor between them, with the
// moves and erases of the editing keys. Nothing here draws: line_echo.h brings the screen to
// what the buffer holds.
//
// A character is one UTF-8 sequence, or a single byte that opens no whole sequence. A character
// of no columns (a combining mark) belongs to the cell of the one before it: the cursor stands
// only between cells, never between a character and its marks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// At most 126 characters can be typed, whatever the capacity.
inline constexpr std::size_t kLineCharactersAtMost = 126;
inline constexpr std::size_t kLineBytesAtMost = 255;

class LineBuffer {
 public:
  // A line of at most kLineCharactersAtMost characters and `byteLimit` bytes (never more than
  // kLineBytesAtMost).
  explicit LineBuffer(std::size_t byteLimit);

  // Puts the characters of `bytes` in at the cursor and the cursor after them: all of them, or
  // none when they would make the line longer than its caps allow. True when they fit.
  bool Insert(std::string_view bytes);

  // Takes characters `first` to `last` (not included) out; a cursor among them goes to `first`,
  // one after them moves with the rest.
  void Erase(std::size_t first, std::size_t last);

  // Puts the cursor before character `index` (the end at most).
  void MoveCursor(std::size_t index);

  std::size_t Size() const { return characters_.size(); }
  std::size_t ByteLimit() const { return byteLimit_; }
  std::size_t Cursor() const { return cursor_; }
  const std::string& At(std::size_t index) const { return characters_[index]; }
  const std::vector<std::string>& Characters() const { return characters_; }
  std::string Text() const;
  std::string TextBeforeCursor() const;

  // Where the cursor's moves lead, as character indexes.
  std::size_t CellBefore() const;  // the start of the cell before the cursor (Left)
  std::size_t CellAfter() const;   // the end of the cell at the cursor (Right)
  // Back over anything but letters and digits, then over letters and digits (Alt-b).
  std::size_t WordStartBefore() const;
  // On over anything but letters and digits, then over letters and digits (Alt-f).
  std::size_t WordEndAfter() const;
  // Back over spaces and slashes, then up to the space or slash before (the word-erase key).
  std::size_t PathPartStartBefore() const;

  // The first character of the cell that character `index` belongs to.
  std::size_t CellStart(std::size_t index) const;

 private:
  bool JoinsCellBefore(std::size_t index) const;
  bool IsWordCharacter(std::size_t index) const;
  bool IsPathSeparator(std::size_t index) const;
  std::size_t ByteCount() const;

  std::size_t byteLimit_;
  std::vector<std::string> characters_;
  std::size_t cursor_ = 0;
};

// The characters of `bytes`, as line input gathers them.
std::vector<std::string> SplitCharacters(std::string_view bytes);
