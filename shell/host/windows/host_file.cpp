// Files on Windows: CreateFileW on the names as typed (UTF-8 made UTF-16), ReadFile and
// WriteFile, SetFilePointerEx, GetFileSizeEx and GetFileInformationByHandle. Files are shared
// for reading, writing and deletion with every other opener, as they are on POSIX, where no
// open locks a file.
#include "host_file.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "wide_text.h"
#include "windows_errors.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The most one ReadFile or WriteFile is asked to move.
constexpr std::size_t kMostPerCall = 1u << 30;

HANDLE HandleOf(HostFile file) {
  return reinterpret_cast<HANDLE>(file);
}
HostFile FileOf(HANDLE handle) {
  return reinterpret_cast<HostFile>(handle);
}

HostFile Failed() {
  NoteWindowsFailure(::GetLastError());
  return kNoHostFile;
}

DWORD DesiredAccess(HostAccess access) {
  switch (access) {
    case HostAccess::ReadOnly:
      return GENERIC_READ;
    case HostAccess::WriteOnly:
      return GENERIC_WRITE;
    case HostAccess::ReadWrite:
      break;
  }
  return GENERIC_READ | GENERIC_WRITE;
}

HANDLE Open(const std::wstring& name, DWORD access, DWORD disposition) {
  return ::CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

bool IsDirectory(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  return ::GetFileInformationByHandle(handle, &information) != 0 &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder opened where a file was asked for is closed again and refused as access denied, as
// the POSIX host refuses it.
bool RefusedAsFolder(HANDLE handle) {
  if (!IsDirectory(handle)) {
    return false;
  }
  ::CloseHandle(handle);
  NoteWindowsFailure(ERROR_ACCESS_DENIED);
  return true;
}

// A file of a disk, the only kind that can seek and has a size.
bool IsDiskFile(HANDLE handle) {
  return ::GetFileType(handle) == FILE_TYPE_DISK;
}

// A pipe or a console: no position to set, as on Linux, where seeking them is refused.
bool CannotSeek(HANDLE handle) {
  const DWORD type = ::GetFileType(handle);
  DWORD mode = 0;
  return type == FILE_TYPE_PIPE || (type == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode));
}

// The read-only attribute of an existing file (not a folder). The system refuses to write such
// a file to anyone but wine, which runs as root here and lets root write it.
bool IsReadOnlyFile(const std::wstring& name) {
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

enum class Direction : std::uint8_t { Read, Write };

// Moves `bytes` through repeated calls of `transfer` until all have moved, the end of the file
// is met, or the host refuses. As on POSIX: -1 when the host refused, even after part had
// moved, except for want of room after part had moved, which makes a short transfer. A read
// that finds its pipe's writer gone has met the end of the input; a write that finds the pipe
// closed is refused.
template <typename Transfer>
std::int64_t TransferAll(Direction direction, std::size_t bytes, Transfer transfer) {
  std::size_t moved = 0;
  while (moved < bytes) {
    const DWORD asked = static_cast<DWORD>(std::min(bytes - moved, kMostPerCall));
    DWORD done = 0;
    if (!transfer(moved, asked, done)) {
      const DWORD error = ::GetLastError();
      if (direction == Direction::Read &&
          (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)) {
        break;  // the end of the input: its writer has gone
      }
      NoteWindowsFailure(error);
      if (moved != 0 && LastHostError().Failure == HostFailure::NoRoom) {
        break;
      }
      return -1;
    }
    if (done == 0) {
      break;
    }
    moved += done;
  }
  return static_cast<std::int64_t>(moved);
}

HostFile StandardHandle(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return kNoHostFile;
  }
  return FileOf(handle);
}

}  // namespace

HostFile HostStandardInput() {
  return StandardHandle(STD_INPUT_HANDLE);
}

HostFile HostStandardOutput() {
  return StandardHandle(STD_OUTPUT_HANDLE);
}

HostFile HostStandardError() {
  return StandardHandle(STD_ERROR_HANDLE);
}

HostFile HostOpenFile(const std::string& name, HostAccess access) {
  const HANDLE handle = Open(WideFromUtf8(name), DesiredAccess(access), OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    return Failed();
  }
  if (RefusedAsFolder(handle)) {
    return kNoHostFile;
  }
  return FileOf(handle);
}

