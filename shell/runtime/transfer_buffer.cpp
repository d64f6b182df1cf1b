#include "transfer_buffer.h"

#include "program_heap.h"

std::uint8_t* TakeTransferBuffer(const char* file, unsigned line) {
  return static_cast<std::uint8_t*>(AllocateBlock(kTransferSize, file, line));
}

void GiveBackTransferBuffer(std::uint8_t* buffer, const char* file, unsigned line) {
  ReleaseBlock(buffer, kTransferSize, file, line);
}
