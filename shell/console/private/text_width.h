// How many terminal columns a typed character takes, so that line editing erases exactly what
// the echo drew.
#pragma once

#include <string>
#include <string_view>

// `character` holds the bytes of one character: a single byte, or one UTF-8 sequence. The
// columns it takes come from the host, under the user's locale (combining marks 0, East Asian
// wide characters and emoji 2, in a locale that is not UTF-8 every byte 1).
int ColumnsOf(std::string_view character);

// What line input echoes for `character`: its own bytes, or, when the locale has no printable
// character for them (a byte that opens no valid UTF-8 sequence, a control character), one "?"
// for each byte, which every terminal draws in one column: so the erase is exact whatever the
// terminal would have made of the bytes. ColumnsOf counts what is shown.
std::string Shown(std::string_view character);

// The length of the UTF-8 sequence that `leadByte` opens (2 to 4), or 1 when it opens none.
int Utf8SequenceLength(unsigned char leadByte);

inline bool IsUtf8Continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}
