// ASCII upper-casing, as the dialogue's answers and the keyboard's Alt letters need it.
#pragma once

#include <cstdint>

// The letters a to z as A to Z; every other code, 128 to 255 included, comes back unchanged.
std::uint8_t UpperAscii(std::uint8_t character);
