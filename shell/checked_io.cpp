/*
 * Pairs one block-file or console operation with a CheckIo call that gets the caller's `where` and
 * `line` unchanged. The wrappers keep no state and judge no outcome themselves: an error reaches
 * CheckIo through the I/O state the operation leaves behind, so nothing that touches that state
 * may come between the two calls.
 */
#include "checked_io.h"

#include "console.h"
#include "io_result.h"

void CheckedOpenExisting(BlockFile& file, const std::string& name, std::uint16_t recordSize,
                         const char* where, unsigned line) {
  OpenExisting(file, name, recordSize);
  CheckIo(where, line);
}

void CheckedCreateFile(BlockFile& file, const std::string& name, std::uint16_t recordSize,
                       const char* where, unsigned line) {
  CreateFile(file, name, recordSize);
  CheckIo(where, line);
}

void CheckedReadBlock(BlockFile& file, void* buffer, std::uint16_t count, const char* where,
                      unsigned line) {
  ReadBlock(file, buffer, count);
  CheckIo(where, line);
}

// `countRead` is handed to ReadBlock by reference and is not compared with `count` here, so a
// caller that needs the full amount has to compare the two itself.
void CheckedReadBlock(BlockFile& file, void* buffer, std::uint16_t count, std::uint16_t& countRead,
                      const char* where, unsigned line) {
  ReadBlock(file, buffer, count, countRead);
  CheckIo(where, line);
}

void CheckedWriteBlock(BlockFile& file, const void* buffer, std::uint16_t count, const char* where,
                       unsigned line) {
  WriteBlock(file, buffer, count);
  CheckIo(where, line);
}

// As with the counted read, `countWritten` goes back to the caller without being compared with
// `count`.
void CheckedWriteBlock(BlockFile& file, const void* buffer, std::uint16_t count,
                       std::uint16_t& countWritten, const char* where, unsigned line) {
  WriteBlock(file, buffer, count, countWritten);
  CheckIo(where, line);
}

void CheckedSeekTo(BlockFile& file, std::int64_t position, const char* where, unsigned line) {
  SeekTo(file, position);
  CheckIo(where, line);
}

std::int64_t CheckedFileLength(BlockFile& file, const char* where, unsigned line) {
  // Held in a local so that the check comes before the caller can use the value.
  const std::int64_t length = FileLength(file);
  CheckIo(where, line);
  return length;
}

std::int64_t CheckedFilePosition(BlockFile& file, const char* where, unsigned line) {
  const std::int64_t position = FilePosition(file);
  CheckIo(where, line);
  return position;
}

void CheckedCloseBlockFile(BlockFile& file, const char* where, unsigned line) {
  CloseBlockFile(file);
  CheckIo(where, line);
}

void CheckedWriteText(std::string_view text, const char* where, unsigned line) {
  WriteText(text);
  CheckIo(where, line);
}

void CheckedWriteChar(std::uint8_t character, const char* where, unsigned line) {
  WriteChar(character);
  CheckIo(where, line);
}

void CheckedWriteInteger(std::int32_t value, const char* where, unsigned line) {
  WriteInteger(value);
  CheckIo(where, line);
}

void CheckedWriteLineEnd(const char* where, unsigned line) {
  WriteLineEnd();
  CheckIo(where, line);
}

std::string CheckedReadLine(std::size_t capacity, const char* where, unsigned line) {
  // The line is kept until the check has run, then returned as ReadLine gave it.
  std::string text = ReadLine(capacity);
  CheckIo(where, line);
  return text;
}

void CheckedWriteLine(std::string_view text, const char* where, unsigned line) {
  // The text has its own check before the line end is attempted. Both calls pass `where` and
  // `line` on, so a failure in either half is reported at the caller's place.
  CheckedWriteText(text, where, line);
  CheckedWriteLineEnd(where, line);
}
