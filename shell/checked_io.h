// File and console operations with their check built in.
//
// Each routine does the operation of the same name and then CheckIo, so no caller can leave a
// failure unchecked. The place of the check is the caller's (the compiler fills in `file` and
// `line`), so the runtime-error report names the line of the operation that failed, and two
// operations on two lines never share a location. A helper that does an operation for several
// callers takes the same two arguments and hands them on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "block_file.h"
#include "console.h"
#include "io_result.h"

inline void CheckedOpenExisting(BlockFile& file, const std::string& name, std::uint16_t recordSize,
                                const char* where = __builtin_FILE(),
                                unsigned line = __builtin_LINE()) {
  OpenExisting(file, name, recordSize);
  CheckIo(where, line);
}

inline void CheckedOpenRegularFile(BlockFile& file, const std::string& name,
                                   std::uint16_t recordSize, const char* where = __builtin_FILE(),
                                   unsigned line = __builtin_LINE()) {
  OpenRegularFile(file, name, recordSize);
  CheckIo(where, line);
}

inline void CheckedCreateFile(BlockFile& file, const std::string& name, std::uint16_t recordSize,
                              const char* where = __builtin_FILE(),
                              unsigned line = __builtin_LINE()) {
  CreateFile(file, name, recordSize);
  CheckIo(where, line);
}

inline void CheckedReadBlock(BlockFile& file, void* buffer, std::uint16_t count,
                             const char* where = __builtin_FILE(),
                             unsigned line = __builtin_LINE()) {
  ReadBlock(file, buffer, count);
  CheckIo(where, line);
}

inline void CheckedReadBlock(BlockFile& file, void* buffer, std::uint16_t count,
                             std::uint16_t& countRead, const char* where = __builtin_FILE(),
                             unsigned line = __builtin_LINE()) {
  ReadBlock(file, buffer, count, countRead);
  CheckIo(where, line);
}

inline void CheckedWriteBlock(BlockFile& file, const void* buffer, std::uint16_t count,
                              const char* where = __builtin_FILE(),
                              unsigned line = __builtin_LINE()) {
  WriteBlock(file, buffer, count);
  CheckIo(where, line);
}

inline void CheckedWriteBlock(BlockFile& file, const void* buffer, std::uint16_t count,
                              std::uint16_t& countWritten, const char* where = __builtin_FILE(),
                              unsigned line = __builtin_LINE()) {
  WriteBlock(file, buffer, count, countWritten);
  CheckIo(where, line);
}

inline void CheckedSeekTo(BlockFile& file, std::int64_t position,
                          const char* where = __builtin_FILE(), unsigned line = __builtin_LINE()) {
  SeekTo(file, position);
  CheckIo(where, line);
}

inline std::int64_t CheckedFileLength(BlockFile& file, const char* where = __builtin_FILE(),
                                      unsigned line = __builtin_LINE()) {
  const std::int64_t length = FileLength(file);
  CheckIo(where, line);
  return length;
}

inline std::int64_t CheckedFilePosition(BlockFile& file, const char* where = __builtin_FILE(),
                                        unsigned line = __builtin_LINE()) {
  const std::int64_t position = FilePosition(file);
  CheckIo(where, line);
  return position;
}

inline void CheckedCloseBlockFile(BlockFile& file, const char* where = __builtin_FILE(),
                                  unsigned line = __builtin_LINE()) {
  CloseBlockFile(file);
  CheckIo(where, line);
}

inline void CheckedWriteText(std::string_view text, const char* where = __builtin_FILE(),
                             unsigned line = __builtin_LINE()) {
  WriteText(text);
  CheckIo(where, line);
}

inline void CheckedWriteChar(std::uint8_t character, const char* where = __builtin_FILE(),
                             unsigned line = __builtin_LINE()) {
  WriteChar(character);
  CheckIo(where, line);
}

inline void CheckedWriteInteger(std::int32_t value, const char* where = __builtin_FILE(),
                                unsigned line = __builtin_LINE()) {
  WriteInteger(value);
  CheckIo(where, line);
}

inline void CheckedWriteLineEnd(const char* where = __builtin_FILE(),
                                unsigned line = __builtin_LINE()) {
  WriteLineEnd();
  CheckIo(where, line);
}

inline std::string CheckedReadLine(std::size_t capacity, std::string_view recalled = {},
                                   const char* where = __builtin_FILE(),
                                   unsigned line = __builtin_LINE()) {
  std::string text = ReadLine(capacity, recalled);
  CheckIo(where, line);
  return text;
}

// The text, checked, then a line end, checked.
inline void CheckedWriteLine(std::string_view text, const char* where = __builtin_FILE(),
                             unsigned line = __builtin_LINE()) {
  CheckedWriteText(text, where, line);
  CheckedWriteLineEnd(where, line);
}
