#include "sample_coding.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr SampleCoding kSampleCodings[] = {
    {0, 0, kPlayCommand8BitPcm, 8, "8 Bit (unpacked)", std::nullopt, ""},
    {1, 1, 0x74, 4, "4 Bit (packed)", 0x75, "4 Bit w/Reference Byte (packed)"},
    {2, 2, 0x76, 3, "2.6 Bit (packed)", 0x77, "2.6 Bit w/Reference Byte (packed)"},
    {3, 3, 0x16, 2, "2 Bit (packed)", 0x17, "2 Bit w/Reference Byte (packed)"},
    {std::nullopt, 4, kPlayCommand16BitPcm, 16, "", std::nullopt, ""},
};

template <typename Matches>
std::optional<SampleCoding> FindCoding(Matches matches) {
  const auto coding = std::find_if(std::begin(kSampleCodings), std::end(kSampleCodings), matches);
  if (coding == std::end(kSampleCodings)) {
    return std::nullopt;
  }
  return *coding;
}

}  // namespace

std::optional<std::uint8_t> PlayCommandForPack(std::uint8_t pack) {
  const auto coding = FindCoding([pack](const SampleCoding& c) { return c.Pack == pack; });
  return coding ? std::optional(coding->PlayCommand) : std::nullopt;
}

std::optional<std::uint8_t> PlayCommandForCodec(std::uint16_t codec) {
  const auto coding = FindCoding([codec](const SampleCoding& c) { return c.Codec == codec; });
  return coding ? std::optional(coding->PlayCommand) : std::nullopt;
}

std::optional<SampleCoding> CodingOfPlayCommand(std::uint8_t playCommand) {
  return FindCoding([playCommand](const SampleCoding& c) {
    return c.PlayCommand == playCommand || c.ReferenceByteCommand == playCommand;
  });
}

std::optional<std::string_view> PlayCommandName(std::uint8_t playCommand) {
  const auto coding = CodingOfPlayCommand(playCommand);
  if (!coding) {
    return std::nullopt;
  }
  const std::string_view name =
      coding->PlayCommand == playCommand ? coding->Name : coding->ReferenceByteName;
  return name.empty() ? std::nullopt : std::optional(name);
}
