// How many terminal columns a typed character takes, so that line editing erases exactly what
// the echo drew.
#pragma once

#include <string_view>

// `character` holds the bytes of one character: a single byte, or one UTF-8 sequence. Combining
// marks take 0 columns, East Asian wide characters and emoji 2, everything else 1.
int ColumnsOf(std::string_view character);

// The length of the UTF-8 sequence that `leadByte` opens (2 to 4), or 1 when it opens none.
int Utf8SequenceLength(unsigned char leadByte);

inline bool IsUtf8Continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}
