// The blocks that follow the VocHeader in the files mobrane writes:
//
//   type 9, new sound data: the type byte, then this 15-byte fixed part, then the samples
//     offset  width  field
//          0      3  BlockLength    sample bytes of the block + 12
//          3      4  SampleRate     samples per second of one channel
//          7      1  BitsPerSample  bits per sample of the coding that Codec names
//          8      1  ChannelCount   1 mono, 2 stereo
//          9      2  Codec          sample coding
//         11      4  reserved       zero
//   type 2, sound continuation: the type byte, a 3-byte BlockLength, then that many samples, in
//           the coding and at the rate of the block before it
//   type 0, terminator: the byte 0
//
// A 24-bit BlockLength counts at most 16,777,215 bytes. The new-sound-data block spends 12 of
// them on its fields, so it holds at most 16,777,203 sample bytes; longer data goes on in
// continuation blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "voc_layout.h"

// SampleRate, BitsPerSample, ChannelCount, Codec and the reserved bytes.
inline constexpr std::uint32_t kSoundBlockFieldsLength = 12;
inline constexpr std::uint32_t kMaxSoundBlockData = kMaxVocBlockLength - kSoundBlockFieldsLength;
inline constexpr std::uint32_t kMaxContinuationData = kMaxVocBlockLength;

struct SoundBlock {
  std::uint32_t DataLength = 0;  // sample bytes in this block, at most kMaxSoundBlockData
  std::uint32_t SampleRate = 0;
  std::uint8_t BitsPerSample = 0;
  std::uint8_t ChannelCount = 0;
  std::uint16_t Codec = 0;
};

inline constexpr std::size_t kSoundBlockFixedPartSize = 15;
using SoundBlockFixedPart = std::array<std::uint8_t, kSoundBlockFixedPartSize>;

// The fixed part of a new-sound-data block, as written right after its type byte.
SoundBlockFixedPart PackSoundBlockFixedPart(const SoundBlock& block);

using ContinuationHeader = std::array<std::uint8_t, 4>;

// The type byte and BlockLength of a continuation block holding `dataLength` sample bytes.
ContinuationHeader PackContinuationHeader(std::uint32_t dataLength);
