#include "text_width.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

struct Range {
  std::uint32_t First;
  std::uint32_t Last;
};

constexpr Range kCombining[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x200B, 0x200F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

bool InRanges(std::uint32_t codePoint, const Range* first, const Range* last) {
  return std::any_of(first, last, [codePoint](const Range& range) {
    return codePoint >= range.First && codePoint <= range.Last;
  });
}

std::uint32_t DecodeUtf8(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::uint32_t codePoint = lead & kLeadMask[character.size()];
  for (std::size_t i = 1; i < character.size(); ++i) {
    codePoint = (codePoint << 6) | (static_cast<unsigned char>(character[i]) & 0x3Fu);
  }
  return codePoint;
}

}  // namespace

int Utf8SequenceLength(unsigned char leadByte) {
  if (leadByte >= 0xC2 && leadByte <= 0xDF) {
    return 2;
  }
  if (leadByte >= 0xE0 && leadByte <= 0xEF) {
    return 3;
  }
  if (leadByte >= 0xF0 && leadByte <= 0xF4) {
    return 4;
  }
  return 1;
}

int ColumnsOf(std::string_view character) {
  if (character.size() < 2 || character.size() > 4) {
    return 1;
  }
  const std::uint32_t codePoint = DecodeUtf8(character);
  if (InRanges(codePoint, std::begin(kCombining), std::end(kCombining))) {
    return 0;
  }
  return InRanges(codePoint, std::begin(kWide), std::end(kWide)) ? 2 : 1;
}
