#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion_summary.h"
#include "fake_console.h"
#include "playback_settings.h"
#include "program_texts.h"
#include "qob_header.h"
#include "services.h"
#include "temp_directory.h"
#include "voc_blocks.h"
#include "voc_conversion.h"

namespace {

// The rate is a real quotient rounded once; over the whole range of the byte that equals the
// integer form (2,000,000 + d) div (2 d), with d = 256 - time constant.
TEST(SoundDataRateTest, RoundsTheRealQuotientForEveryTimeConstant) {
  for (int timeConstant = 0; timeConstant < 256; ++timeConstant) {
    const std::uint64_t d = 256u - static_cast<std::uint64_t>(timeConstant);
    EXPECT_EQ(SoundDataRate(static_cast<std::uint8_t>(timeConstant)), (2000000 + d) / (2 * d))
        << "time constant " << timeConstant;
  }
}

// Types 1 and 8 take PlayCommand from Pack, which has no value for 16-bit data: a Pack outside
// the table keeps the command that was there.
TEST(PlaybackSettingsTest, PackSetsPlayCommandOnlyInsideTheTable) {
  const struct {
    std::uint8_t Pack;
    std::uint8_t PlayCommand;
  } rows[] = {{0, 0x14}, {1, 0x74}, {2, 0x76}, {3, 0x16}, {4, 0x99}, {5, 0x99}, {255, 0x99}};
  for (const auto& row : rows) {
    SCOPED_TRACE(int{row.Pack});
    PlaybackSettings sound;
    sound.PlayCommand = 0x99;
    SetFromSoundData(sound, 131, row.Pack);
    EXPECT_EQ(sound.PlayCommand, row.PlayCommand);
    PlaybackSettings extended;
    extended.PlayCommand = 0x99;
    SetFromExtended(extended, 0x8300, row.Pack, 0);
    EXPECT_EQ(extended.PlayCommand, row.PlayCommand);
  }
}

// Type 9 compares the whole 16-bit Codec; anything outside the table gives 0.
TEST(PlaybackSettingsTest, CodecSetsPlayCommandByTheWholeWord) {
  const struct {
    std::uint16_t Codec;
    std::uint8_t PlayCommand;
  } rows[] = {{0, 0x14}, {1, 0x74},   {2, 0x76},   {3, 0x16},   {4, 0xB6},
              {5, 0},    {0x0100, 0}, {0x0104, 0}, {0x0200, 0}, {0xFFFF, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Codec);
    PlaybackSettings settings;
    settings.PlayCommand = 0x99;
    SetFromNewSoundData(settings, 8000, 1, row.Codec);
    EXPECT_EQ(settings.PlayCommand, row.PlayCommand);
  }
}

std::string SummaryFor(std::uint8_t playCommand) {
  FakeConsole console("");
  AttachConsole(console);
  QobHeader header;
  header.PlayCommand = playCommand;
  header.Rate = 8000;
  WriteSummary(header);
  return console.output;
}

// A conversion never stores the reference-byte commands, so only here are their names seen.
TEST(ConversionSummaryTest, NamesEveryCodingOfTheTable) {
  const struct {
    std::uint8_t PlayCommand;
    std::string NameLine;
  } rows[] = {
      {0x14, "8 Bit (unpacked)\r\n"},
      {0x74, "4 Bit (packed)\r\n"},
      {0x75, "4 Bit w/Reference Byte (packed)\r\n"},
      {0x76, "2.6 Bit (packed)\r\n"},
      {0x77, "2.6 Bit w/Reference Byte (packed)\r\n"},
      {0x16, "2 Bit (packed)\r\n"},
      {0x17, "2 Bit w/Reference Byte (packed)\r\n"},
      {0xB6, ""},
      {0x00, ""},
      {0x15, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(int{row.PlayCommand});
    EXPECT_EQ(SummaryFor(row.PlayCommand), testsupport::Summary("Mono\r\n", row.NameLine, 8000));
  }
}

struct ProgramEnded {
  int ExitCode;
};

// The console output of the block loop over `blocks` (type bytes included), with `sampleTotal`
// sample bytes counted already; the run's end is caught as an exception.
std::string BlockLoopOutput(std::string_view blocks, std::int64_t sampleTotal, int& exitCode) {
  TempDirectory folder;
  WriteFileBytes(folder / "blocks", std::string(blocks));
  FakeConsole console("");
  AttachConsole(console);
  VocConversion conversion;
  CheckedOpenExisting(conversion.Source, folder / "blocks", 1);
  conversion.SampleTotal = sampleTotal;
  SetProcessEnd([](int code) { throw ProgramEnded{code}; });
  try {
    ConvertBlocks(conversion);
    exitCode = -1;
  } catch (const ProgramEnded& ended) {
    exitCode = ended.ExitCode;
  }
  SetProcessEnd(nullptr);
  CloseBlockFile(conversion.Source);
  return console.output;
}

// A block whose samples would take the total past what DataLength holds is refused before any
// of them is copied; the refusal stands on a line of its own, after the block's open text.
TEST(SampleTotalTest, RefusalAfterTheOpenTextOfASoundBlockStandsOnItsOwnLine) {
  const std::string refusal = "Sound data too long for a QOB file (2147483647 bytes at most).\r\n";
  const struct {
    const char* Name;
    std::string Block;
    std::string Shown;
  } rows[] = {
      // Type 1, BlockLength 5: time constant, Pack and three samples.
      {"type 1", std::string("\x01\x05\x00\x00\x83\x00xyz", 9), "Converting Block Type 1.\r\n"},
      // Type 9, BlockLength 15: the 12 field bytes and three samples.
      {"type 9",
       std::string("\x09\x0F\x00\x00\x40\x1F\x00\x00\x08\x01\x00\x00\x00\x00\x00\x00xyz", 19),
       "Converting Block 9.\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    int exitCode = 0;
    const std::string shown = BlockLoopOutput(row.Block, kMaxQobDataLength - 2, exitCode);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(shown, row.Shown + refusal);
  }
}

}  // namespace
