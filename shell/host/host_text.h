// Characters on the host's screen: how many columns the terminal gives one.
#pragma once

#include <string_view>

// The columns one character takes on the screen, under the user's locale (HostOpenConsole takes
// it from the environment): `character` holds the bytes of one UTF-8 sequence, or a single byte.
// -1 when the locale has no printable character for those bytes (an invalid sequence, a control
// character, an unassigned code point). In a locale that is not UTF-8 every printable byte takes
// one column.
int HostCharacterColumns(std::string_view character);
