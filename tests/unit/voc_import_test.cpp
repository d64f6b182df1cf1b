#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "conversion_summary.h"
#include "fake_console.h"
#include "playback_settings.h"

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
  const std::string rule = std::string(51, '*') + "\r\n";
  for (const auto& row : rows) {
    SCOPED_TRACE(int{row.PlayCommand});
    EXPECT_EQ(SummaryFor(row.PlayCommand), "File conversion done...\r\n" + rule + "Mode: Mono\r\n" +
                                               row.NameLine + "Frequency:  8000 Hz\r\n" + rule);
  }
}

}  // namespace
