// Files moved in blocks of records, with DOS-like semantics on POSIX.
//
// No operation returns an error: a failure leaves its number in PendingIoError and the caller's
// CheckIo ends the run. Transfers are not buffered; each one is a single request of the host
// (retried internally only for EINTR and partial transfers), of at most 65,535 records.
#pragma once

#include <cstdint>
#include <string>

struct BlockFile {
  int Handle = -1;
  bool IsOpen = false;
  std::uint16_t RecordSize = 1;
  std::string Name;
  bool IsStandard = false;  // the standard input or output: only ever marked closed
};

// Opens /dev/null on the standard input, output or error (`handle` 0, 1 or 2) when it is closed,
// so that no descriptor opened later takes its place, and remembers that it stands in: the
// standard input or output behind an empty name is then refused with error 6 (invalid handle),
// as the closed handle would have been, instead of reading nothing or writing the data away.
void StandInForClosedStandardHandle(int handle);

// Opens an existing file with the access in FileOpenMode, at position 0. An empty name gives the
// standard input. A directory cannot be opened.
void OpenExisting(BlockFile& file, const std::string& name, std::uint16_t recordSize);

// Creates the file, or cuts an existing one to length 0, with read and write access. An empty
// name gives the standard output. An existing file without write permission is refused with
// error 5 whoever runs the program, as the read-only attribute would be.
void CreateFile(BlockFile& file, const std::string& name, std::uint16_t recordSize);

// Exact form: all `count` records, or error 100.
void ReadBlock(BlockFile& file, void* buffer, std::uint16_t count);
// Counting form: up to `count` records; `countRead` is 0 at the end of the file.
void ReadBlock(BlockFile& file, void* buffer, std::uint16_t count, std::uint16_t& countRead);

// Exact form: all `count` records, or error 101 when fewer are stored.
void WriteBlock(BlockFile& file, const void* buffer, std::uint16_t count);
// Counting form: up to `count` records; `countWritten` says how many were stored.
void WriteBlock(BlockFile& file, const void* buffer, std::uint16_t count,
                std::uint16_t& countWritten);

void SeekTo(BlockFile& file, std::int64_t position);
std::int64_t FileLength(BlockFile& file);
std::int64_t FilePosition(BlockFile& file);

// Closes the file; the BlockFile is closed afterwards even when the host reports an error.
void CloseBlockFile(BlockFile& file);

// True when both names lead to the same file (same device and inode): other spellings, links
// and hard links included.
bool IsSameFile(const std::string& first, const std::string& second);
