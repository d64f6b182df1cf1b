// The pending I/O error and the halting check that follows every file and console operation.
#pragma once

#include <cstdint>

#include "error_numbers.h"
#include "services_state.h"  // PendingIoError

// Returns PendingIoError and clears it.
std::uint16_t TakeIoResult();

// Ends the run with the runtime-error report when an operation left an error behind.
void CheckIo(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());