HostFile HostOpenToReplace(const std::string& name) {
  const std::wstring wide = WideFromUtf8(name);
  if (IsReadOnlyFile(wide)) {
    NoteWindowsFailure(ERROR_ACCESS_DENIED);
    return kNoHostFile;
  }
  const HANDLE handle = Open(wide, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    return Failed();
  }
  if (RefusedAsFolder(handle)) {
    return kNoHostFile;
  }
  return FileOf(handle);
}

// A file of a disk is cut at its position, 0 after the open; a device (NUL, CON) is written as
// it is.
bool HostCutToLengthZero(HostFile file) {
  if (IsDiskFile(HandleOf(file)) && !::SetEndOfFile(HandleOf(file))) {
    NoteWindowsFailure(::GetLastError());
    return false;
  }
  return true;
}

std::int64_t HostRead(HostFile file, void* buffer, std::size_t bytes) {
  auto* const out = static_cast<std::byte*>(buffer);
  return TransferAll(Direction::Read, bytes, [&](std::size_t done, DWORD asked, DWORD& got) {
    return ::ReadFile(HandleOf(file), out + done, asked, &got, nullptr) != 0;
  });
}

std::int64_t HostWrite(HostFile file, const void* buffer, std::size_t bytes) {
  const auto* const in = static_cast<const std::byte*>(buffer);
  return TransferAll(Direction::Write, bytes, [&](std::size_t done, DWORD asked, DWORD& stored) {
    return ::WriteFile(HandleOf(file), in + done, asked, &stored, nullptr) != 0;
  });
}

bool HostSeek(HostFile file, std::int64_t offset) {
  const HANDLE handle = HandleOf(file);
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  if (!CannotSeek(handle) && ::SetFilePointerEx(handle, distance, nullptr, FILE_BEGIN)) {
    return true;
  }
  if (!IsDiskFile(handle)) {
    NoteFailure(HostError{HostFailure::CannotSeek, ERROR_INVALID_FUNCTION});
  } else {
    NoteWindowsFailure(::GetLastError());
  }
  return false;
}

std::int64_t HostFileSize(HostFile file) {
  const HANDLE handle = HandleOf(file);
  if (!IsDiskFile(handle)) {
    // A pipe or a device has no size, as on Linux.
    NoteFailure(HostError{HostFailure::CannotSeek, ERROR_INVALID_FUNCTION});
    return -1;
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle, &size)) {
    NoteWindowsFailure(::GetLastError());
    return -1;
  }
  return size.QuadPart;
}

std::int64_t HostFilePosition(HostFile file) {
  const HANDLE handle = HandleOf(file);
  LARGE_INTEGER position{};
  if (!CannotSeek(handle) && ::SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT)) {
    return position.QuadPart;
  }
  if (!IsDiskFile(handle)) {
    NoteFailure(HostError{HostFailure::CannotSeek, ERROR_INVALID_FUNCTION});
  } else {
    NoteWindowsFailure(::GetLastError());
  }
  return -1;
}

bool HostCloseFile(HostFile file) {
  if (!::CloseHandle(HandleOf(file))) {
    NoteWindowsFailure(::GetLastError());
    return false;
  }
  return true;
}

