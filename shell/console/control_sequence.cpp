/*
 * Accumulates leading decimal digits until another character ends them.
 */
#include "control_sequence.h"

int FirstParameter(std::string_view parameters) {
  int number = 0;
  for (const char c : parameters) {
    // Tested before multiplying, so "123456" gives 12345.
    if (c < '0' || c > '9' || number > 9999) {
      break;
    }
    number = number * 10 + (c - '0');
  }
  return number;
}
