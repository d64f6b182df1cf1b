#include "io_result.h"

#include "termination.h"

std::uint16_t TakeIoResult() {
  const std::uint16_t result = PendingIoError;
  PendingIoError = 0;
  return result;
}

void CheckIo(const char* file, unsigned line) {
  if (PendingIoError != 0) {
    RuntimeAbort(TakeIoResult(), LocationOf(file, line));
  }
}
