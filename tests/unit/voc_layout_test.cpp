#include "voc_layout.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(VocLayoutTest, HeaderIsTheTwentySixBytesTheConvertersWrite) {
  const VocHeaderBytes expected = {0x43, 0x72, 0x65, 0x61, 0x74, 0x69, 0x76, 0x65, 0x20,
                                   0x56, 0x6F, 0x69, 0x63, 0x65, 0x20, 0x46, 0x69, 0x6C,
                                   0x65, 0x1A, 0x1A, 0x00, 0x0A, 0x01, 0x29, 0x11};
  EXPECT_EQ(PackVocHeader(VocHeader{}), expected);
}

TEST(VocLayoutTest, Read24TakesLeastSignificantFirst) {
  EXPECT_EQ(Read24(std::array<std::uint8_t, 3>{0x0C, 0x00, 0x00}), 12u);
  EXPECT_EQ(Read24(std::array<std::uint8_t, 3>{0x0C, 0x0B, 0x0A}), 658188u);
  EXPECT_EQ(Read24(std::array<std::uint8_t, 3>{0xFF, 0xFF, 0xFF}), 16777215u);
}

TEST(VocLayoutTest, Put24DropsTheTopByte) {
  std::array<std::uint8_t, 3> bytes{};
  Put24(65552, bytes);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 3>{0x10, 0x00, 0x01}));
  Put24(16777216, bytes);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 3>{0x00, 0x00, 0x00}));
  Put24(12, bytes);
  EXPECT_EQ(Read24(bytes), 12u);
}

TEST(VocLayoutTest, FixedPartSizesIncludeTheLengthField) {
  const std::size_t expected[] = {0, 5, 3, 6, 5, 3, 5, 3, 7, 15};
  for (std::uint8_t type = 0; type < kVocBlockTypeCount; ++type) {
    EXPECT_EQ(VocFixedPartSize(type), expected[type]) << "type " << int{type};
  }
}

TEST(VocLayoutTest, CodingTableGoesBothWays) {
  const std::uint8_t commands[] = {0x14, 0x74, 0x76, 0x16, 0xB6};
  for (std::uint16_t codec = 0; codec < 5; ++codec) {
    EXPECT_EQ(PlayCommandForCodec(codec), commands[codec]);
    EXPECT_EQ(CodecForPlayCommand(commands[codec]), codec);
  }
  EXPECT_EQ(PlayCommandForPack(3), 0x16);
  EXPECT_EQ(PlayCommandForPack(4), std::nullopt);  // no Pack value for 16-bit data
  EXPECT_EQ(PlayCommandForCodec(0x0200), std::nullopt);
  EXPECT_EQ(CodecForPlayCommand(0x75), std::nullopt);
  EXPECT_EQ(CodecForPlayCommand(0x00), std::nullopt);
}

}  // namespace
