/*
 * Moves a to z down by 32: 'q' (113) becomes 'Q' (81).
 */
#include "upper_ascii.h"

std::uint8_t UpperAscii(std::uint8_t character) {
  if (character >= 'a' && character <= 'z') {
    return static_cast<std::uint8_t>(character - ('a' - 'A'));
  }
  return character;
}
