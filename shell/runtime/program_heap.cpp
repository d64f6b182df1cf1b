#include "program_heap.h"

#include <span>

#include "termination.h"

Heap& ProgramHeap() {
  alignas(Heap::kParagraph) static std::byte arena[kProgramHeapSize];
  static Heap heap{std::span<std::byte>(arena)};
  return heap;
}

void* AllocateBlock(std::uint16_t size, const char* file, unsigned line) {
  std::byte* const block = ProgramHeap().Take(size);
  if (block == nullptr) {
    RuntimeAbort(kErrorHeapExhausted, LocationOf(file, line));
  }
  return block;
}

void ReleaseBlock(void* block, std::size_t size, const char* file, unsigned line) {
  if (!ProgramHeap().Give(static_cast<std::byte*>(block), size)) {
    RuntimeAbort(kErrorInvalidPointer, LocationOf(file, line));
  }
}
