/*
 * Sizes and echoes characters by the host's column count; a negative count makes both functions
 * fall back to one column per byte.
 */
#include "text_width.h"

#include "host_text.h"

int Utf8SequenceLength(unsigned char leadByte) {
  // C0 and C1 could only begin overlong forms, so they yield 1.
  if (leadByte >= 0xC2 && leadByte <= 0xDF) {
    return 2;
  }
  if (leadByte >= 0xE0 && leadByte <= 0xEF) {
    return 3;
  }
  if (leadByte >= 0xF0 && leadByte <= 0xF4) {
    return 4;
  }
  return 1;
}

int ColumnsOf(std::string_view character) {
  const int columns = HostCharacterColumns(character);
  return columns < 0 ? static_cast<int>(character.size()) : columns;
}

std::string Shown(std::string_view character) {
  if (HostCharacterColumns(character) < 0) {
    return std::string(character.size(), '?');
  }
  return std::string(character);
}
