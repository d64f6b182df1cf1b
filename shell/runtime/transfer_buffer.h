// The transfer buffer: one heap block through which a conversion moves every byte it copies, so
// memory stays the same whatever the size of the file. Its size is also the most one file
// transfer moves, so a chunk always fits the 16-bit count of ReadBlock and WriteBlock.
#pragma once

#include <cstdint>
#include <limits>

inline constexpr std::uint16_t kTransferSize = 65535;
static_assert(kTransferSize == std::numeric_limits<std::uint16_t>::max(),
              "a chunk is moved by one ReadBlock or WriteBlock, whose count has 16 bits");

// Reserves the buffer from the program heap; runtime error 203, at the caller, when the heap
// cannot supply it.
std::uint8_t* TakeTransferBuffer(const char* file = __builtin_FILE(),
                                 unsigned line = __builtin_LINE());
void GiveBackTransferBuffer(std::uint8_t* buffer, const char* file = __builtin_FILE(),
                            unsigned line = __builtin_LINE());

// The size of the next chunk of `remaining` bytes: all of them, or a full buffer.
inline std::uint16_t NextChunk(std::uint32_t remaining) {
  return remaining > kTransferSize ? kTransferSize : static_cast<std::uint16_t>(remaining);
}

// Moves `count` bytes chunk by chunk, `moveChunk(chunk)` for each, in order. It runs at least
// once: a count of 0 makes one chunk of no bytes, so a copy of nothing still shows its one
// progress dot.
template <typename MoveChunk>
void ForEachChunk(std::uint32_t count, MoveChunk&& moveChunk) {
  do {
    const std::uint16_t chunk = NextChunk(count);
    moveChunk(chunk);
    count -= chunk;
  } while (count != 0);
}
