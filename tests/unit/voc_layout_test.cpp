#include "voc_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <span>

#include "sample_coding.h"

namespace {

TEST(VocLayoutTest, HeaderIsTheTwentySixBytesTheConvertersWrite) {
  const VocHeaderBytes expected = {0x43, 0x72, 0x65, 0x61, 0x74, 0x69, 0x76, 0x65, 0x20,
                                   0x56, 0x6F, 0x69, 0x63, 0x65, 0x20, 0x46, 0x69, 0x6C,
                                   0x65, 0x1A, 0x1A, 0x00, 0x0A, 0x01, 0x29, 0x11};
  // A default-constructed VocHeader has to pack to the complete header, so changing a default
  // member value fails here.
  EXPECT_EQ(PackVocHeader(VocHeader{}), expected);
}

TEST(VocLayoutTest, Read24TakesLeastSignificantFirst) {
  EXPECT_EQ(Read24(std::array<std::uint8_t, 3>{0x0C, 0x00, 0x00}), 12u);
  EXPECT_EQ(Read24(std::array<std::uint8_t, 3>{0x0C, 0x0B, 0x0A}), 658188u);
  EXPECT_EQ(Read24(std::array<std::uint8_t, 3>{0xFF, 0xFF, 0xFF}), 16777215u);
}

// Values wrap at 2^24 without an error: 16777216 is stored as 0, so a caller has to keep lengths
// to 16777215 or less.
TEST(VocLayoutTest, Put24DropsTheTopByte) {
  std::array<std::uint8_t, 3> bytes{};
  Put24(65552, bytes);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 3>{0x10, 0x00, 0x01}));
  Put24(16777216, bytes);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 3>{0x00, 0x00, 0x00}));
  Put24(12, bytes);
  EXPECT_EQ(Read24(bytes), 12u);
}

// A length is written into its three bytes and no further: the bytes around them, the type byte
// of a block's start and what follows the length, keep what they hold, even for a value that
// has a top byte to drop (mobrane's continuation blocks for data above 16 MiB).
TEST(VocLayoutTest, Put24WritesWithinItsThreeBytes) {
  std::array<std::uint8_t, 5> bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  Put24(0x01020304, std::span(bytes).subspan<1, 3>());
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 5>{0xEE, 0x04, 0x03, 0x02, 0xEE}));
}

// The index is the block type. The type byte is not counted: type 9 gives 3 length bytes + 12
// field bytes = 15, and type 0 has not even a length. A new type needs an entry here, as the loop
// runs to kVocBlockTypeCount.
TEST(VocLayoutTest, FixedPartSizesIncludeTheLengthField) {
  const std::size_t expected[] = {0, 5, 3, 6, 5, 3, 5, 3, 7, 15};
  for (std::uint8_t type = 0; type < kVocBlockTypeCount; ++type) {
    EXPECT_EQ(VocFixedPartSize(type), expected[type]) << "type " << int{type};
  }
}

// Every field holds a value no other field does, so a field at a wrong offset shows.
TEST(VocLayoutTest, NewSoundDataFieldsStandAtTheirOffsets) {
  const VocFixedPart bytes = {0x0C, 0x0B, 0x0A, 0x44, 0xAC, 0x01, 0x02, 0x10,
                              0x02, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00};
  const VocNewSoundFields fields = UnpackNewSoundData(bytes);
  EXPECT_EQ(fields.BlockLength, 0x0A0B0Cu);
  EXPECT_EQ(fields.SampleRate, 0x0201AC44u);
  EXPECT_EQ(fields.BitsPerSample, 16);
  EXPECT_EQ(fields.ChannelCount, 2);
  EXPECT_EQ(fields.Codec, 0x0104);
  EXPECT_EQ(PackNewSoundData(fields), bytes);
  EXPECT_EQ(VocFixedPartSize(kVocNewSoundData), bytes.size());
}

TEST(VocLayoutTest, SoundDataAndExtendedFieldsStandAtTheirOffsets) {
  const VocSoundDataFields sound = UnpackSoundData({0x0C, 0x0B, 0x0A, 0xA6, 0x03});
  EXPECT_EQ(sound.BlockLength, 0x0A0B0Cu);
  EXPECT_EQ(sound.TimeConstant, 0xA6);
  EXPECT_EQ(sound.Pack, 3);
  const VocExtendedFields extended = UnpackExtended({0x04, 0x00, 0x00, 0x01, 0xE7, 0x02, 0x05});
  EXPECT_EQ(extended.BlockLength, 4u);
  // Two bytes here, 01 E7, where the sound data block has a one-byte time constant.
  EXPECT_EQ(extended.TimeConstant, 0xE701);
  EXPECT_EQ(extended.Pack, 2);
  EXPECT_EQ(extended.Mode, 5);
}

TEST(VocLayoutTest, BlockStartIsTheTypeByteAndTheLength) {
  EXPECT_EQ(PackBlockStart(kVocSoundContinuation, 0x0A0B0C),
            (VocBlockStart{0x02, 0x0C, 0x0B, 0x0A}));
}

TEST(SampleCodingTest, CodingTableGoesBothWays) {
  const std::uint8_t commands[] = {0x14, 0x74, 0x76, 0x16, 0xB6};
  for (std::uint16_t codec = 0; codec < 5; ++codec) {
    EXPECT_EQ(PlayCommandForCodec(codec), commands[codec]);
    EXPECT_EQ(CodingOfPlayCommand(commands[codec])->Codec, codec);
  }
  EXPECT_EQ(PlayCommandForPack(3), 0x16);
  EXPECT_EQ(PlayCommandForPack(4), std::nullopt);  // no Pack value for 16-bit data
  // The low byte is 0, so a lookup cut to eight bits would wrongly find codec 0.
  EXPECT_EQ(PlayCommandForCodec(0x0200), std::nullopt);
  EXPECT_EQ(CodingOfPlayCommand(0x75)->Codec, 1);  // the reference-byte commands
  EXPECT_EQ(CodingOfPlayCommand(0x77)->Codec, 2);
  EXPECT_EQ(CodingOfPlayCommand(0x17)->Codec, 3);
  EXPECT_EQ(CodingOfPlayCommand(0x00), std::nullopt);
  // Clearing the low bit would turn 0x15 into 0x14, so the reference-byte commands must be matched
  // individually.
  EXPECT_EQ(CodingOfPlayCommand(0x15), std::nullopt);
}

}  // namespace
