#include "host_errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "io_result.h"

namespace {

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

// errno                              error number
// ENOENT                             2 file not found, or 3 when a directory on the path is missing
// ENOTDIR, ENAMETOOLONG, ELOOP       3 path not found
// EMFILE, ENFILE                     4 too many open files
// EACCES, EPERM, EISDIR, ETXTBSY     5 access denied
// EBADF                              6 invalid handle
// ENOSPC, EFBIG, EDQUOT              101 disk full, whichever form of write meets it
// EROFS                              150 write-protected
// ENXIO, ENODEV                      152 drive not ready
// EIO                                162 general failure
// anything else                      the host's own number
std::uint16_t ErrorNumberFromErrno(int error, std::string_view name) {
  switch (error) {
    case ENOENT:
      return DirectoryOfNameExists(name) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kErrorAccessDenied;
    case EBADF:
      return kErrorInvalidHandle;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kErrorDiskFull;
    case EROFS:
      return kErrorWriteProtected;
    case ENXIO:
    case ENODEV:
      return kErrorDriveNotReady;
    case EIO:
      return kErrorGeneralFailure;
    default:
      return static_cast<std::uint16_t>(error);
  }
}
