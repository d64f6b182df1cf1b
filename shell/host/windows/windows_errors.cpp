#include "windows_errors.h"

#include <windows.h>

namespace {

HostError lastError;

// The first of the device errors, which DOS numbers 0 to 12 as the errors 19 to 31 of Windows.
constexpr unsigned long kFirstDeviceError = ERROR_WRITE_PROTECT;
constexpr unsigned long kLastDeviceError = ERROR_GEN_FAILURE;
constexpr int kFirstDeviceErrorNumber = 150;

// The number Linux gives a write into a pipe nobody reads (EPIPE), so that the report is the
// same on both hosts.
constexpr int kBrokenPipeNumber = 32;

}  // namespace

// GetLastError                                   failure
// 2 file not found, 3 path not found            the same (Windows numbers them as DOS does)
// 123 invalid name, 161 bad path name,           path not found: the name cannot be a path
// 206 name too long, 267 not a directory
// 4 too many open files, 5 access denied,        the same
// 6 invalid handle
// 19 write-protected, 21 not ready,              the device errors, 150 plus the device error
// 31 general failure, 20 to 30 the others        code 0 to 12: 150 to 162
// 39 and 112 disk full, 223 file too large       no room, whichever form of write meets it
// 80 file exists, 183 already exists            file exists
// 109 broken pipe, 232 pipe being closed,       32, as a write into a pipe nobody reads
// 233 no process on the other end                gives on Linux
// anything else (32 sharing and 33 lock          other, with the host's own number
// violation among them, the numbers of DOS)
HostError HostErrorFromWindows(unsigned long error) {
  const int code = static_cast<int>(error);
  const auto failure = [code](HostFailure kind) { return HostError{kind, code}; };
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return failure(HostFailure::FileNotFound);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return failure(HostFailure::PathNotFound);
    case ERROR_TOO_MANY_OPEN_FILES:
      return failure(HostFailure::TooManyOpenFiles);
    case ERROR_ACCESS_DENIED:
      return failure(HostFailure::AccessDenied);
    case ERROR_INVALID_HANDLE:
      return failure(HostFailure::InvalidHandle);
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return failure(HostFailure::NoRoom);
    case ERROR_WRITE_PROTECT:
      return failure(HostFailure::WriteProtected);
    case ERROR_NOT_READY:
      return failure(HostFailure::DriveNotReady);
    case ERROR_GEN_FAILURE:
      return failure(HostFailure::GeneralFailure);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return failure(HostFailure::FileExists);
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return HostError{HostFailure::Other, kBrokenPipeNumber};
    default:
      break;
  }
  if (error >= kFirstDeviceError && error <= kLastDeviceError) {
    return HostError{HostFailure::Other,
                     kFirstDeviceErrorNumber + static_cast<int>(error - kFirstDeviceError)};
  }
  return failure(HostFailure::Other);
}

void NoteWindowsFailure(unsigned long error) {
  lastError = HostErrorFromWindows(error);
}

void NoteFailure(HostError error) {
  lastError = error;
}

HostError LastHostError() {
  return lastError;
}
