// The playback settings a QOB header takes from the VOC blocks that carry them: the DSP output
// command for the data's coding, the channel mode and the combined rate.
#pragma once

#include <cstdint>

struct PlaybackSettings {
  std::uint8_t PlayCommand = 0;
  std::uint8_t Stereo = 0;  // channels minus one: 0 mono, 1 stereo
  // Combined rate in Hz, kept at full width: whether it fits the header's 16-bit Rate is decided
  // once, when the final header is written.
  std::uint64_t Rate = 0;
};

// 1,000,000 / (256 - timeConstant), rounded to the nearest whole number, a half going up.
std::uint64_t SoundDataRate(std::uint8_t timeConstant);

// 256,000,000 div (65,536 - timeConstant): the sample rate times the channel count.
std::uint64_t ExtendedRate(std::uint16_t timeConstant);

// Type 1 without a type 8 block before it: mono, the rate of the time constant, and the coding of
// Pack. A Pack outside the coding table leaves PlayCommand as it was.
void SetFromSoundData(PlaybackSettings& settings, std::uint8_t timeConstant, std::uint8_t pack);

// Type 8: the coding of Pack (kept for a Pack outside the table), stereo for any Mode but 0, and
// the rate of the 16-bit time constant, which already counts both channels.
void SetFromExtended(PlaybackSettings& settings, std::uint16_t timeConstant, std::uint8_t pack,
                     std::uint8_t mode);

// Type 9: the coding of Codec, 0 for a codec outside the table; Stereo is the channel count minus
// one in 8 bits, and the per-channel rate is doubled for stereo only.
void SetFromNewSoundData(PlaybackSettings& settings, std::uint32_t sampleRate,
                         std::uint8_t channelCount, std::uint16_t codec);
