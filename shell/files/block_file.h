// Files moved in blocks of records, with DOS-like semantics on the host's files.
//
// No operation returns an error: a failure leaves its number in PendingIoError and the caller's
// CheckIo ends the run. Transfers are not buffered; each one is a single request of the host
// (the host's own retries aside), of at most 65,535 records.
#pragma once

#include <cstdint>
#include <string>

struct BlockFile {
  std::intptr_t Handle = -1;  // the host's handle (host_file.h)
  bool IsOpen = false;
  std::uint16_t RecordSize = 1;
  std::string Name;
  bool IsStandard = false;  // the standard input or output: only ever marked closed
};

// Opens an existing file with the access in FileOpenMode, at position 0. An empty name gives the
// standard input, refused with error 6 (invalid handle) when the program started with it closed.
// A directory cannot be opened.
void OpenExisting(BlockFile& file, const std::string& name, std::uint16_t recordSize);

// Creates the file, or cuts an existing one to length 0, with read and write access. An empty
// name gives the standard output, refused like the standard input when it was closed. An existing
// file without write permission is refused with error 5 whoever runs the program, as the read-only
// attribute would be.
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

// True when both names lead to the same file: other spellings, links and hard links included.
bool IsSameFile(const std::string& first, const std::string& second);
