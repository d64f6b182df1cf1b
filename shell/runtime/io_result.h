// The pending I/O error and the halting check that follows every file and console operation.
#pragma once

#include <cstdint>

#include "services_state.h"  // PendingIoError

// Returns PendingIoError and clears it.
std::uint16_t TakeIoResult();

// Ends the run with the runtime-error report when an operation left an error behind.
void CheckIo(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());

// Error numbers of the file services.
inline constexpr std::uint16_t kErrorFileNotFound = 2;
inline constexpr std::uint16_t kErrorPathNotFound = 3;
inline constexpr std::uint16_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint16_t kErrorAccessDenied = 5;
inline constexpr std::uint16_t kErrorInvalidHandle = 6;
inline constexpr std::uint16_t kErrorReadPastEnd = 100;
inline constexpr std::uint16_t kErrorDiskFull = 101;
inline constexpr std::uint16_t kErrorFileNotOpen = 103;
inline constexpr std::uint16_t kErrorWriteProtected = 150;
inline constexpr std::uint16_t kErrorDriveNotReady = 152;
inline constexpr std::uint16_t kErrorGeneralFailure = 162;
