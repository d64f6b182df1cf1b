#include "checked_arithmetic.h"

#include <cmath>
#include <limits>

#include "termination.h"

std::int32_t RoundNearest(double value, const char* file, unsigned line) {
  const double rounded = std::round(value);  // halves go away from zero
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max())) {
    RuntimeAbort(kErrorRangeOverflow, LocationOf(file, line));
  }
  return static_cast<std::int32_t>(rounded);
}

std::int32_t DivideInteger(std::int32_t dividend, std::int32_t divisor, const char* file,
                           unsigned line) {
  if (divisor == 0 || (divisor == -1 && dividend == std::numeric_limits<std::int32_t>::min())) {
    RuntimeAbort(kErrorDivisionByZero, LocationOf(file, line));
  }
  return dividend / divisor;
}

double DivideReal(double dividend, double divisor, const char* file, unsigned line) {
  if (divisor == 0.0) {
    RuntimeAbort(kErrorDivisionByZero, LocationOf(file, line));
  }
  return dividend / divisor;
}
