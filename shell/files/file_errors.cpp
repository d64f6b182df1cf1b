/*
 * Translates the host's kinds of failure into the numbers that the block file operations leave in
 * PendingIoError.
 */
#include "file_errors.h"

#include "error_numbers.h"

std::uint16_t ErrorNumberOf(HostError error) {
  switch (error.Failure) {
    case HostFailure::FileNotFound:
      return kErrorFileNotFound;
    case HostFailure::PathNotFound:
      return kErrorPathNotFound;
    case HostFailure::TooManyOpenFiles:
      return kErrorTooManyOpenFiles;
    case HostFailure::AccessDenied:
      return kErrorAccessDenied;
    case HostFailure::InvalidHandle:
      return kErrorInvalidHandle;
    case HostFailure::NoRoom:
      return kErrorDiskFull;  // whichever form of write meets it
    case HostFailure::WriteProtected:
      return kErrorWriteProtected;
    case HostFailure::DriveNotReady:
      return kErrorDriveNotReady;
    case HostFailure::GeneralFailure:
      return kErrorGeneralFailure;
    case HostFailure::CannotSeek:
      return kErrorIllegalSeek;
    case HostFailure::FileExists:
      return kErrorFileExists;
    // With no default label, compilers that warn about unhandled enumerators can point out a newly
    // added failure.
    case HostFailure::Other:
      break;
  }
  // Reached for Other, which has no number of its own; the cast keeps the low 16 bits of the code.
  return static_cast<std::uint16_t>(error.Code);  // the host's own number
}
