#include "conversion_summary.h"

#include <algorithm>
#include <iterator>

#include "services.h"
#include "voc_layout.h"

namespace {

struct CodingName {
  std::uint8_t PlayCommand;
  std::string_view Name;
};

// The reference-byte commands (0x75, 0x77, 0x17) are never stored by a conversion; they are
// named all the same, for QOB files written otherwise.
constexpr CodingName kCodingNames[] = {
    {kPlayCommand8BitPcm, "8 Bit (unpacked)"},   {kPlayCommand4BitAdpcm, "4 Bit (packed)"},
    {0x75, "4 Bit w/Reference Byte (packed)"},   {kPlayCommand26BitAdpcm, "2.6 Bit (packed)"},
    {0x77, "2.6 Bit w/Reference Byte (packed)"}, {kPlayCommand2BitAdpcm, "2 Bit (packed)"},
    {0x17, "2 Bit w/Reference Byte (packed)"},
};

constexpr std::string_view kRule = "***************************************************";
static_assert(kRule.size() == 51);

// "Mode: " and the mode's name; for a channel count other than one or two the name is missing
// and the next output continues the line.
void WriteMode(std::uint8_t stereo) {
  CheckedWriteText("Mode: ");
  if (stereo == 0) {
    CheckedWriteLine("Mono");
  } else if (stereo == 1) {
    CheckedWriteLine("Stereo");
  }
}

}  // namespace

std::optional<std::string_view> PlayCommandName(std::uint8_t playCommand) {
  const auto entry =
      std::find_if(std::begin(kCodingNames), std::end(kCodingNames),
                   [playCommand](const CodingName& c) { return c.PlayCommand == playCommand; });
  if (entry == std::end(kCodingNames)) {
    return std::nullopt;
  }
  return entry->Name;
}

void WriteSummary(QobHeader header) {
  CheckedWriteLine("File conversion done...");
  CheckedWriteLine(kRule);
  WriteMode(header.Stereo);
  if (const auto name = PlayCommandName(header.PlayCommand)) {
    CheckedWriteLine(*name);
  }
  if (header.Stereo == 1) {
    header.Rate >>= 1;
  }
  CheckedWriteText("Frequency:  ");
  CheckedWriteInteger(header.Rate);
  CheckedWriteLine(" Hz");
  CheckedWriteLine(kRule);
}
