#include "block_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "host_errors.h"
#include "io_result.h"

namespace {

// The standard handles that were closed when the program started; /dev/null stands in for them.
bool standInFor[3] = {false, false, false};

// Binds an empty name to the standard handle, or refuses it when the handle was closed.
void BindStandard(BlockFile& file, int handle, std::uint16_t recordSize);

void FailWithErrno(const BlockFile& file) {
  PendingIoError = ErrorNumberFromErrno(errno, file.Name);
}

// Closes what was open before a BlockFile is bound anew; an error of that close is dropped, as
// the new open decides the outcome.
void CloseBeforeReopen(BlockFile& file) {
  if (file.IsOpen) {
    CloseBlockFile(file);
    PendingIoError = 0;
  }
}

void Bind(BlockFile& file, int handle, const std::string& name, std::uint16_t recordSize,
          bool isStandard) {
  file.Handle = handle;
  file.IsOpen = true;
  file.RecordSize = recordSize == 0 ? 1 : recordSize;
  file.Name = name;
  file.IsStandard = isStandard;
}

int AccessFlags() {
  switch (FileOpenMode) {
    case kOpenReadOnly:
      return O_RDONLY;
    case kOpenWriteOnly:
      return O_WRONLY;
    default:
      return O_RDWR;
  }
}

// Opens without blocking on a FIFO that has no writer yet, then goes back to blocking transfers.
int OpenHandle(const std::string& name, int flags) {
  int handle;
  do {
    handle = ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (handle < 0 && errno == EINTR);
  if (handle >= 0) {
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
  }
  return handle;
}

bool IsDirectory(int handle) {
  struct stat status {};
  return ::fstat(handle, &status) == 0 && S_ISDIR(status.st_mode);
}

// Opens `name` for creation: a new file, or an existing one that may be written and is then cut
// to length 0. Returns -1 with errno set on failure.
int OpenForCreate(const std::string& name) {
  const int created = OpenHandle(name, O_RDWR | O_CREAT | O_EXCL);
  if (created >= 0 || errno != EEXIST) {
    return created;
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
  if (S_ISREG(status.st_mode) && ::ftruncate(handle, 0) != 0) {
    const int error = errno;
    ::close(handle);
    errno = error;
    return -1;
  }
  return handle;
}

// A refusal that means the medium has no room for more (disk full, file-size limit). Met after
// part of a write has been stored, it makes that write a short one, as the count stored says
// all there is to say; any other refusal is an error of its own.
bool MeansNoRoom(int error) {
  return ErrorNumberFromErrno(error, {}) == kErrorDiskFull;
}

// Moves `bytes` through repeated calls of `transfer` until all have moved, the end of the file
// is met (0) or the host refuses (-1, errno set). Returns the count moved, or -1 when the host
// refused, even after part had moved: its error number is the one to report, not a short count
// that would read as the end of the file or a full disk. Only a refusal for want of room, after
// part had moved, ends the transfer as a short one.
template <typename Transfer>
ssize_t TransferAll(std::size_t bytes, Transfer transfer) {
  std::size_t moved = 0;
  while (moved < bytes) {
    const ssize_t result = transfer(moved, bytes - moved);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result < 0) {
      return moved != 0 && MeansNoRoom(errno) ? static_cast<ssize_t>(moved) : -1;
    }
    if (result == 0) {
      break;
    }
    moved += static_cast<std::size_t>(result);
  }
  return static_cast<ssize_t>(moved);
}

ssize_t ReadBytes(const BlockFile& file, void* buffer, std::size_t bytes) {
  auto* const out = static_cast<std::byte*>(buffer);
  return TransferAll(bytes, [&](std::size_t done, std::size_t left) {
    return ::read(file.Handle, out + done, left);
  });
}

ssize_t WriteBytes(const BlockFile& file, const void* buffer, std::size_t bytes) {
  const auto* const in = static_cast<const std::byte*>(buffer);
  return TransferAll(bytes, [&](std::size_t done, std::size_t left) {
    return ::write(file.Handle, in + done, left);
  });
}

// Checks shared by every transfer; false when there is nothing to move.
bool ReadyToTransfer(const BlockFile& file, std::uint16_t count) {
  if (!file.IsOpen) {
    PendingIoError = kErrorFileNotOpen;
    return false;
  }
  return count != 0;
}

std::size_t BytesOf(const BlockFile& file, std::uint16_t count) {
  return static_cast<std::size_t>(count) * file.RecordSize;
}

void BindStandard(BlockFile& file, int handle, std::uint16_t recordSize) {
  if (standInFor[handle]) {
    PendingIoError = ErrorNumberFromErrno(EBADF, "");
    return;
  }
  Bind(file, handle, "", recordSize, true);
}

}  // namespace

void StandInForClosedStandardHandle(int handle) {
  if (handle < STDIN_FILENO || handle > STDERR_FILENO) {
    return;
  }
  if (::fcntl(handle, F_GETFD) < 0 && errno == EBADF) {
    // open() takes the lowest free descriptor, which is this one.
    const int opened = ::open("/dev/null", handle == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    standInFor[handle] = opened == handle;
  }
}

void OpenExisting(BlockFile& file, const std::string& name, std::uint16_t recordSize) {
  CloseBeforeReopen(file);
  if (name.empty()) {
    BindStandard(file, STDIN_FILENO, recordSize);
    return;
  }
  const int handle = OpenHandle(name, AccessFlags());
  if (handle < 0) {
    PendingIoError = ErrorNumberFromErrno(errno, name);
    return;
  }
  if (IsDirectory(handle)) {
    ::close(handle);
    PendingIoError = kErrorAccessDenied;
    return;
  }
  Bind(file, handle, name, recordSize, false);
}

void CreateFile(BlockFile& file, const std::string& name, std::uint16_t recordSize) {
  CloseBeforeReopen(file);
  if (name.empty()) {
    BindStandard(file, STDOUT_FILENO, recordSize);
    return;
  }
  const int handle = OpenForCreate(name);
  if (handle < 0) {
    PendingIoError = ErrorNumberFromErrno(errno, name);
    return;
  }
  Bind(file, handle, name, recordSize, false);
}

void ReadBlock(BlockFile& file, void* buffer, std::uint16_t count) {
  if (!ReadyToTransfer(file, count)) {
    return;
  }
  const ssize_t got = ReadBytes(file, buffer, BytesOf(file, count));
  if (got < 0) {
    FailWithErrno(file);
  } else if (static_cast<std::size_t>(got) < BytesOf(file, count)) {
    PendingIoError = kErrorReadPastEnd;
  }
}

void ReadBlock(BlockFile& file, void* buffer, std::uint16_t count, std::uint16_t& countRead) {
  countRead = 0;
  if (!ReadyToTransfer(file, count)) {
    return;
  }
  const ssize_t got = ReadBytes(file, buffer, BytesOf(file, count));
  if (got < 0) {
    FailWithErrno(file);
    return;
  }
  countRead = static_cast<std::uint16_t>(static_cast<std::size_t>(got) / file.RecordSize);
}

void WriteBlock(BlockFile& file, const void* buffer, std::uint16_t count) {
  if (!ReadyToTransfer(file, count)) {
    return;
  }
  const ssize_t stored = WriteBytes(file, buffer, BytesOf(file, count));
  if (stored < 0) {
    FailWithErrno(file);
  } else if (static_cast<std::size_t>(stored) < BytesOf(file, count)) {
    PendingIoError = kErrorDiskFull;
  }
}

void WriteBlock(BlockFile& file, const void* buffer, std::uint16_t count,
                std::uint16_t& countWritten) {
  countWritten = 0;
  if (!ReadyToTransfer(file, count)) {
    return;
  }
  const ssize_t stored = WriteBytes(file, buffer, BytesOf(file, count));
  if (stored < 0) {
    FailWithErrno(file);
    return;
  }
  countWritten = static_cast<std::uint16_t>(static_cast<std::size_t>(stored) / file.RecordSize);
}

void SeekTo(BlockFile& file, std::int64_t position) {
  if (!file.IsOpen) {
    PendingIoError = kErrorFileNotOpen;
    return;
  }
  if (::lseek(file.Handle, static_cast<off_t>(position * file.RecordSize), SEEK_SET) < 0) {
    FailWithErrno(file);
  }
}

std::int64_t FileLength(BlockFile& file) {
  if (!file.IsOpen) {
    PendingIoError = kErrorFileNotOpen;
    return 0;
  }
  struct stat status {};
  if (::fstat(file.Handle, &status) != 0) {
    FailWithErrno(file);
    return 0;
  }
  return static_cast<std::int64_t>(status.st_size) / file.RecordSize;
}

std::int64_t FilePosition(BlockFile& file) {
  if (!file.IsOpen) {
    PendingIoError = kErrorFileNotOpen;
    return 0;
  }
  const off_t position = ::lseek(file.Handle, 0, SEEK_CUR);
  if (position < 0) {
    FailWithErrno(file);
    return 0;
  }
  return static_cast<std::int64_t>(position) / file.RecordSize;
}

void CloseBlockFile(BlockFile& file) {
  if (!file.IsOpen) {
    PendingIoError = kErrorFileNotOpen;
    return;
  }
  file.IsOpen = false;
  if (file.IsStandard) {
    return;
  }
  // The handle is gone after close() whatever it answers, so EINTR is not retried.
  if (::close(file.Handle) != 0 && errno != EINTR) {
    FailWithErrno(file);
  }
  file.Handle = -1;
}

bool IsSameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
