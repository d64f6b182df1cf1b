// The sample codings the converters know, one row each: how a VOC file names the coding (Pack in
// types 1 and 8, Codec in type 9), the Sound Blaster DSP output command a QOB file keeps for it
// in PlayCommand, its bits per sample and kestrin's name for it in the summary.
//
//   coding               Pack  Codec  PlayCommand  bits  reference-byte PlayCommand
//   8-bit unsigned PCM      0      0         0x14     8  -
//   4-bit ADPCM             1      1         0x74     4  0x75
//   2.6-bit ADPCM           2      2         0x76     3  0x77
//   2-bit ADPCM             3      3         0x16     2  0x17
//   16-bit signed PCM       -      4         0xB6    16  -
//
// A reference-byte command plays the same ADPCM coding with data that open with a reference
// byte. No conversion stores one, but a QOB file may carry it: kestrin's summary names it and
// mobrane writes the codec of its coding. 16-bit data has no Pack value and no summary name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr std::uint8_t kPlayCommand8BitPcm = 0x14;
inline constexpr std::uint8_t kPlayCommand16BitPcm = 0xB6;

struct SampleCoding {
  std::optional<std::uint8_t> Pack;
  std::uint16_t Codec;
  std::uint8_t PlayCommand;
  // What mobrane writes in a type 9 block's BitsPerSample; readers decode PCM data by it, so it
  // must match the codec. 2.6-bit ADPCM is stated as 3.
  std::uint8_t BitsPerSample;
  std::string_view Name;  // empty: the summary has no name line
  std::optional<std::uint8_t> ReferenceByteCommand;
  std::string_view ReferenceByteName;
};

// The PlayCommand of a Pack (types 1 and 8); nothing for a Pack outside the table.
std::optional<std::uint8_t> PlayCommandForPack(std::uint8_t pack);

// The PlayCommand of a Codec (type 9), compared as the whole 16-bit word; nothing outside the
// table.
std::optional<std::uint8_t> PlayCommandForCodec(std::uint16_t codec);

// The coding a QOB file's PlayCommand names, by its plain or its reference-byte command.
std::optional<SampleCoding> CodingOfPlayCommand(std::uint8_t playCommand);

// kestrin's summary name for a PlayCommand; none for 0, 0xB6 and commands outside the table.
std::optional<std::string_view> PlayCommandName(std::uint8_t playCommand);
