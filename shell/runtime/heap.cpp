#include "heap.h"

#include <algorithm>

Heap::Heap(std::span<std::byte> memory)
    : memory_(memory.first(memory.size() / kParagraph * kParagraph)) {}

std::size_t Heap::RoundToGranule(std::size_t size) {
  return (size + kGranule - 1) / kGranule * kGranule;
}

std::byte* Heap::Take(std::size_t size) {
  size = RoundToGranule(size);
  if (size == 0) {
    return nullptr;
  }
  for (auto range = free_.begin(); range != free_.end(); ++range) {
    if (range->Size >= size) {
      const std::size_t offset = range->Offset;
      range->Offset += size;
      range->Size -= size;
      if (range->Size == 0) {
        free_.erase(range);
      }
      return memory_.data() + offset;
    }
  }
  if (memory_.size() - top_ < size) {
    return nullptr;
  }
  std::byte* const block = memory_.data() + top_;
  top_ += size;
  return block;
}

bool Heap::Give(std::byte* start, std::size_t size) {
  size = RoundToGranule(size);
  if (start < memory_.data() || start >= memory_.data() + memory_.size()) {
    return false;
  }
  const auto offset = static_cast<std::size_t>(start - memory_.data());
  if (offset % kGranule != 0 || !IsReserved(offset, size)) {
    return false;
  }
  if (size == 0) {
    return true;
  }
  AddFreeRange(offset, size);
  LowerTop();
  return true;
}

std::size_t Heap::ParagraphsAboveTop() const {
  return (memory_.size() - top_) / kParagraph;
}

bool Heap::IsReserved(std::size_t offset, std::size_t size) const {
  if (offset + size > top_) {
    return false;
  }
  return std::none_of(free_.begin(), free_.end(), [&](const FreeRange& range) {
    return range.Offset < offset + size && offset < range.Offset + range.Size;
  });
}

void Heap::AddFreeRange(std::size_t offset, std::size_t size) {
  auto next =
      std::lower_bound(free_.begin(), free_.end(), offset,
                       [](const FreeRange& range, std::size_t at) { return range.Offset < at; });
  next = free_.insert(next, FreeRange{offset, size});
  if (next + 1 != free_.end() && next->Offset + next->Size == (next + 1)->Offset) {
    next->Size += (next + 1)->Size;
    free_.erase(next + 1);
  }
  if (next != free_.begin() && (next - 1)->Offset + (next - 1)->Size == next->Offset) {
    (next - 1)->Size += next->Size;
    free_.erase(next);
  }
}

void Heap::LowerTop() {
  if (!free_.empty() && free_.back().Offset + free_.back().Size == top_) {
    top_ = free_.back().Offset;
    free_.pop_back();
  }
}
