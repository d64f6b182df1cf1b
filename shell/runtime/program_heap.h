// The program's one heap and the services that take blocks from it, each ending the run with
// its runtime error where the heap cannot do what is asked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "error_numbers.h"
#include "heap.h"

// The program heap, set up by the services at start-up.
inline constexpr std::size_t kProgramHeapSize = 640 * 1024;
Heap& ProgramHeap();

// Reserves `size` bytes (1 to 65,535, rounded up to a multiple of 8); runtime error 203 when the
// heap cannot supply them.
void* AllocateBlock(std::uint16_t size, const char* file = __builtin_FILE(),
                    unsigned line = __builtin_LINE());

// Gives back a block, or an 8-byte aligned piece of one, with the size it covers; runtime error
// 204 for a piece that is not reserved.
void ReleaseBlock(void* block, std::size_t size, const char* file = __builtin_FILE(),
                  unsigned line = __builtin_LINE());
