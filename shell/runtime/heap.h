// The program's heap: one fixed arena handed out in 8-byte granules.
//
// Blocks are taken first-fit from the free list, else from the top of the heap. Any 8-byte
// aligned piece of a reserved block can be given back on its own, which the sound-card unit
// uses to trim its DMA half-buffers to a 16-byte boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class Heap {
 public:
  static constexpr std::size_t kGranule = 8;
  static constexpr std::size_t kParagraph = 16;

  // `memory` must start on a 16-byte boundary; its size is cut to whole paragraphs.
  explicit Heap(std::span<std::byte> memory);

  // A block of `size` bytes rounded up to the granule, or nullptr when none is left.
  std::byte* Take(std::size_t size);

  // Gives back `size` bytes (rounded up to the granule) from `start`; false when the piece is
  // not 8-byte aligned, lies outside the heap or is not wholly reserved.
  bool Give(std::byte* start, std::size_t size);

  // Whole paragraphs between the top of the heap and its end.
  std::size_t ParagraphsAboveTop() const;

  std::byte* Base() const { return memory_.data(); }

 private:
  struct FreeRange {
    std::size_t Offset;
    std::size_t Size;
  };

  static std::size_t RoundToGranule(std::size_t size);
  bool IsReserved(std::size_t offset, std::size_t size) const;
  void AddFreeRange(std::size_t offset, std::size_t size);
  void LowerTop();

  std::span<std::byte> memory_;
  std::size_t top_ = 0;
  std::vector<FreeRange> free_;  // sorted by offset, never touching each other or the top
};
