#include "voc_layout.h"

#include <algorithm>

#include "little_endian.h"

namespace {

// VocHeader.
constexpr std::size_t kIdentifierAt = 0;
constexpr std::size_t kHeaderSizeAt = 20;
constexpr std::size_t kFormatVersionAt = 22;
constexpr std::size_t kVersionCheckAt = 24;
static_assert(kVersionCheckAt + 2 == kVocHeaderSize);
static_assert(kHeaderSizeAt == std::tuple_size_v<decltype(VocHeader::Identifier)>);

// Within every fixed part of types 1 to 9.
constexpr std::size_t kBlockLengthAt = 0;

// Type 1.
constexpr std::size_t kSoundTimeConstantAt = 3;
constexpr std::size_t kSoundPackAt = 4;
static_assert(kSoundPackAt + 1 == kVocFixedPartSizes[kVocSoundData]);

// Type 8.
constexpr std::size_t kExtendedTimeConstantAt = 3;
constexpr std::size_t kExtendedPackAt = 5;
constexpr std::size_t kExtendedModeAt = 6;
static_assert(kExtendedModeAt + 1 == kVocFixedPartSizes[kVocExtended]);

// Type 9.
constexpr std::size_t kNewSampleRateAt = 3;
constexpr std::size_t kNewBitsPerSampleAt = 7;
constexpr std::size_t kNewChannelCountAt = 8;
constexpr std::size_t kNewCodecAt = 9;
constexpr std::size_t kNewReservedAt = 11;
static_assert(kNewReservedAt + 4 == kVocFixedPartSizes[kVocNewSoundData]);
static_assert(kMaxNewSoundSamples == 16777203);

static_assert(kVocLargestFixedPart ==
              *std::max_element(kVocFixedPartSizes.begin(), kVocFixedPartSizes.end()));

}  // namespace

VocHeaderBytes PackVocHeader(const VocHeader& header) {
  VocHeaderBytes bytes{};
  std::copy(header.Identifier.begin(), header.Identifier.end(), bytes.begin() + kIdentifierAt);
  PutLe16(bytes, kHeaderSizeAt, header.HeaderSize);
  PutLe16(bytes, kFormatVersionAt, header.FormatVersion);
  PutLe16(bytes, kVersionCheckAt, header.VersionCheck);
  return bytes;
}

std::uint32_t Read24(std::span<const std::uint8_t, 3> bytes) {
  return GetLe24(bytes, 0);
}

void Put24(std::uint32_t value, std::span<std::uint8_t, 3> destination) {
  PutLe24(destination, 0, value);
}

std::uint32_t BlockLengthOf(const VocFixedPart& fixedPart) {
  return Read24(std::span(fixedPart).subspan<kBlockLengthAt, kVocLengthFieldSize>());
}

VocBlockStart PackBlockStart(std::uint8_t blockType, std::uint32_t blockLength) {
  VocBlockStart bytes{blockType};
  Put24(blockLength, std::span(bytes).subspan<1, kVocLengthFieldSize>());
  return bytes;
}

VocSoundDataFields UnpackSoundData(const VocFixedPart& fixedPart) {
  VocSoundDataFields fields;
  fields.BlockLength = BlockLengthOf(fixedPart);
  fields.TimeConstant = fixedPart[kSoundTimeConstantAt];
  fields.Pack = fixedPart[kSoundPackAt];
  return fields;
}

VocExtendedFields UnpackExtended(const VocFixedPart& fixedPart) {
  VocExtendedFields fields;
  fields.BlockLength = BlockLengthOf(fixedPart);
  fields.TimeConstant = GetLe16(fixedPart, kExtendedTimeConstantAt);
  fields.Pack = fixedPart[kExtendedPackAt];
  fields.Mode = fixedPart[kExtendedModeAt];
  return fields;
}

VocFixedPart PackNewSoundData(const VocNewSoundFields& fields) {
  VocFixedPart bytes{};
  Put24(fields.BlockLength, std::span(bytes).subspan<kBlockLengthAt, kVocLengthFieldSize>());
  PutLe32(bytes, kNewSampleRateAt, fields.SampleRate);
  bytes[kNewBitsPerSampleAt] = fields.BitsPerSample;
  bytes[kNewChannelCountAt] = fields.ChannelCount;
  PutLe16(bytes, kNewCodecAt, fields.Codec);
  return bytes;  // the reserved bytes stay 0
}

VocNewSoundFields UnpackNewSoundData(const VocFixedPart& fixedPart) {
  VocNewSoundFields fields;
  fields.BlockLength = BlockLengthOf(fixedPart);
  fields.SampleRate = GetLe32(fixedPart, kNewSampleRateAt);
  fields.BitsPerSample = fixedPart[kNewBitsPerSampleAt];
  fields.ChannelCount = fixedPart[kNewChannelCountAt];
  fields.Codec = GetLe16(fixedPart, kNewCodecAt);
  return fields;
}
