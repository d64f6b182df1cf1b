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

void CheckedOpenExisting(BlockFile& file, const std::string& name, std::uint16_t recordSize,
                         const char* where = __builtin_FILE(), unsigned line = __builtin_LINE());
void CheckedCreateFile(BlockFile& file, const std::string& name, std::uint16_t recordSize,
                       const char* where = __builtin_FILE(), unsigned line = __builtin_LINE());
void CheckedReadBlock(BlockFile& file, void* buffer, std::uint16_t count,
                      const char* where = __builtin_FILE(), unsigned line = __builtin_LINE());
void CheckedReadBlock(BlockFile& file, void* buffer, std::uint16_t count, std::uint16_t& countRead,
                      const char* where = __builtin_FILE(), unsigned line = __builtin_LINE());
void CheckedWriteBlock(BlockFile& file, const void* buffer, std::uint16_t count,
                       const char* where = __builtin_FILE(), unsigned line = __builtin_LINE());
void CheckedWriteBlock(BlockFile& file, const void* buffer, std::uint16_t count,
                       std::uint16_t& countWritten, const char* where = __builtin_FILE(),
                       unsigned line = __builtin_LINE());
void CheckedSeekTo(BlockFile& file, std::int64_t position, const char* where = __builtin_FILE(),
                   unsigned line = __builtin_LINE());
std::int64_t CheckedFileLength(BlockFile& file, const char* where = __builtin_FILE(),
                               unsigned line = __builtin_LINE());
std::int64_t CheckedFilePosition(BlockFile& file, const char* where = __builtin_FILE(),
                                 unsigned line = __builtin_LINE());
void CheckedCloseBlockFile(BlockFile& file, const char* where = __builtin_FILE(),
                           unsigned line = __builtin_LINE());

void CheckedWriteText(std::string_view text, const char* where = __builtin_FILE(),
                      unsigned line = __builtin_LINE());
void CheckedWriteChar(std::uint8_t character, const char* where = __builtin_FILE(),
                      unsigned line = __builtin_LINE());
void CheckedWriteInteger(std::int32_t value, const char* where = __builtin_FILE(),
                         unsigned line = __builtin_LINE());
void CheckedWriteLineEnd(const char* where = __builtin_FILE(), unsigned line = __builtin_LINE());
std::string CheckedReadLine(std::size_t capacity, const char* where = __builtin_FILE(),
                            unsigned line = __builtin_LINE());

// The text, checked, then a line end, checked.
void CheckedWriteLine(std::string_view text, const char* where = __builtin_FILE(),
                      unsigned line = __builtin_LINE());
