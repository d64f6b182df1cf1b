#include "sound_block.h"

#include <span>

#include "little_endian.h"

namespace {

constexpr std::size_t kBlockLengthAt = 0;
constexpr std::size_t kSampleRateAt = 3;
constexpr std::size_t kBitsPerSampleAt = 7;
constexpr std::size_t kChannelCountAt = 8;
constexpr std::size_t kCodecAt = 9;
constexpr std::size_t kReservedAt = 11;
static_assert(kReservedAt + 4 == kSoundBlockFixedPartSize);
static_assert(kSoundBlockFixedPartSize == 3 + kSoundBlockFieldsLength);
static_assert(kMaxSoundBlockData == 16777203);

}  // namespace

SoundBlockFixedPart PackSoundBlockFixedPart(const SoundBlock& block) {
  SoundBlockFixedPart bytes{};
  Put24(block.DataLength + kSoundBlockFieldsLength, std::span(bytes).subspan<kBlockLengthAt, 3>());
  PutLe32(bytes, kSampleRateAt, block.SampleRate);
  bytes[kBitsPerSampleAt] = block.BitsPerSample;
  bytes[kChannelCountAt] = block.ChannelCount;
  PutLe16(bytes, kCodecAt, block.Codec);
  return bytes;  // the reserved bytes stay 0
}

ContinuationHeader PackContinuationHeader(std::uint32_t dataLength) {
  ContinuationHeader bytes{kVocSoundContinuation};
  Put24(dataLength, std::span(bytes).subspan<1, 3>());
  return bytes;
}
