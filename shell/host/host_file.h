// Files on the host: open, create, move bytes, seek, ask the size and the position, close, and
// the failure of the last call that failed.
//
// Each call does one thing on the host and says whether it worked; the rules of the programs'
// files (records, exact and counting forms, the error numbers) are the file services' above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A file the host holds open for the program. Wide enough for any host's handle.
using HostFile = std::intptr_t;
inline constexpr HostFile kNoHostFile = -1;

enum class HostAccess : std::uint8_t { ReadOnly, WriteOnly, ReadWrite };

// What a failed call met, in the terms the file services report. `Other` carries the host's own
// number in HostError::Code.
enum class HostFailure : std::uint8_t {
  FileNotFound,  // the file is missing, the folder it names exists
  PathNotFound,  // a folder on the path is missing, or the name cannot be a path
  TooManyOpenFiles,
  AccessDenied,  // no permission, a folder where a file was asked for, a file in use
  InvalidHandle,
  NoRoom,  // the medium is full or the file at its size limit
  WriteProtected,
  DriveNotReady,
  GeneralFailure,  // the device failed
  CannotSeek,      // the file has no position or length: a pipe, a FIFO, a device
  FileExists,      // the name of a file to be made new is taken, by a file or a link
  Other,
};

struct HostError {
  HostFailure Failure = HostFailure::Other;
  int Code = 0;  // the host's own number for the failure
};

// The failure of the last host call that failed.
HostError LastHostError();

// The standard input or output, for an empty file name; kNoHostFile when the process started
// with it closed (HostStandInForClosedStandardFiles), as an invalid handle.
HostFile HostStandardInput();
HostFile HostStandardOutput();
HostFile HostStandardError();

// Opens an existing file with `access`, at position 0; a folder is refused as access denied. A
// FIFO's open waits for its other end; a break ends the wait (host_break.h). kNoHostFile on
// failure.
HostFile HostOpenFile(const std::string& name, HostAccess access);

// Opens an existing file that is to be replaced, links followed, for reading and writing, at
// position 0, and leaves what it holds as it is (HostCutToLengthZero cuts it). An existing file
// without write permission is refused as access denied, whoever runs the program. A FIFO is
// opened for writing only, the open waiting for its reader. kNoHostFile on failure.
HostFile HostOpenToReplace(const std::string& name);

// Cuts a file that HostOpenToReplace opened to length 0; a file that has no length (a FIFO, a
// device) is left as it is.
bool HostCutToLengthZero(HostFile file);

// Creates a file that does not exist yet, for reading and writing, following no link: a name
// that is taken, by a file or by a link (one that leads nowhere too), fails as FileExists.
// kNoHostFile on failure.
HostFile HostCreateNewFile(const std::string& name);

// What a name leads to, links followed: nothing (LastHostError says why), a folder, a FIFO, a
// device or a socket (which have no length: /dev/null, a terminal), or any other file. A host
// that cannot tell a device by its name says Other.
enum class HostFileKind : std::uint8_t { None, Folder, Fifo, Device, Other };
HostFileKind HostKindOf(const std::string& name);

// True when the program's permissions let it open the file for reading; it is not opened.
bool HostMayRead(const std::string& name);

// True when nothing at all goes by the name: no file, no folder, not even a link (one that leads
// nowhere included). Leaves the last failure as it was.
bool HostNameIsFree(const std::string& name);

// Moves up to `bytes` bytes at the position and advances it, in as many calls of the host as it
// takes: fewer only at the end of the file (a read) or when the medium runs out of room after
// part was stored (a write). The count moved, or -1 on failure. A transfer that waits for another
// program or for the user (a FIFO, a pipe, a socket, a terminal) is ended by a break
// (host_break.h); no call is made for 0 bytes.
std::int64_t HostRead(HostFile file, void* buffer, std::size_t bytes);
std::int64_t HostWrite(HostFile file, const void* buffer, std::size_t bytes);

// The position as a byte offset from the start of the file.
bool HostSeek(HostFile file, std::int64_t offset);
// The file's size and the position in bytes; -1 on failure. Only a regular file has a size: any
// other fails as CannotSeek, as the position of one that has none does.
std::int64_t HostFileSize(HostFile file);
std::int64_t HostFilePosition(HostFile file);

// True when every write goes to the file's end, wherever the position stands (opened for
// appending).
bool HostAppendsOnly(HostFile file);

// True when the open file is a regular file (a file of a disk), told by its kind alone: also a
// handle that may not ask the file's size or identity (one that may only append) is one.
bool HostIsRegularFile(HostFile file);

// True when the open file is a terminal (on Windows, a console).
bool HostIsTerminal(HostFile file);
// True when the name leads to a terminal (on Windows, a console): a device that is one, links
// followed. Only a device is opened to ask it, without waiting and without becoming the
// program's controlling terminal, and closed again at once.
bool HostLeadsToTerminal(const std::string& name);

// The handle is gone afterwards whatever the answer; false when the host reported a failure.
bool HostCloseFile(HostFile file);

// Which file a name leads to (links followed) or an open file is; two equal identities are one
// file, whatever its names. None for a name that leads nowhere or a handle that is not open, and
// where the host cannot tell (a file system that gives every file the index 0): an identity
// that is not known never makes two files one.
struct HostFileIdentity {
  std::uint64_t Volume = 0;
  std::uint64_t Index = 0;
  bool operator==(const HostFileIdentity&) const = default;
};
std::optional<HostFileIdentity> HostIdentityOf(const std::string& name);
std::optional<HostFileIdentity> HostIdentityOf(HostFile file);

// What a name leads to (as HostKindOf says) and which file that is, from one look at it, so that
// the two are of one file even while the name is changed under it: a probe that does not open
// what it finds (a FIFO) keeps this identity as that of the file it found.
struct HostLook {
  HostFileKind Kind = HostFileKind::None;
  std::optional<HostFileIdentity> Identity;
};
HostLook HostLookAt(const std::string& name);

// One entry of a folder: its name, byte for byte as the host gives it, and whether it leads to a
// folder (a link to a folder is one).
struct HostFolderEntry {
  std::string Name;
  bool IsFolder = false;
};

// The entries of the folder `name` (the current folder for an empty name), "." and ".." left
// out, in no particular order. Nothing when the folder cannot be listed (LastHostError says
// why). A listing asks the host once per entry at most, and only for those whose kind it does not
// tell along with the name (a link, a file system that gives no kinds).
std::optional<std::vector<HostFolderEntry>> HostListFolder(const std::string& name);
