#include "export_coding.h"

#include <iterator>

#include "voc_layout.h"

namespace {

// DSP commands for ADPCM data that opens with a reference byte, and the plain command of the
// same coding.
struct ReferenceByteCommand {
  std::uint8_t PlayCommand;
  std::uint8_t SameCoding;
};

constexpr ReferenceByteCommand kReferenceByteCommands[] = {
    {0x75, kPlayCommand4BitAdpcm},
    {0x77, kPlayCommand26BitAdpcm},
    {0x17, kPlayCommand2BitAdpcm},
};

// Indexed by codec: 8-bit PCM, 4-bit, 2.6-bit (stored as 3) and 2-bit ADPCM, 16-bit PCM.
constexpr std::uint8_t kBitsPerSample[] = {8, 4, 3, 2, 16};

std::uint8_t PlainCommandFor(std::uint8_t playCommand) {
  for (const ReferenceByteCommand& command : kReferenceByteCommands) {
    if (command.PlayCommand == playCommand) {
      return command.SameCoding;
    }
  }
  return playCommand;
}

}  // namespace

std::optional<std::uint16_t> CodecOf(std::uint8_t playCommand) {
  return CodecForPlayCommand(PlainCommandFor(playCommand));
}

std::uint8_t BitsPerSampleOf(std::uint16_t codec) {
  return codec < std::size(kBitsPerSample) ? kBitsPerSample[codec] : 0;
}
