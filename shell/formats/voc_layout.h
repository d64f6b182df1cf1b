// The Creative Voice File layout, as the converters read and write it.
//
// A VOC file is a 26-byte header followed by blocks back to back, the last a terminator:
//
//   header   offset  width  field
//                 0     20  Identifier     "Creative Voice File" and 0x1A
//                20      2  HeaderSize     26: offset of the first block
//                22      2  FormatVersion  0x010A (1.10)
//                24      2  VersionCheck   ~FormatVersion + 0x1234, modulo 65,536: 0x1129
//
//   block    offset  width  field
//                 0      1  BlockType      0 to 9
//                 1      3  BlockLength    bytes after this field (types 1 to 9 only)
//
//   type  block               fixed part   fields after BlockLength        then
//      0  terminator                   0   none; the block is the byte 0   nothing
//      1  sound data                   5   TimeConstant(1) Pack(1)         BlockLength - 2 samples
//      2  sound continuation           3   none                            BlockLength samples
//      3  silence                      6   SilenceLength(2) TimeConstant(1)
//      4  marker                       5   MarkerNumber(2)
//      5  ASCII text                   3   none                            BlockLength text bytes
//      6  repeat start                 5   RepeatCount(2)
//      7  repeat end                   3   none
//      8  extended                     7   TimeConstant(2) Pack(1) Mode(1)
//      9  new sound data              15   SampleRate(4) BitsPerSample(1)  BlockLength - 12 samples
//                                          ChannelCount(1) Codec(2) reserved(4)
// The fixed part is everything after the type byte up to the data, the length field included;
// it is read and written in one piece, and the field offsets below count from its start (the
// byte after the type byte). Pack and Codec name a sample coding (sample_coding.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t kVocHeaderSize = 26;
using VocHeaderBytes = std::array<std::uint8_t, kVocHeaderSize>;

struct VocHeader {
  std::array<std::uint8_t, 20> Identifier = {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V',
                                             'o', 'i', 'c', 'e', ' ', 'F', 'i', 'l', 'e', 0x1A};
  std::uint16_t HeaderSize = kVocHeaderSize;
  std::uint16_t FormatVersion = 0x010A;
  std::uint16_t VersionCheck = static_cast<std::uint16_t>(~0x010Au + 0x1234u);
};

VocHeaderBytes PackVocHeader(const VocHeader& header);

enum VocBlockType : std::uint8_t {
  kVocTerminator = 0,
  kVocSoundData = 1,
  kVocSoundContinuation = 2,
  kVocSilence = 3,
  kVocMarker = 4,
  kVocText = 5,
  kVocRepeatStart = 6,
  kVocRepeatEnd = 7,
  kVocExtended = 8,
  kVocNewSoundData = 9,
};

inline constexpr std::uint8_t kVocBlockTypeCount = 10;
inline constexpr std::size_t kVocLengthFieldSize = 3;

// The fixed part sizes of the table above, by block type.
inline constexpr std::array<std::size_t, kVocBlockTypeCount> kVocFixedPartSizes = {
    0, 5, 3, 6, 5, 3, 5, 3, 7, 15,
};

// Room for the longest fixed part, that of type 9.
inline constexpr std::size_t kVocLargestFixedPart = 15;
using VocFixedPart = std::array<std::uint8_t, kVocLargestFixedPart>;

// Size of the fixed part of a block of the given type (0 to 9), length field included.
constexpr std::size_t VocFixedPartSize(std::uint8_t blockType) {
  return blockType < kVocBlockTypeCount ? kVocFixedPartSizes[blockType] : 0;
}

// The largest value a 24-bit BlockLength can hold.
inline constexpr std::uint32_t kMaxVocBlockLength = 0xFFFFFF;

// b0 + 256 * b1 + 65,536 * b2 from the three bytes of a BlockLength, in the order stored.
std::uint32_t Read24(std::span<const std::uint8_t, 3> bytes);

// Stores the three low-order bytes of `value`, least significant first; the top byte is dropped.
void Put24(std::uint32_t value, std::span<std::uint8_t, 3> destination);

// The BlockLength at the start of a fixed part.
std::uint32_t BlockLengthOf(const VocFixedPart& fixedPart);

// The type byte and BlockLength of a block, as written in front of its fields or data.
using VocBlockStart = std::array<std::uint8_t, 1 + kVocLengthFieldSize>;
VocBlockStart PackBlockStart(std::uint8_t blockType, std::uint32_t blockLength);

// Type 1, sound data.
struct VocSoundDataFields {
  std::uint32_t BlockLength = 0;
  std::uint8_t TimeConstant = 0;
  std::uint8_t Pack = 0;
};
VocSoundDataFields UnpackSoundData(const VocFixedPart& fixedPart);

// Type 8, extended.
struct VocExtendedFields {
  std::uint32_t BlockLength = 0;
  std::uint16_t TimeConstant = 0;
  std::uint8_t Pack = 0;
  std::uint8_t Mode = 0;
};
VocExtendedFields UnpackExtended(const VocFixedPart& fixedPart);

// Type 9, new sound data. BlockLength counts the 12 field bytes as well as the samples, so one
// block holds at most 16,777,203 sample bytes; the reserved bytes are written as 0 and never read.
inline constexpr std::uint32_t kVocNewSoundFieldsLength =
    kVocFixedPartSizes[kVocNewSoundData] - kVocLengthFieldSize;
inline constexpr std::uint32_t kMaxNewSoundSamples = kMaxVocBlockLength - kVocNewSoundFieldsLength;

struct VocNewSoundFields {
  std::uint32_t BlockLength = 0;
  std::uint32_t SampleRate = 0;  // samples per second of one channel
  std::uint8_t BitsPerSample = 0;
  std::uint8_t ChannelCount = 0;  // 1 mono, 2 stereo
  std::uint16_t Codec = 0;
};
VocFixedPart PackNewSoundData(const VocNewSoundFields& fields);
VocNewSoundFields UnpackNewSoundData(const VocFixedPart& fixedPart);
