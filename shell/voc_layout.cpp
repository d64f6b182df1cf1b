/*
 * Translates VOC header fields and 24-bit lengths to and from little-endian bytes, and codec
 * numbers to and from play commands. Both lookup directions search one table, so a row added there
 * serves both. A Pack value is range-checked, then looked up as a codec. Unknown codes give
 * nullopt, an unknown block type size 0.
 */
#include "voc_layout.h"

#include <algorithm>
#include <iterator>

#include "little_endian.h"

namespace {

struct Coding {
  std::uint16_t Codec;
  std::uint8_t PlayCommand;
};

// Pack values are the codec numbers 0 to 3; 16-bit data has no Pack value.
constexpr Coding kCodings[] = {
    {0, 0x14},
    {1, kPlayCommand4BitAdpcm},
    {2, kPlayCommand26BitAdpcm},
    {3, kPlayCommand2BitAdpcm},
    {4, kPlayCommand16BitPcm},
};
// Keeps codec 4 out of reach as a Pack value: PlayCommandForPack(4) gives nullopt, though
// PlayCommandForCodec(4) finds its row.
constexpr std::uint16_t kLastPack = 3;

// Indexed by block type, so order matters: type 1 gives 5, type 9 gives 15. Type 0 gives 0, the
// same as an unknown type.
constexpr std::size_t kFixedPartSizes[kVocBlockTypeCount] = {0, 5, 3, 6, 5, 3, 5, 3, 7, 15};

}  // namespace

VocHeaderBytes PackVocHeader(const VocHeader& header) {
  VocHeaderBytes bytes{};
  std::copy(header.Identifier.begin(), header.Identifier.end(), bytes.begin());
  PutLe16(bytes, 20, header.HeaderSize);
  PutLe16(bytes, 22, header.FormatVersion);
  PutLe16(bytes, 24, header.VersionCheck);
  return bytes;
}

std::size_t VocFixedPartSize(std::uint8_t blockType) {
  return blockType < kVocBlockTypeCount ? kFixedPartSizes[blockType] : 0;
}

std::uint32_t Read24(std::span<const std::uint8_t, 3> bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16);
}

// Bits above the low 24 are dropped: 0x01020304 is stored as 04 03 02, which Read24 returns as
// 0x020304.
void Put24(std::uint32_t value, std::span<std::uint8_t, 3> destination) {
  destination[0] = static_cast<std::uint8_t>(value & 0xFF);
  destination[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  destination[2] = static_cast<std::uint8_t>((value >> 16) & 0xFF);
}

std::optional<std::uint8_t> PlayCommandForPack(std::uint8_t pack) {
  if (pack > kLastPack) {
    return std::nullopt;
  }
  return PlayCommandForCodec(pack);
}

std::optional<std::uint8_t> PlayCommandForCodec(std::uint16_t codec) {
  const auto coding = std::find_if(std::begin(kCodings), std::end(kCodings),
                                   [codec](const Coding& c) { return c.Codec == codec; });
  if (coding == std::end(kCodings)) {
    return std::nullopt;
  }
  return coding->PlayCommand;
}

std::optional<std::uint16_t> CodecForPlayCommand(std::uint8_t playCommand) {
  const auto coding =
      std::find_if(std::begin(kCodings), std::end(kCodings),
                   [playCommand](const Coding& c) { return c.PlayCommand == playCommand; });
  if (coding == std::end(kCodings)) {
    return std::nullopt;
  }
  return coding->Codec;
}
