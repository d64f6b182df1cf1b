// The runtime-error numbers: each one a run can end with, as the report and the exit code give
// it. 2 to 6 follow the DOS numbering of file calls; 150 to 162 are 150 plus a device error code.
#pragma once

#include <cstdint>

// The file services.
inline constexpr std::uint16_t kErrorFileNotFound = 2;
inline constexpr std::uint16_t kErrorPathNotFound = 3;
inline constexpr std::uint16_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint16_t kErrorAccessDenied = 5;
inline constexpr std::uint16_t kErrorInvalidHandle = 6;
inline constexpr std::uint16_t kErrorIllegalSeek = 29;  // a file with no position or length
inline constexpr std::uint16_t kErrorFileExists = 80;   // a new file's name is taken
inline constexpr std::uint16_t kErrorReadPastEnd = 100;
inline constexpr std::uint16_t kErrorDiskFull = 101;
inline constexpr std::uint16_t kErrorFileNotOpen = 103;
inline constexpr std::uint16_t kErrorWriteProtected = 150;
inline constexpr std::uint16_t kErrorDriveNotReady = 152;
inline constexpr std::uint16_t kErrorGeneralFailure = 162;

// Checked arithmetic.
inline constexpr std::uint16_t kErrorDivisionByZero = 200;
inline constexpr std::uint16_t kErrorRangeOverflow = 207;

// The heap.
inline constexpr std::uint16_t kErrorHeapExhausted = 203;
inline constexpr std::uint16_t kErrorInvalidPointer = 204;

// A break acted on at the console: the exit code, with "^C" instead of a report.
inline constexpr std::uint16_t kExitBreak = 255;
