#include "block_file.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "file_errors.h"
#include "host_file.h"
#include "io_result.h"
#include "termination.h"

namespace {

// The name whose existing file CreateFile may replace.
std::optional<std::string> replaceable;
// A name that nothing at all went by when the dialogue probed it.
std::optional<std::string> freeWhenProbed;
// The name the dialogue probed last, and whether the probe found a file under it: then the
// file's identity, taken from the look that found it (none where the host cannot tell).
std::string probedName;
bool probeFoundFile = false;
std::optional<HostFileIdentity> identityWhenProbed;
// The files OpenExisting holds open: what the program reads is never written.
std::vector<HostFile> filesBeingRead;

void EndQuietly() {
  EndProgram(0);
}
SameFileEnd sameFileEnd = EndQuietly;

void EndRefused() {
  EndProgram(1);
}
TerminalTargetEnd terminalTargetEnd = EndRefused;

void FailWithHostError() {
  PendingIoError = ErrorNumberOf(LastHostError());
}

// Closes what was open before a BlockFile is bound anew; an error of that close is dropped, as
// the new open decides the outcome.
void CloseBeforeReopen(BlockFile& file) {
  if (file.IsOpen) {
    CloseBlockFile(file);
    PendingIoError = 0;
  }
}

void Bind(BlockFile& file, HostFile handle, const std::string& name, std::uint16_t recordSize,
          bool isStandard) {
  file.Handle = handle;
  file.IsOpen = true;
  file.RecordSize = recordSize == 0 ? 1 : recordSize;
  file.Name = name;
  file.IsStandard = isStandard;
}

HostAccess Access() {
  switch (FileOpenMode) {
    case kOpenReadOnly:
      return HostAccess::ReadOnly;
    case kOpenWriteOnly:
      return HostAccess::WriteOnly;
    default:
      return HostAccess::ReadWrite;
  }
}

// Binds an empty name to the standard handle, or refuses it when the handle was closed at start.
void BindStandard(BlockFile& file, HostFile handle, std::uint16_t recordSize) {
  if (handle == kNoHostFile) {
    PendingIoError = kErrorInvalidHandle;
    return;
  }
  Bind(file, handle, "", recordSize, true);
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

// Why a taken name that the user was not asked about is not created over. A name that was free
// when probed was taken since, by whatever it is: the file exists. What was there when the probe
// looked and could not be opened keeps the refusal its open met: a link that leads nowhere (the
// file it names is missing), a folder, a file the program may not read. Anything else took the
// name after the probe: the file exists.
std::uint16_t WhyNotReplaced(const std::string& name) {
  if (freeWhenProbed == name) {
    return kErrorFileExists;
  }
  switch (HostKindOf(name)) {
    case HostFileKind::None:
      return ErrorNumberOf(LastHostError());
    case HostFileKind::Folder:
      return kErrorAccessDenied;
    default:
      return HostMayRead(name) ? kErrorFileExists : kErrorAccessDenied;
  }
}

// The file a name leads to, or for an empty name the standard one the program was given.
std::optional<HostFileIdentity> IdentityOf(const std::string& name, HostFile standard) {
  return name.empty() ? HostIdentityOf(standard) : HostIdentityOf(name);
}

// True when `handle` leads to a file OpenExisting holds open, by what the two handles are, not
// by their names.
bool IsBeingRead(HostFile handle) {
  const std::optional<HostFileIdentity> target = HostIdentityOf(handle);
  return target && std::any_of(filesBeingRead.begin(), filesBeingRead.end(),
                               [&](HostFile read) { return HostIdentityOf(read) == target; });
}

// Keeps `identity` as that of the file the probe found under `name`, when that is the name the
// dialogue is probing.
void RememberFound(const std::string& name, const std::optional<HostFileIdentity>& identity) {
  if (name == probedName) {
    probeFoundFile = true;
    identityWhenProbed = identity;
  }
}

// True when `opened` is the file the probe found under `name`: the same identity, or none on
// both sides where the host cannot tell. Nothing is, when the probe found no file there.
bool IsTheFileProbed(const std::string& name, const std::optional<HostFileIdentity>& opened) {
  return probeFoundFile && probedName == name && opened == identityWhenProbed;
}

// Opens the existing file the user agreed to replace and cuts it to length 0. What the name
// leads to now must be the file the probe found when the user was asked: another file (a link
// or a name put there while the program waited) is a file that exists (80), a file the program
// reads ends the program as the same file, and a terminal as a terminal target; each is left as
// it was.
HostFile OpenAgreedTarget(const std::string& name) {
  const HostFile handle = HostOpenToReplace(name);
  if (handle == kNoHostFile) {
    FailWithHostError();
    return kNoHostFile;
  }
  if (IsBeingRead(handle)) {
    HostCloseFile(handle);
    sameFileEnd();
    EndQuietly();
  }
  if (HostIsTerminal(handle)) {
    HostCloseFile(handle);
    terminalTargetEnd();
    EndRefused();
  }
  if (!IsTheFileProbed(name, HostIdentityOf(handle))) {
    HostCloseFile(handle);
    PendingIoError = kErrorFileExists;
    return kNoHostFile;
  }
  if (!HostCutToLengthZero(handle)) {
    FailWithHostError();
    HostCloseFile(handle);
    return kNoHostFile;
  }
  return handle;
}

}  // namespace

void OpenExisting(BlockFile& file, const std::string& name, std::uint16_t recordSize) {
  CloseBeforeReopen(file);
  if (name.empty()) {
    BindStandard(file, HostStandardInput(), recordSize);
    return;
  }
  const HostFile handle = HostOpenFile(name, Access());
  if (handle == kNoHostFile) {
    FailWithHostError();
    return;
  }
  Bind(file, handle, name, recordSize, false);
  filesBeingRead.push_back(handle);
}

void OpenRegularFile(BlockFile& file, const std::string& name, std::uint16_t recordSize) {
  if (!name.empty()) {
    const HostFileKind kind = HostKindOf(name);
    if (kind == HostFileKind::Fifo || kind == HostFileKind::Device) {
      CloseBeforeReopen(file);
      PendingIoError = kErrorIllegalSeek;
      return;
    }
  }
  OpenExisting(file, name, recordSize);
}

void CreateFile(BlockFile& file, const std::string& name, std::uint16_t recordSize) {
  CloseBeforeReopen(file);
  if (name.empty()) {
    if (IsBeingRead(HostStandardOutput())) {
      sameFileEnd();
      EndQuietly();
    }
    BindStandard(file, HostStandardOutput(), recordSize);
    return;
  }
  HostFile handle = HostCreateNewFile(name);
  if (handle == kNoHostFile && LastHostError().Failure == HostFailure::FileExists) {
    if (replaceable != name) {
      PendingIoError = WhyNotReplaced(name);
      return;
    }
    handle = OpenAgreedTarget(name);
    if (handle == kNoHostFile) {
      return;
    }
  }
  if (handle == kNoHostFile) {
    FailWithHostError();
    return;
  }
  Bind(file, handle, name, recordSize, false);
}

void AllowReplacing(const std::string& name) {
  replaceable = name;
}

void RememberAsProbed(const std::string& name) {
  freeWhenProbed.reset();
  if (HostNameIsFree(name)) {
    freeWhenProbed = name;
  }
  probedName = name;
  probeFoundFile = false;
  identityWhenProbed.reset();
}

void RememberProbedFile(const BlockFile& probe) {
  if (probe.IsOpen && !probe.IsStandard) {
    RememberFound(probe.Name, HostIdentityOf(probe.Handle));
  }
}

void SetSameFileEnd(SameFileEnd end) {
  sameFileEnd = end != nullptr ? end : EndQuietly;
}

void SetTerminalTargetEnd(TerminalTargetEnd end) {
  terminalTargetEnd = end != nullptr ? end : EndRefused;
}

bool IsFifo(const std::string& name) {
  if (name.empty()) {
    return false;
  }
  const HostLook look = HostLookAt(name);
  if (look.Kind != HostFileKind::Fifo) {
    return false;
  }
  RememberFound(name, look.Identity);
  return true;
}

bool MayOpenForReading(const std::string& name) {
  return HostMayRead(name);
}

void ReadBlock(BlockFile& file, void* buffer, std::uint16_t count) {
  if (!ReadyToTransfer(file, count)) {
    return;
  }
  const std::int64_t got = HostRead(file.Handle, buffer, BytesOf(file, count));
  if (got < 0) {
    FailWithHostError();
  } else if (static_cast<std::size_t>(got) < BytesOf(file, count)) {
    PendingIoError = kErrorReadPastEnd;
  }
}

void ReadBlock(BlockFile& file, void* buffer, std::uint16_t count, std::uint16_t& countRead) {
  countRead = 0;
  if (!ReadyToTransfer(file, count)) {
    return;
  }
  const std::int64_t got = HostRead(file.Handle, buffer, BytesOf(file, count));
  if (got < 0) {
    FailWithHostError();
    return;
  }
  countRead = static_cast<std::uint16_t>(static_cast<std::size_t>(got) / file.RecordSize);
}

void WriteBlock(BlockFile& file, const void* buffer, std::uint16_t count) {
  if (!ReadyToTransfer(file, count)) {
    return;
  }
  const std::int64_t stored = HostWrite(file.Handle, buffer, BytesOf(file, count));
  if (stored < 0) {
    FailWithHostError();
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
  const std::int64_t stored = HostWrite(file.Handle, buffer, BytesOf(file, count));
  if (stored < 0) {
    FailWithHostError();
    return;
  }
  countWritten = static_cast<std::uint16_t>(static_cast<std::size_t>(stored) / file.RecordSize);
}

void SeekTo(BlockFile& file, std::int64_t position) {
  if (!file.IsOpen) {
    PendingIoError = kErrorFileNotOpen;
    return;
  }
  if (!HostSeek(file.Handle, position * file.RecordSize)) {
    FailWithHostError();
  }
}

std::int64_t FileLength(BlockFile& file) {
  if (!file.IsOpen) {
    PendingIoError = kErrorFileNotOpen;
    return 0;
  }
  const std::int64_t size = HostFileSize(file.Handle);
  if (size < 0) {
    FailWithHostError();
    return 0;
  }
  return size / file.RecordSize;
}

std::int64_t FilePosition(BlockFile& file) {
  if (!file.IsOpen) {
    PendingIoError = kErrorFileNotOpen;
    return 0;
  }
  const std::int64_t position = HostFilePosition(file.Handle);
  if (position < 0) {
    FailWithHostError();
    return 0;
  }
  return position / file.RecordSize;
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
  filesBeingRead.erase(std::remove(filesBeingRead.begin(), filesBeingRead.end(), file.Handle),
                       filesBeingRead.end());
  if (!HostCloseFile(file.Handle)) {
    FailWithHostError();
  }
  file.Handle = kNoHostFile;
}

std::int64_t PositionWhereSeekable(const BlockFile& file) {
  const std::int64_t position = file.IsOpen ? HostFilePosition(file.Handle) : -1;
  return position < 0 ? 0 : position / file.RecordSize;
}

bool AppendsOnly(const BlockFile& file) {
  return file.IsOpen && HostAppendsOnly(file.Handle);
}

bool LeadsToStandardError(const std::string& name) {
  const std::optional<HostFileIdentity> file = IdentityOf(name, kNoHostFile);
  return file && file == HostIdentityOf(HostStandardError());
}

bool TargetIsStandardOutput(const std::string& targetName) {
  if (targetName.empty()) {
    return true;
  }
  const std::optional<HostFileIdentity> target = HostIdentityOf(targetName);
  return target && target == HostIdentityOf(HostStandardOutput());
}

bool TargetIsStandardError(const std::string& targetName) {
  const std::optional<HostFileIdentity> target = IdentityOf(targetName, HostStandardOutput());
  return target && target == HostIdentityOf(HostStandardError());
}

bool TargetIsTerminal(const std::string& targetName) {
  return targetName.empty() ? HostIsTerminal(HostStandardOutput())
                            : HostLeadsToTerminal(targetName);
}

bool IsSameFile(const std::string& sourceName, const std::string& targetName) {
  const std::optional<HostFileIdentity> source = IdentityOf(sourceName, HostStandardInput());
  return source && source == IdentityOf(targetName, HostStandardOutput());
}
