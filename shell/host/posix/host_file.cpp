// The host's files on POSIX: descriptors, with errno's failures kept for LastHostError().
#include "host_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "file_wait.h"
#include "host_errors.h"

namespace {

// The standard descriptors that were closed when the program started; /dev/null stands in.
bool standInFor[3] = {false, false, false};

// Whether each open descriptor's transfers can wait (CanWait), known from its open, or for a
// standard one from its first transfer: an open file keeps its kind, so no transfer asks again.
enum class Waits : std::uint8_t { kNotKnown, kNever, kMay };
std::vector<Waits> waitsByDescriptor;

void NoteWaits(int fd, Waits waits) {
  if (fd < 0) {
    return;
  }
  const auto place = static_cast<std::size_t>(fd);
  if (place >= waitsByDescriptor.size()) {
    waitsByDescriptor.resize(place + 1, Waits::kNotKnown);
  }
  waitsByDescriptor[place] = waits;
}

bool TransfersCanWait(int fd) {
  const auto place = static_cast<std::size_t>(fd);
  if (fd < 0 || place >= waitsByDescriptor.size() || waitsByDescriptor[place] == Waits::kNotKnown) {
    NoteWaits(fd, CanWait(fd) ? Waits::kMay : Waits::kNever);
  }
  return fd >= 0 && waitsByDescriptor[place] == Waits::kMay;
}

int Descriptor(HostFile file) {
  return static_cast<int>(file);
}

int AccessFlags(HostAccess access) {
  switch (access) {
    case HostAccess::ReadOnly:
      return O_RDONLY;
    case HostAccess::WriteOnly:
      return O_WRONLY;
    default:
      return O_RDWR;
  }
}

// Opens without waiting (for a device that would wait for a carrier, say), then goes back to
// blocking transfers. A terminal opened never becomes the program's controlling terminal.
int OpenHandle(const std::string& name, int flags) {
  int handle;
  do {
    handle = ::open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  } while (handle < 0 && errno == EINTR);
  if (handle >= 0) {
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
  }
  return handle;
}

// Opens a FIFO: the open waits for the other end, as its transfers will. A break ends the wait
// (file_wait.h).
int OpenFifo(const std::string& name, int flags) {
  int handle;
  do {
    AnswerWake();
    handle = ::open(name.c_str(), flags | O_CLOEXEC);
  } while (handle < 0 && errno == EINTR);
  return handle;
}

bool IsFifo(const std::string& name) {
  struct stat status {};
  return ::stat(name.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// Opens an existing `name` that is to be replaced, without cutting it (a FIFO: for writing only).
// Returns -1 with errno set on failure.
int OpenToReplace(const std::string& name) {
  if (IsFifo(name)) {
    const int handle = OpenFifo(name, O_WRONLY);
    NoteWaits(handle, Waits::kMay);
    return handle;
  }
  const int handle = OpenHandle(name, O_RDWR);
  if (handle < 0) {
    return -1;
  }
  struct stat status {};
  if (::fstat(handle, &status) != 0) {
    const int error = errno;
    ::close(handle);
    errno = error;
    return -1;
  }
  if (S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    ::close(handle);
    errno = EACCES;
    return -1;
  }
  NoteWaits(handle, CanWait(handle, status) ? Waits::kMay : Waits::kNever);
  return handle;
}

// A refusal that means the medium has no room for more (disk full, file-size limit). Met after
// part of a write has been stored, it makes that write a short one, as the count stored says
// all there is to say; any other refusal is an error of its own.
bool MeansNoRoom(int error) {
  return HostErrorFromErrno(error, {}).Failure == HostFailure::NoRoom;
}

// Moves `bytes` of `fd` through repeated calls of `transfer` until all have moved, the end of
// the file is met (0) or the host refuses (-1, errno set). Returns the count moved, or -1 when
// the host refused, even after part had moved: its error number is the one to report, not a
// short count that would read as the end of the file or a full disk. Only a refusal for want of
// room, after part had moved, ends the transfer as a short one. A file that can make the call
// wait (a FIFO, a pipe, a socket, a terminal) is first waited for until it is ready for `events`,
// so that a break ends the wait (file_wait.h); a regular file's transfer is never broken off.
template <typename Transfer>
std::int64_t TransferAll(int fd, short events, std::size_t bytes, Transfer transfer) {
  const bool waits = bytes != 0 && TransfersCanWait(fd);
  std::size_t moved = 0;
  while (moved < bytes) {
    if (waits) {
      WaitUntilReady(fd, events);
    }
    const ssize_t result = transfer(moved, bytes - moved);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result < 0) {
      if (moved != 0 && MeansNoRoom(errno)) {
        return static_cast<std::int64_t>(moved);
      }
      NoteFailure(errno);
      return -1;
    }
    if (result == 0) {
      break;
    }
    moved += static_cast<std::size_t>(result);
  }
  return static_cast<std::int64_t>(moved);
}

HostFile Standard(int handle) {
  return standInFor[handle] ? kNoHostFile : HostFile{handle};
}

}  // namespace

void HostStandInForClosedStandardFiles() {
  for (int handle = STDIN_FILENO; handle <= STDERR_FILENO; ++handle) {
    if (::fcntl(handle, F_GETFD) < 0 && errno == EBADF) {
      // open() takes the lowest free descriptor, which is this one.
      const int opened = ::open("/dev/null", handle == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      standInFor[handle] = opened == handle;
    }
  }
}

HostFile HostStandardInput() {
  return Standard(STDIN_FILENO);
}

HostFile HostStandardOutput() {
  return Standard(STDOUT_FILENO);
}

HostFile HostStandardError() {
  return Standard(STDERR_FILENO);
}

HostFile HostOpenFile(const std::string& name, HostAccess access) {
  const int flags = AccessFlags(access);
  const int handle = IsFifo(name) ? OpenFifo(name, flags) : OpenHandle(name, flags);
  if (handle < 0) {
    NoteFailure(errno, name);
    return kNoHostFile;
  }
  struct stat status {};
  const bool known = ::fstat(handle, &status) == 0;
  if (known && S_ISDIR(status.st_mode)) {
    ::close(handle);
    NoteFailure(EISDIR);
    return kNoHostFile;
  }
  if (known) {
    NoteWaits(handle, CanWait(handle, status) ? Waits::kMay : Waits::kNever);
  }
  return handle;
}

HostFile HostOpenToReplace(const std::string& name) {
  const int handle = OpenToReplace(name);
  if (handle < 0) {
    NoteFailure(errno, name);
    return kNoHostFile;
  }
  return handle;
}

bool HostCutToLengthZero(HostFile file) {
  struct stat status {};
  if (::fstat(Descriptor(file), &status) != 0 ||
      (S_ISREG(status.st_mode) && ::ftruncate(Descriptor(file), 0) != 0)) {
    NoteFailure(errno);
    return false;
  }
  return true;
}

HostFile HostCreateNewFile(const std::string& name) {
  const int handle = OpenHandle(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (handle < 0) {
    NoteFailure(errno, name);
    return kNoHostFile;
  }
  NoteWaits(handle, Waits::kNever);  // a file made new is a regular one
  return handle;
}

HostFileKind HostKindOf(const std::string& name) {
  return HostLookAt(name).Kind;
}

bool HostMayRead(const std::string& name) {
  return ::faccessat(AT_FDCWD, name.c_str(), R_OK, AT_EACCESS) == 0;
}

bool HostNameIsFree(const std::string& name) {
  struct stat status {};
  return ::lstat(name.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::int64_t HostRead(HostFile file, void* buffer, std::size_t bytes) {
  auto* const out = static_cast<std::byte*>(buffer);
  return TransferAll(Descriptor(file), POLLIN, bytes, [&](std::size_t done, std::size_t left) {
    return ::read(Descriptor(file), out + done, left);
  });
}

std::int64_t HostWrite(HostFile file, const void* buffer, std::size_t bytes) {
  const auto* const in = static_cast<const std::byte*>(buffer);
  return TransferAll(Descriptor(file), POLLOUT, bytes, [&](std::size_t done, std::size_t left) {
    return ::write(Descriptor(file), in + done, left);
  });
}

bool HostSeek(HostFile file, std::int64_t offset) {
  if (::lseek(Descriptor(file), static_cast<off_t>(offset), SEEK_SET) < 0) {
    NoteFailure(errno);
    return false;
  }
  return true;
}

std::int64_t HostFileSize(HostFile file) {
  struct stat status {};
  if (::fstat(Descriptor(file), &status) != 0) {
    NoteFailure(errno);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    NoteFailure(ESPIPE);
    return -1;
  }
  return static_cast<std::int64_t>(status.st_size);
}

std::int64_t HostFilePosition(HostFile file) {
  const off_t position = ::lseek(Descriptor(file), 0, SEEK_CUR);
  if (position < 0) {
    NoteFailure(errno);
    return -1;
  }
  return static_cast<std::int64_t>(position);
}

bool HostCloseFile(HostFile file) {
  NoteWaits(Descriptor(file), Waits::kNotKnown);
  // The descriptor is gone after close() whatever it answers, so EINTR is not retried.
  if (::close(Descriptor(file)) != 0 && errno != EINTR) {
    NoteFailure(errno);
    return false;
  }
  return true;
}

bool HostAppendsOnly(HostFile file) {
  const int flags = ::fcntl(Descriptor(file), F_GETFL);
  return flags >= 0 && (flags & O_APPEND) != 0;
}

bool HostIsRegularFile(HostFile file) {
  struct stat status {};
  return ::fstat(Descriptor(file), &status) == 0 && S_ISREG(status.st_mode);
}

bool HostIsTerminal(HostFile file) {
  return file != kNoHostFile && ::isatty(Descriptor(file)) == 1;
}

// A terminal the program may only write (another user's) is opened for writing.
bool HostLeadsToTerminal(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) {
    return false;
  }
  const int flags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int handle = ::open(name.c_str(), O_RDONLY | flags);
  if (handle < 0) {
    handle = ::open(name.c_str(), O_WRONLY | flags);
  }
  if (handle < 0) {
    return false;
  }
  const bool terminal = ::isatty(handle) == 1;
  ::close(handle);
  return terminal;
}

namespace {

HostFileKind KindIn(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) {
    return HostFileKind::Folder;
  }
  if (S_ISFIFO(status.st_mode)) {
    return HostFileKind::Fifo;
  }
  return S_ISREG(status.st_mode) ? HostFileKind::Other : HostFileKind::Device;
}

HostFileIdentity IdentityIn(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

std::optional<HostFileIdentity> HostIdentityOf(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return IdentityIn(status);
}

std::optional<HostFileIdentity> HostIdentityOf(HostFile file) {
  struct stat status {};
  if (file == kNoHostFile || ::fstat(Descriptor(file), &status) != 0) {
    return std::nullopt;
  }
  return IdentityIn(status);
}

HostLook HostLookAt(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) {
    NoteFailure(errno, name);
    return {};
  }
  return {KindIn(status), IdentityIn(status)};
}
