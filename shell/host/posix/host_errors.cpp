#include "host_errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace {

HostError lastError;

// True when the directory part of `name` exists; a bare name lives in the current directory.
bool DirectoryOfNameExists(std::string_view name) {
  const auto slash = name.find_last_of('/');
  if (slash == std::string_view::npos) {
    return true;
  }
  const std::string directory(name.substr(0, slash == 0 ? 1 : slash));
  struct stat status {};
  return ::stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

// errno                           failure
// ENOENT                          file not found, or path not found when a folder on it is missing
// ENOTDIR, ENAMETOOLONG, ELOOP    path not found
// EMFILE, ENFILE                  too many open files
// EACCES, EPERM, EISDIR, ETXTBSY  access denied
// EBADF                           invalid handle
// ENOSPC, EFBIG, EDQUOT           no room, whichever form of write meets it
// EROFS                           write-protected
// ENXIO, ENODEV                   drive not ready
// EIO                             general failure
// ESPIPE                          cannot seek
// EEXIST                          file exists
// anything else                   other, with the host's own number
HostError HostErrorFromErrno(int error, std::string_view name) {
  const auto failure = [error](HostFailure kind) { return HostError{kind, error}; };
  switch (error) {
    case ENOENT:
      return failure(DirectoryOfNameExists(name) ? HostFailure::FileNotFound
                                                 : HostFailure::PathNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return failure(HostFailure::PathNotFound);
    case EMFILE:
    case ENFILE:
      return failure(HostFailure::TooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return failure(HostFailure::AccessDenied);
    case EBADF:
      return failure(HostFailure::InvalidHandle);
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return failure(HostFailure::NoRoom);
    case EROFS:
      return failure(HostFailure::WriteProtected);
    case ENXIO:
    case ENODEV:
      return failure(HostFailure::DriveNotReady);
    case EIO:
      return failure(HostFailure::GeneralFailure);
    case ESPIPE:
      return failure(HostFailure::CannotSeek);
    case EEXIST:
      return failure(HostFailure::FileExists);
    default:
      return failure(HostFailure::Other);
  }
}

void NoteFailure(int error, std::string_view name) {
  lastError = HostErrorFromErrno(error, name);
}

HostError LastHostError() {
  return lastError;
}
