#include "line_buffer.h"

#include <algorithm>
#include <iterator>

#include "text_width.h"

std::vector<std::string> SplitCharacters(std::string_view bytes) {
  std::vector<std::string> characters;
  std::size_t at = 0;
  while (at < bytes.size()) {
    auto length =
        static_cast<std::size_t>(Utf8SequenceLength(static_cast<unsigned char>(bytes[at])));
    if (at + length > bytes.size() ||
        !std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + length),
                     [](char c) { return IsUtf8Continuation(static_cast<unsigned char>(c)); })) {
      length = 1;  // a byte that opens no whole sequence is a character of its own
    }
    characters.emplace_back(bytes.substr(at, length));
    at += length;
  }
  return characters;
}

LineBuffer::LineBuffer(std::size_t byteLimit) : byteLimit_(std::min(byteLimit, kLineBytesAtMost)) {}

bool LineBuffer::Insert(std::string_view bytes) {
  std::vector<std::string> added = SplitCharacters(bytes);
  if (characters_.size() + added.size() > kLineCharactersAtMost ||
      ByteCount() + bytes.size() > byteLimit_) {
    return false;
  }
  const auto at = characters_.begin() + static_cast<std::ptrdiff_t>(cursor_);
  characters_.insert(at, std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
  cursor_ += added.size();
  return true;
}

void LineBuffer::Erase(std::size_t first, std::size_t last) {
  last = std::min(last, characters_.size());
  if (first >= last) {
    return;
  }
  characters_.erase(characters_.begin() + static_cast<std::ptrdiff_t>(first),
                    characters_.begin() + static_cast<std::ptrdiff_t>(last));
  if (cursor_ >= last) {
    cursor_ -= last - first;
  } else if (cursor_ > first) {
    cursor_ = first;
  }
}

void LineBuffer::MoveCursor(std::size_t index) {
  cursor_ = std::min(index, characters_.size());
}

std::string LineBuffer::Text() const {
  std::string text;
  for (const std::string& character : characters_) {
    text += character;
  }
  return text;
}

std::string LineBuffer::TextBeforeCursor() const {
  std::string text;
  for (std::size_t i = 0; i < cursor_; ++i) {
    text += characters_[i];
  }
  return text;
}

std::size_t LineBuffer::ByteCount() const {
  std::size_t count = 0;
  for (const std::string& character : characters_) {
    count += character.size();
  }
  return count;
}

bool LineBuffer::JoinsCellBefore(std::size_t index) const {
  return index > 0 && index < characters_.size() && ColumnsOf(characters_[index]) == 0;
}

std::size_t LineBuffer::CellStart(std::size_t index) const {
  while (JoinsCellBefore(index)) {
    --index;
  }
  return index;
}

std::size_t LineBuffer::CellBefore() const {
  return cursor_ == 0 ? 0 : CellStart(cursor_ - 1);
}

std::size_t LineBuffer::CellAfter() const {
  std::size_t index = std::min(cursor_ + 1, characters_.size());
  while (JoinsCellBefore(index)) {
    ++index;
  }
  return index;
}

// Letters and digits; any character of a byte of 128 or more counts as a letter.
bool LineBuffer::IsWordCharacter(std::size_t index) const {
  const auto first = static_cast<unsigned char>(characters_[index][0]);
  return first >= 0x80 || (first >= '0' && first <= '9') || (first >= 'a' && first <= 'z') ||
         (first >= 'A' && first <= 'Z');
}

bool LineBuffer::IsPathSeparator(std::size_t index) const {
  return characters_[index] == " " || characters_[index] == "/";
}

std::size_t LineBuffer::WordStartBefore() const {
  std::size_t index = cursor_;
  while (index > 0 && !IsWordCharacter(index - 1)) {
    --index;
  }
  while (index > 0 && IsWordCharacter(index - 1)) {
    --index;
  }
  return CellStart(index);
}

std::size_t LineBuffer::WordEndAfter() const {
  std::size_t index = cursor_;
  while (index < characters_.size() && !IsWordCharacter(index)) {
    ++index;
  }
  while (index < characters_.size() && IsWordCharacter(index)) {
    ++index;
  }
  while (JoinsCellBefore(index)) {
    ++index;
  }
  return index;
}

std::size_t LineBuffer::PathPartStartBefore() const {
  std::size_t index = cursor_;
  while (index > 0 && IsPathSeparator(index - 1)) {
    --index;
  }
  while (index > 0 && !IsPathSeparator(index - 1)) {
    --index;
  }
  return index;
}
