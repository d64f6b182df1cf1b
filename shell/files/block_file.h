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
// A directory cannot be opened. A FIFO's open waits for its other end, so that its reads wait for
// what the writer delivers.
void OpenExisting(BlockFile& file, const std::string& name, std::uint16_t recordSize);

// OpenExisting for a reader that needs the file's length: a name that leads to a FIFO, a device
// or a socket (/dev/null too) is refused by its kind, before anything is opened, with error 29
// (illegal seek), as only a regular file has a length; opening a FIFO would wait for its writer
// and take its data. An empty name gives the standard input, as OpenExisting does.
void OpenRegularFile(BlockFile& file, const std::string& name, std::uint16_t recordSize);

// Creates the file with read and write access. An empty name gives the standard output, refused
// like the standard input when it was closed. The file is made as a new one, following no
// symbolic link: a name that is taken, by a file or by a link, is error 80 (file exists) and
// nothing is touched, unless it is the name AllowReplacing was given. That one is cut to length 0
// when it exists; if it is a FIFO, it is opened for writing only, waiting for its reader, so that
// a reader that goes away fails the next write. An existing file without write permission is
// refused with error 5 whoever runs the program, as the read-only attribute would be. What the
// probe could not open either keeps the error of that open: a link that leads nowhere (2 or 3),
// a folder or a file the program may not read (5); but see RememberAsProbed.
//
// The replaced file must be the one the probe found under the name (RememberProbedFile; a link
// is followed to the file it named then): should the name lead to another file now, or had the
// probe found none, that is error 80 and neither file is touched. A target that turns out to be a
// file OpenExisting holds open, the standard output included, is never cut or written: the end set
// by SetSameFileEnd ends the program. Nor is one that turns out to be a terminal:
// SetTerminalTargetEnd's end ends it.
void CreateFile(BlockFile& file, const std::string& name, std::uint16_t recordSize);

// The one name whose existing file CreateFile may replace: the user has agreed to it.
void AllowReplacing(const std::string& name);

// Remembers what goes by `name` now, before the probe looks at it: whether nothing at all does.
// Should CreateFile find a name taken that was free, whatever took it came after the probe (a
// link that leads nowhere and a folder too): error 80, and nothing is touched. Any file the probe
// of another name found is forgotten.
void RememberAsProbed(const std::string& name);

// The probe's open of the name RememberAsProbed was given found a file: the one `probe` holds
// open. A name the user agrees to replace is replaced only while it leads to that same file,
// told by the identity of this very open, not by a second look that a name changed in between
// could answer for another file; a name under which the probe found no file is never replaced.
// (IsFifo is the probe's look at a FIFO, which it does not open, and remembers it the same way.)
void RememberProbedFile(const BlockFile& probe);

// How the program ends when CreateFile finds that its target is a file the program reads: the
// routine tells the user and ends the program with exit code 0. Without one the program ends
// with 0 and says nothing.
using SameFileEnd = void (*)();
void SetSameFileEnd(SameFileEnd end);

// How the program ends when the file CreateFile opens to replace turns out to be a terminal (its
// name was made to lead to one after the dialogue looked at it): the routine says so and ends the
// program, nothing written. Without one the program ends with exit code 1 and says nothing.
using TerminalTargetEnd = void (*)();
void SetTerminalTargetEnd(TerminalTargetEnd end);

// True when the name leads to a FIFO. Opening one waits for its other end, and opening and
// closing it again would take a waiting writer's reader away, so the probe does not open it:
// for the name RememberAsProbed was given, the FIFO this look found is the file the probe found.
bool IsFifo(const std::string& name);
// True when the program may open the file for reading, as the file system's permissions say;
// the file is not opened.
bool MayOpenForReading(const std::string& name);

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
// Only a regular file has a length: any other (a pipe, a device) is error 29 (illegal seek).
std::int64_t FileLength(BlockFile& file);
std::int64_t FilePosition(BlockFile& file);

// The position, or 0 for a file that has none (a pipe, a terminal); never an error.
std::int64_t PositionWhereSeekable(const BlockFile& file);
// True when every write goes to the end of the file, wherever its position stands: the file
// was opened for appending (the standard output of `>>`).
bool AppendsOnly(const BlockFile& file);

// Closes the file; the BlockFile is closed afterwards even when the host reports an error.
void CloseBlockFile(BlockFile& file);

// True when `name` leads to the file the program was given as its standard error.
bool LeadsToStandardError(const std::string& name);

// What CreateFile would write under `targetName`: the file the program was given as its standard
// output (the empty name, or a name that leads to that file, /dev/stdout among them), the one it
// was given as its standard error, a terminal (the standard output for the empty name).
bool TargetIsStandardOutput(const std::string& targetName);
bool TargetIsStandardError(const std::string& targetName);
bool TargetIsTerminal(const std::string& targetName);

// True when what OpenExisting would read under `sourceName` and what CreateFile would write under
// `targetName` are one file: other spellings, links and hard links included, and an empty name
// stands for the standard input or output the program was given.
bool IsSameFile(const std::string& sourceName, const std::string& targetName);
