// Checked arithmetic: the conversions never let a division by zero or an out-of-range rounding
// pass unnoticed; each ends the run with its runtime error.
#pragma once

#include <cstdint>

#include "error_numbers.h"

// The nearest integer, an exact half rounded away from zero; runtime error 207 outside the
// 32-bit range.
std::int32_t RoundNearest(double value, const char* file = __builtin_FILE(),
                          unsigned line = __builtin_LINE());

// The quotient truncated toward zero; runtime error 200 for a divisor of 0 (and for the one
// quotient that overflows, -2,147,483,648 div -1).
std::int32_t DivideInteger(std::int32_t dividend, std::int32_t divisor,
                           const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());

// Runtime error 200 for a divisor of 0.
double DivideReal(double dividend, double divisor, const char* file = __builtin_FILE(),
                  unsigned line = __builtin_LINE());