HostFile HostCreateNewFile(const std::string& name) {
  // CREATE_NEW fails on a name that is taken, by a file or a link; the link is not followed.
  const HANDLE handle =
      ::CreateFileW(WideFromUtf8(name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Failed();
  }
  return FileOf(handle);
}

// Windows has no FIFO in its file system: a name leads to a folder or to another file.
HostFileKind HostKindOf(const std::string& name) {
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    NoteWindowsFailure(::GetLastError());
    return HostFileKind::None;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? HostFileKind::Folder : HostFileKind::Other;
}

// Windows tells whether a file may be read by opening it: the file is opened for reading and
// closed again at once, which changes nothing in it.
bool HostMayRead(const std::string& name) {
  const HANDLE handle = Open(WideFromUtf8(name), GENERIC_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  ::CloseHandle(handle);
  return true;
}

// The folder's own entry for the name, followed nowhere: a link that leads nowhere has one too.
// A name with wildcards may find other entries, and is then taken as not free.
bool HostNameIsFree(const std::string& name) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(WideFromUtf8(name).c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    ::FindClose(search);
    return false;
  }
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

namespace {

// What NtQueryInformationFile fills in besides the information: the outcome and a count.
struct IoStatus {
  union {
    LONG Status;
    void* Pointer;
  };
  ULONG_PTR Information;
};
using QueryInformationFile = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
// The information class that gives the access a handle was opened with, as one ACCESS_MASK.
constexpr int kFileAccessInformation = 8;

// The access granted to the handle, asked of ntdll, which every process has loaded; none when
// the system does not tell.
std::optional<ACCESS_MASK> GrantedAccess(HANDLE handle) {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const auto query = reinterpret_cast<QueryInformationFile>(
      ntdll != nullptr ? reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQueryInformationFile"))
                       : nullptr);
  ACCESS_MASK access = 0;
  IoStatus status{};
  if (query == nullptr ||
      query(handle, &status, &access, sizeof access, kFileAccessInformation) < 0) {
    return std::nullopt;
  }
  return access;
}

}  // namespace

// A handle that may append but not write data (FILE_APPEND_DATA without FILE_WRITE_DATA) puts
// every write at the end of the file, wherever its position stands. (cmd's >> opens the file for
// writing and moves to its end: its writes go where the position says.)
bool HostAppendsOnly(HostFile file) {
  const std::optional<ACCESS_MASK> access = GrantedAccess(HandleOf(file));
  return access && (*access & FILE_APPEND_DATA) != 0 && (*access & FILE_WRITE_DATA) == 0;
}

// The file's kind needs no access right: a handle that may only append is a disk file too.
bool HostIsRegularFile(HostFile file) {
  return IsDiskFile(HandleOf(file));
}

bool HostIsTerminal(HostFile file) {
  DWORD mode = 0;
  return file != kNoHostFile && ::GetFileType(HandleOf(file)) == FILE_TYPE_CHAR &&
         ::GetConsoleMode(HandleOf(file), &mode);
}

// A console's input or its screen buffer (CON, CONIN$, CONOUT$), opened for reading, which
// changes nothing, or for writing when reading is refused; NUL and the other devices are none.
bool HostLeadsToTerminal(const std::string& name) {
  const std::wstring wide = WideFromUtf8(name);
  HANDLE handle = Open(wide, GENERIC_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    handle = Open(wide, GENERIC_WRITE, OPEN_EXISTING);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool console = HostIsTerminal(FileOf(handle));
  ::CloseHandle(handle);
  return console;
}

namespace {

// Some network file systems give every file the index 0: such an identity says nothing.
std::optional<HostFileIdentity> KnownIdentity(HostFileIdentity identity) {
  if (identity.Index == 0) {
    return std::nullopt;
  }
  return identity;
}

// The volume's serial number and the file's 128-bit identifier (FileIdInfo, Windows 8 and later;
// unique on ReFS too), folded into 64 bits: on NTFS the upper half is 0 and the identity is the
// file index. Before Windows 8, the file index of GetFileInformationByHandle.
std::optional<HostFileIdentity> IdentityOfHandle(HANDLE handle) {
  FILE_ID_INFO id{};
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, id.FileId.Identifier, sizeof low);
    std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
    return KnownIdentity(HostFileIdentity{id.VolumeSerialNumber, low ^ high});
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) {
    return std::nullopt;
  }
  return KnownIdentity(HostFileIdentity{
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow});
}

}  // namespace

// The C runtime's stat() gives every file inode 0 and cannot tell files apart.
std::optional<HostFileIdentity> HostIdentityOf(const std::string& name) {
  const HANDLE handle = ::CreateFileW(WideFromUtf8(name).c_str(), 0, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  const std::optional<HostFileIdentity> identity = IdentityOfHandle(handle);
  ::CloseHandle(handle);
  return identity;
}

std::optional<HostFileIdentity> HostIdentityOf(HostFile file) {
  if (file == kNoHostFile) {
    return std::nullopt;
  }
  return IdentityOfHandle(HandleOf(file));
}

// One handle opened without access gives both: the kind from its attributes, the identity from
// the handle, where the file system has one.
HostLook HostLookAt(const std::string& name) {
  const HANDLE handle = ::CreateFileW(WideFromUtf8(name).c_str(), 0, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    NoteWindowsFailure(::GetLastError());
    return {};
  }
  HostLook look{IsDirectory(handle) ? HostFileKind::Folder : HostFileKind::Other,
                IdentityOfHandle(handle)};
  ::CloseHandle(handle);
  return look;
}
