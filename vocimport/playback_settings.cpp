#include "playback_settings.h"

#include "checked_arithmetic.h"
#include "sample_coding.h"

std::uint64_t SoundDataRate(std::uint8_t timeConstant) {
  // Divided as reals and rounded once at the end, so 7,812.5 gives 7,813.
  const double divisor = 256.0 - timeConstant;
  return static_cast<std::uint64_t>(RoundNearest(DivideReal(1000000.0, divisor)));
}

std::uint64_t ExtendedRate(std::uint16_t timeConstant) {
  // The divisor lies between 1 and 65,536, and the remainder is dropped.
  const std::int32_t divisor = 65536 - static_cast<std::int32_t>(timeConstant);
  return static_cast<std::uint64_t>(DivideInteger(256000000, divisor));
}

void SetFromSoundData(PlaybackSettings& settings, std::uint8_t timeConstant, std::uint8_t pack) {
  if (const auto command = PlayCommandForPack(pack)) {
    settings.PlayCommand = *command;
  }
  settings.Rate = SoundDataRate(timeConstant);
  settings.Stereo = 0;
}

void SetFromExtended(PlaybackSettings& settings, std::uint16_t timeConstant, std::uint8_t pack,
                     std::uint8_t mode) {
  if (const auto command = PlayCommandForPack(pack)) {
    settings.PlayCommand = *command;
  }
  settings.Stereo = mode != 0 ? 1 : 0;
  settings.Rate = ExtendedRate(timeConstant);
}

void SetFromNewSoundData(PlaybackSettings& settings, std::uint32_t sampleRate,
                         std::uint8_t channelCount, std::uint16_t codec) {
  settings.Rate = sampleRate;
  settings.PlayCommand = PlayCommandForCodec(codec).value_or(0);
  settings.Stereo = static_cast<std::uint8_t>(channelCount - 1);
  if (settings.Stereo == 1) {
    settings.Rate *= 2;
  }
}
