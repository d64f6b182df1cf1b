// kestrin end to end: the real program in a pseudo-terminal, with small VOC files built byte by
// byte and real ones written by sox and ffmpeg; checked are the exact console transcript, the
// exit code and the exact bytes of the QOB file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "converter_session.h"
#include "peer_tools.h"
#include "sound_files.h"

namespace {

// Built once for the whole program. The fixtures take their texts from it through KestrinTest, and
// the 2 GB test also reads its prompts directly. Namespace-scope objects in one source file are
// initialised from top to bottom, so the strings below must stay above the case tables that are
// built from them.
const ConverterTexts kKestrin = TextsOf(PROGRAM_PATH, testsupport::kKestrinTexts);

// Base of every fixture here. It only hands the Kestrin texts to ConverterTest, so the derived
// parameterised fixtures need no constructor of their own.
class KestrinTest : public ConverterTest {
 protected:
  KestrinTest() : ConverterTest(kKestrin) {}
};

// What the program shows for each block and at the end.

std::string Dots(std::size_t count) {
  // One dot stands for one copied chunk of at most 65535 bytes. An empty block still shows one, so
  // the callers default to 1 and not 0.
  return std::string(count, '.');
}

// blockLength is the block's length field, which counts the two field bytes in front of the
// samples: 10000 sample bytes are reported as 10002. The dots follow the opening text on the same
// line.
std::string SoundReport(std::uint32_t blockLength, std::size_t dots = 1) {
  return "Converting Block Type 1." + Dots(dots) +
         "\r\nBlock Type 1: " + std::to_string(blockLength) + " bytes converted.\r\n";
}

// A continuation block has no fields of its own, so its length is exactly the number of data
// bytes. Unlike type 1, its opening text ends the line before the dots start.
std::string ContinuationReport(std::uint32_t blockLength, std::size_t dots = 1) {
  return "Converting Block 2, Voice Continuation.\r\n" + Dots(dots) +
         "\r\nBlock Type 2: " + std::to_string(blockLength) + " bytes converted.\r\n";
}

enum class Dac { kEightBit, kSixteenBit };

// The number reported is the data without the 12 field bytes, and it counts bytes: 40 bytes of
// 16-bit data are reported as 40, not 20. This differs from type 1, whose report includes its
// fields.
std::string NewSoundReport(std::uint32_t sampleCount, Dac dac = Dac::kEightBit,
                           std::size_t dots = 1) {
  // The message carries its own line end, so with it the dots start on a new line, and without it
  // they follow "Converting Block 9." directly.
  const std::string found = dac == Dac::kSixteenBit ? "HA! Sixteen Bit DAC found!\r\n" : "";
  return "Converting Block 9." + found + Dots(dots) +
         "\r\nBlock Type 9: " + std::to_string(sampleCount) + " bytes converted.\r\n";
}

// A type 8 block shows this line only: it has no dots and no closing count, because it carries
// settings and no samples.
const std::string kExtendedLine = "An extended block was found (8), reading data...\r\n";
using testsupport::kTerminatorLine;
using testsupport::Summary;

// What follows "Mode: ", and the name line.
const std::string kMono = "Mono\r\n";
// For stereo the summary shows the rate per channel while the header holds the rate for both:
// 20000 on the screen goes with 40000 in the header.
const std::string kStereo = "Stereo\r\n";
// Expected when the last type 9 block has a channel count other than 1 or 2. The header then holds
// the count minus one in a byte, so 3 gives 2 and 0 wraps to 255, and the rate is not multiplied.
const std::string kNoMode;
// The four names belong to Pack 0 to 3 and go with the first header argument: 0x14 for 8 bit, 0x74
// for 4 bit, 0x76 for 2.6 bit and 0x16 for 2 bit.
const std::string k8Bit = "8 Bit (unpacked)\r\n";
const std::string k4Bit = "4 Bit (packed)\r\n";
const std::string k26Bit = "2.6 Bit (packed)\r\n";
const std::string k2Bit = "2 Bit (packed)\r\n";
// Expected for codecs 4 and 0x0200, and when no block has set a coding. Codec 4 still puts 0xB6 in
// the header, while the other two cases leave 0 there.
const std::string kNoName;

// Takes 64 bits because a stereo type 9 rate is doubled before it is checked: 0xFFFFFFFF becomes
// 8589934590, which must appear in full and not wrapped to 32 bits.
std::string RateRefusal(std::uint64_t rate) {
  return "Rate of " + std::to_string(rate) +
         " Hz is too high for a QOB file (65535 Hz at most).\r\n";
}

// Used for types 1 and 9, whose fields take 2 and 12 bytes. A type 2 block has no fields, so a
// length of 0 is valid there.
std::string ShortBlockRefusal(int blockType) {
  return "Block Type " + std::to_string(blockType) + " is shorter than its own fields.\r\n";
}

// The header as it stands until the terminator block: every setting 0, no data.
const std::string kPlaceholder = QobHeaderBytes(0, 0, 0, 1, 0);

// A type 9 block whose BlockLength is too short for its own 12 field bytes.
std::string ShortNewSoundData(std::uint16_t codec) {
  // All the field bytes are present and only the length, 11, is one too small, so the refusal
  // comes from the length and not from a read past the end. The codec is a parameter because codec
  // 4 prints its message before the length is checked.
  return VocBlockWithLength(9, 11, VocNewSoundFields(8000, 8, 1, codec));
}

// Time constant 131 and Pack 0, behind a BlockLength too short for them.
const std::string kShortSoundFields("\x83\x00", 2);

// The explicit size is needed because the text begins with a zero byte, at which a plain literal
// would end. The last two use hex escapes since 8 and 9 are not octal digits. With this in front,
// a skip that stopped at a zero byte would read the rest of the text as blocks.
const std::string kDigitBytes("\0\1\2\3\4\5\6\7\x08\x09", 10);

// One row for KestrinVocTest, filled in field order. Both the accepted and the refused tables use
// it.
struct VocCase {
  const char* Name;
  // Joined from block builders. Where a literal holds a zero byte it is given with its size,
  // otherwise the block would be cut short and the following bytes read as something else.
  std::string Blocks;  // everything after the 26-byte VOC header
  // One report per block in source order, then the terminator line. The summary after it reflects
  // the settings left by the last block that changed them.
  std::string Report;  // the console after the dialogue
  // One header followed by the data of the type 1, 2 and 9 blocks joined in source order; the
  // other types add nothing. Data of 5, 6 and 7 bytes gives a length of 18.
  std::string Qob;
  // Rows that end normally leave this out. Refused rows set 1.
  int ExitCode = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of VocCase.
// Without it a failure would print the raw bytes of the row.
void PrintTo(const VocCase& c, std::ostream* os) {
  *os << c.Name;
}

// Instantiated twice below, as Blocks and as Refused, so one test body covers successful and
// refused conversions.
class KestrinVocTest : public KestrinTest, public testing::WithParamInterface<VocCase> {};

// The three checks are EXPECT and not ASSERT, so one failing row shows the wrong exit code,
// transcript and file together.
TEST_P(KestrinVocTest, ReportsEveryBlockAndWritesTheQobFile) {
  Put("in.voc", VocFileHeader() + GetParam().Blocks);
  const Outcome outcome = Convert("in.voc", "out.qob");
  EXPECT_EQ(outcome.ExitCode, GetParam().ExitCode);
  EXPECT_EQ(outcome.Screen, Dialogue("in.voc", "out.qob") + GetParam().Report);
  EXPECT_EQ(Get("out.qob"), GetParam().Qob);
}

// A type 1 rate is 1000000 / (256 - constant), rounded: 166 gives 1000000 / 90 = 11111, and 128
// gives 7812.5, so 7813. A type 8 rate is 256000000 / (65536 - constant): 0xE700 is 59136, so
// 256000000 / 6400 = 40000 for both channels. A type 8 block applies its settings at once and only
// makes the next type 1 block leave them alone. So in the pending case the type 9 block in between
// overwrites them, and 11025 Hz mono is what remains.
const VocCase kBlockCases[] = {
    {"SoundData", VocSoundData(166, 0, Ramp(10000)) + kVocTerminator,
     SoundReport(10002) + kTerminatorLine + Summary(kMono, k8Bit, 11111),
     QobHeaderBytes(0x14, 0, 11111, 1, 10000) + Ramp(10000)},
    {"TimeConstant0Pack1", VocSoundData(0, 1, Ramp(7)) + kVocTerminator,
     SoundReport(9) + kTerminatorLine + Summary(kMono, k4Bit, 3906),
     QobHeaderBytes(0x74, 0, 3906, 1, 7) + Ramp(7)},
    {"TimeConstant128RoundsHalfUpPack2", VocSoundData(128, 2, Ramp(7)) + kVocTerminator,
     SoundReport(9) + kTerminatorLine + Summary(kMono, k26Bit, 7813),
     QobHeaderBytes(0x76, 0, 7813, 1, 7) + Ramp(7)},
    {"TimeConstant131Pack3", VocSoundData(131, 3, Ramp(7)) + kVocTerminator,
     SoundReport(9) + kTerminatorLine + Summary(kMono, k2Bit, 8000),
     QobHeaderBytes(0x16, 0, 8000, 1, 7) + Ramp(7)},
    {"ExtendedSetsTheNextSoundBlock",
     VocExtended(0xE700, 0, 1) + VocSoundData(100, 2, Ramp(50)) + kVocTerminator,
     kExtendedLine + SoundReport(52) + kTerminatorLine + Summary(kStereo, k8Bit, 20000),
     QobHeaderBytes(0x14, 1, 40000, 1, 50) + Ramp(50)},
    {"ExtendedSetsOnlyOneSoundBlock",
     VocExtended(0xE700, 1, 1) + VocSoundData(166, 0, Ramp(20)) + VocSoundData(131, 3, Ramp(30)) +
         kVocTerminator,
     kExtendedLine + SoundReport(22) + SoundReport(32) + kTerminatorLine +
         Summary(kMono, k2Bit, 8000),
     QobHeaderBytes(0x16, 0, 8000, 1, 50) + Ramp(20) + Ramp(30)},
    {"ExtendedDropsTheRemainderAndAnyModeButZeroIsStereo",
     VocExtended(0, 0, 0xFF) + VocSoundData(200, 1, Ramp(5)) + kVocTerminator,
     kExtendedLine + SoundReport(7) + kTerminatorLine + Summary(kStereo, k8Bit, 1953),
     QobHeaderBytes(0x14, 1, 3906, 1, 5) + Ramp(5)},
    {"ExtendedMono", VocExtended(0x8300, 2, 0) + VocSoundData(0, 0, Ramp(5)) + kVocTerminator,
     kExtendedLine + SoundReport(7) + kTerminatorLine + Summary(kMono, k26Bit, 8000),
     QobHeaderBytes(0x76, 0, 8000, 1, 5) + Ramp(5)},
    {"ExtendedStaysPendingThroughTypes2And9",
     VocExtended(0xE700, 1, 1) + VocBlock(2, Ramp(5)) + VocNewSoundData(11025, 1, 0, Ramp(6)) +
         VocSoundData(131, 3, Ramp(7)) + kVocTerminator,
     kExtendedLine + ContinuationReport(5) + NewSoundReport(6) + SoundReport(9) + kTerminatorLine +
         Summary(kMono, k8Bit, 11025),
     QobHeaderBytes(0x14, 0, 11025, 1, 18) + Ramp(5) + Ramp(6) + Ramp(7)},
    {"NewSoundStereo", VocNewSoundData(22050, 2, 0, Ramp(40)) + kVocTerminator,
     NewSoundReport(40) + kTerminatorLine + Summary(kStereo, k8Bit, 22050),
     QobHeaderBytes(0x14, 1, 44100, 1, 40) + Ramp(40)},
    {"NewSoundCodec4", VocNewSoundData(11025, 1, 4, Ramp(40), 16) + kVocTerminator,
     NewSoundReport(40, Dac::kSixteenBit) + kTerminatorLine + Summary(kMono, kNoName, 11025),
     QobHeaderBytes(0xB6, 0, 11025, 1, 40) + Ramp(40)},
    {"NewSoundCodec0x0200", VocNewSoundData(8000, 1, 0x0200, Ramp(40)) + kVocTerminator,
     NewSoundReport(40) + kTerminatorLine + Summary(kMono, kNoName, 8000),
     QobHeaderBytes(0, 0, 8000, 1, 40) + Ramp(40)},
    {"NewSoundThreeChannels", VocNewSoundData(8000, 3, 1, Ramp(30)) + kVocTerminator,
     NewSoundReport(30) + kTerminatorLine + Summary(kNoMode, k4Bit, 8000),
     QobHeaderBytes(0x74, 2, 8000, 1, 30) + Ramp(30)},
    {"NewSoundNoChannelsAndNoName", VocNewSoundData(8000, 0, 0x0200, Ramp(30)) + kVocTerminator,
     NewSoundReport(30) + kTerminatorLine + Summary(kNoMode, kNoName, 8000),
     QobHeaderBytes(0, 255, 8000, 1, 30) + Ramp(30)},
    {"PackOutsideTheTableKeepsPlayCommand",
     VocNewSoundData(11025, 2, 1, Ramp(4)) + VocSoundData(131, 4, Ramp(6)) + kVocTerminator,
     NewSoundReport(4) + SoundReport(8) + kTerminatorLine + Summary(kMono, k4Bit, 8000),
     QobHeaderBytes(0x74, 0, 8000, 1, 10) + Ramp(4) + Ramp(6)},
    {"TextHoldingZeroBytesIsPassedOver",
     VocBlock(5, kDigitBytes + Ramp(70000)) + VocSoundData(131, 0, Ramp(3)) + kVocTerminator,
     "Skipping embedded ASCII text (Block Type 5)\r\n" + SoundReport(5) + kTerminatorLine +
         Summary(kMono, k8Bit, 8000),
     QobHeaderBytes(0x14, 0, 8000, 1, 3) + Ramp(3)},
    // The length fields of these blocks are wrong on purpose: only their standard size is read.
    {"FixedSizeBlocksIgnoreTheirLength",
     VocBlockWithLength(3, 99, std::string("\x10\x00\x83", 3)) +
         VocBlockWithLength(4, 0, std::string("\x01\x00", 2)) +
         VocBlockWithLength(6, 1000, "\xFF\xFF") + VocBlockWithLength(7, 5, "") +
         VocBlockWithLength(8, 77, std::string("\x00\xE7\x00\x01", 4)) +
         VocSoundData(131, 1, Ramp(4)) + kVocTerminator,
     "Skipping a Silence Block (Block Type 3)\r\n"
     "Skipping a Marker Block (Block Type 4)\r\n"
     "Skipping the repeat loop, loop will play ONCE\r\n"
     "End of Repeat Loop found...\r\n" +
         kExtendedLine + SoundReport(6) + kTerminatorLine + Summary(kStereo, k8Bit, 20000),
     QobHeaderBytes(0x14, 1, 40000, 1, 4) + Ramp(4)},
    {"TypeBytesFrom10OnAreSkippedOneByOne",
     "\x0A" + VocSoundData(131, 0, Ramp(4)) + "\xFF\x0B" + VocBlock(2, Ramp(3)) + "\x63" +
         kVocTerminator,
     SoundReport(6) + ContinuationReport(3) + kTerminatorLine + Summary(kMono, k8Bit, 8000),
     QobHeaderBytes(0x14, 0, 8000, 1, 7) + Ramp(4) + Ramp(3)},
    {"ContinuationAloneLeavesTheSettingsAtZero", VocBlock(2, Ramp(100)) + kVocTerminator,
     ContinuationReport(100) + kTerminatorLine + Summary(kMono, kNoName, 0),
     QobHeaderBytes(0, 0, 0, 1, 100) + Ramp(100)},
    {"TerminatorAlone", kVocTerminator, kTerminatorLine + Summary(kMono, kNoName, 0), kPlaceholder},
    {"EmptyBlocksShowOneDotEach",
     VocSoundData(131, 0, "") + VocBlock(2, "") + VocNewSoundData(8000, 1, 0, "") + kVocTerminator,
     SoundReport(2) + ContinuationReport(0) + NewSoundReport(0) + kTerminatorLine +
         Summary(kMono, k8Bit, 8000),
     QobHeaderBytes(0x14, 0, 8000, 1, 0)},
    {"OneFullChunkIsOneDot", VocBlock(2, Ramp(65535)) + kVocTerminator,
     ContinuationReport(65535, 1) + kTerminatorLine + Summary(kMono, kNoName, 0),
     QobHeaderBytes(0, 0, 0, 1, 65535) + Ramp(65535)},
    {"OneByteMoreIsTwoDots", VocBlock(2, Ramp(65536)) + kVocTerminator,
     ContinuationReport(65536, 2) + kTerminatorLine + Summary(kMono, kNoName, 0),
     QobHeaderBytes(0, 0, 0, 1, 65536) + Ramp(65536)},
    {"SoundDataOfTwoChunks", VocSoundData(131, 0, Ramp(65536)) + kVocTerminator,
     SoundReport(65538, 2) + kTerminatorLine + Summary(kMono, k8Bit, 8000),
     QobHeaderBytes(0x14, 0, 8000, 1, 65536) + Ramp(65536)},
    {"OnlyTheFinalRateMustFit",
     VocSoundData(250, 0, Ramp(3)) + VocNewSoundData(32767, 2, 0, Ramp(4)) + kVocTerminator,
     SoundReport(5) + NewSoundReport(4) + kTerminatorLine + Summary(kStereo, k8Bit, 32767),
     QobHeaderBytes(0x14, 1, 65534, 1, 7) + Ramp(3) + Ramp(4)},
    {"MonoRateAtTheLimit", VocNewSoundData(65535, 1, 0, Ramp(4)) + kVocTerminator,
     NewSoundReport(4) + kTerminatorLine + Summary(kMono, k8Bit, 65535),
     QobHeaderBytes(0x14, 0, 65535, 1, 4) + Ramp(4)},
};

// The prefix keeps these rows apart from the Refused ones, which share the fixture.
INSTANTIATE_TEST_SUITE_P(Blocks, KestrinVocTest, testing::ValuesIn(kBlockCases),
                         [](const testing::TestParamInfo<VocCase>& row) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs each name to be unique within the instantiation, so keep Name
                           // in that form when adding a row.
                           return std::string(row.param.Name);
                         });

// Files whose sound does not fit a QOB file: one line says why, the exit code is 1 and the
// target keeps the placeholder header and the samples copied before.
const VocCase kRefusedCases[] = {
    {"SoundDataRateAboveSixteenBits", VocSoundData(241, 0, Ramp(10)) + kVocTerminator,
     SoundReport(12) + kTerminatorLine + RateRefusal(66667), kPlaceholder + Ramp(10), 1},
    {"ExtendedRateAboveSixteenBits",
     VocExtended(0xFFFF, 0, 0) + VocSoundData(131, 0, Ramp(10)) + kVocTerminator,
     kExtendedLine + SoundReport(12) + kTerminatorLine + RateRefusal(256000000),
     kPlaceholder + Ramp(10), 1},
    {"NewSoundMonoRateAboveSixteenBits", VocNewSoundData(65536, 1, 0, Ramp(10)) + kVocTerminator,
     NewSoundReport(10) + kTerminatorLine + RateRefusal(65536), kPlaceholder + Ramp(10), 1},
    {"NewSoundStereoRateAbove32767", VocNewSoundData(32768, 2, 0, Ramp(10)) + kVocTerminator,
     NewSoundReport(10) + kTerminatorLine + RateRefusal(65536), kPlaceholder + Ramp(10), 1},
    {"NewSoundStereoRateIsNeverCut", VocNewSoundData(0xFFFFFFFF, 2, 0, Ramp(10)) + kVocTerminator,
     NewSoundReport(10) + kTerminatorLine + RateRefusal(8589934590ull), kPlaceholder + Ramp(10), 1},
    {"SoundDataShorterThanItsFields",
     VocSoundData(131, 0, Ramp(5)) + VocBlockWithLength(1, 1, kShortSoundFields) + kVocTerminator,
     SoundReport(7) + "Converting Block Type 1.\r\n" + ShortBlockRefusal(1), kPlaceholder + Ramp(5),
     1},
    {"SoundDataOfLengthZero", VocBlockWithLength(1, 0, kShortSoundFields) + kVocTerminator,
     "Converting Block Type 1.\r\n" + ShortBlockRefusal(1), kPlaceholder, 1},
    {"NewSoundShorterThanItsFields", ShortNewSoundData(0) + kVocTerminator,
     "Converting Block 9.\r\n" + ShortBlockRefusal(9), kPlaceholder, 1},
    {"SixteenBitNewSoundShorterThanItsFields", ShortNewSoundData(4) + kVocTerminator,
     "Converting Block 9.HA! Sixteen Bit DAC found!\r\n" + ShortBlockRefusal(9), kPlaceholder, 1},
};

// The rate is checked at the terminator, after the samples were copied, which is why these rows
// expect data behind the placeholder. Constant 241 gives 1000000 / 15 = 66667, and stereo 32768
// doubles to 65536, one above the limit. A block shorter than its fields is refused when it is
// reached, before any of its data is copied.
INSTANTIATE_TEST_SUITE_P(Refused, KestrinVocTest, testing::ValuesIn(kRefusedCases),
                         [](const testing::TestParamInfo<VocCase>& row) {
                           // Names need to be unique only within this table, since the Refused
                           // prefix is part of the full test name.
                           return std::string(row.param.Name);
                         });

// Sources that end before a terminator block: the read that comes up short ends the run with
// runtime error 100, and the target keeps what was written to it.
struct TruncatedCase {
  // Becomes the test name, so it follows the same naming rules as in VocCase.
  const char* Name;
  // The whole file, with its VOC header, unlike VocCase::Blocks, because one row cuts the header
  // itself to 25 of its 26 bytes.
  std::string Source;
  // Ends where the failing read happens, possibly in the middle of a line: "Converting Block 9."
  // is already on the screen when the rest of the block's fixed part cannot be read.
  std::string ReportBefore;  // the console between the dialogue and the runtime-error report
  // Still starts with the placeholder where the run got past the VOC header, because the real
  // header is only filled in at the terminator block.
  std::string Qob;
};

// Prints only the name, for the same reason as the overload for VocCase.
void PrintTo(const TruncatedCase& c, std::ostream* os) {
  *os << c.Name;
}

// Separate from KestrinVocTest because the end of the transcript holds an address that varies and
// cannot be compared as fixed text.
class KestrinTruncatedTest : public KestrinTest,
                             public testing::WithParamInterface<TruncatedCase> {};

// The known part of the transcript is compared exactly and only the runtime-error line by pattern.
TEST_P(KestrinTruncatedTest, EndsWithError100AndKeepsWhatWasCopied) {
  Put("in.voc", GetParam().Source);
  const Outcome outcome = Convert("in.voc", "out.qob");
  EXPECT_EQ(outcome.ExitCode, 100);
  const std::string before = Dialogue("in.voc", "out.qob") + GetParam().ReportBefore;
  // Must be an ASSERT: the substr below would throw if the screen held less text than the expected
  // start.
  ASSERT_THAT(outcome.Screen, testing::StartsWith(before));
  // regex_match has to cover the whole remainder, so text after the error line also fails. The two
  // address parts may be any four upper-case hex digits, and one or more carriage returns may
  // precede the line feed.
  EXPECT_TRUE(std::regex_match(outcome.Screen.substr(before.size()),
                               std::regex("Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r+\n")))
      << outcome.Screen.substr(before.size());
  EXPECT_EQ(Get("out.qob"), GetParam().Qob);
}

// In EndsInsideTheSamples the block claims 70000 bytes but holds 66000. The first chunk of 65535
// is copied and shows its dot; the second wants 4465 bytes, finds 465 and fails, so none of those
// 465 reach the target.
INSTANTIATE_TEST_SUITE_P(
    Sources, KestrinTruncatedTest,
    testing::Values(TruncatedCase{"ShorterThanTheVocHeader", VocFileHeader().substr(0, 25), "", ""},
                    TruncatedCase{"NoTerminator", VocFileHeader() + VocSoundData(131, 0, Ramp(10)),
                                  SoundReport(12), kPlaceholder + Ramp(10)},
                    TruncatedCase{"EndsInsideTheFixedPart",
                                  VocFileHeader() + VocSoundData(131, 0, Ramp(10)) +
                                      std::string("\x09\x10\x00", 3),
                                  SoundReport(12) + "Converting Block 9.", kPlaceholder + Ramp(10)},
                    TruncatedCase{"EndsInsideTheSamples",
                                  VocFileHeader() + VocBlockWithLength(2, 70000, Ramp(66000)),
                                  "Converting Block 2, Voice Continuation.\r\n.",
                                  kPlaceholder + Ramp(65535)},
                    TruncatedCase{"EndsInsideTheText",
                                  VocFileHeader() + VocBlockWithLength(5, 10, "abc"),
                                  "Skipping embedded ASCII text (Block Type 5)\r\n", kPlaceholder}),
    [](const testing::TestParamInfo<TruncatedCase>& row) { return std::string(row.param.Name); });

// 128 continuation blocks of the largest length and one of 127 bytes bring the sample total to
// exactly 2,147,483,647; one byte more does not fit DataLength. The source is sparse and the
// target is the null device, so nothing of the 2 GB lands on a disk.
TEST_F(KestrinTest, SampleTotalBeyondDataLengthIsRefusedBeforeTheBlockIsCopied) {
  // The block length field has 24 bits, so this is the largest value it can hold.
  constexpr std::uint32_t kLargest = 0xFFFFFF;
  constexpr int kLargestBlocks = 128;
  // 128 * 16777215 = 2147483520, which leaves 127 up to the limit. The product is computed
  // unsigned and fits in 32 bits.
  constexpr std::uint32_t kRest = 2147483647u - kLargestBlocks * kLargest;
  static_assert(kRest == 127);
  {
    // The inner scope closes the stream, so everything is flushed before the program opens the
    // file.
    std::ofstream source(Path("in.voc"), std::ios::binary);
    source << VocFileHeader();
    for (int i = 0; i < kLargestBlocks; ++i) {
      source << VocBlockWithLength(2, kLargest, "");
      // Moves past the data without writing it. The next write extends the file, and the gap reads
      // back as zeros, so each block has its full length for the program.
      source.seekp(kLargest, std::ios::cur);
    }
    // The 127-byte block brings the total exactly to the limit and must still be copied. The
    // one-byte block after it is the one to be refused.
    source << VocBlock(2, Ramp(kRest)) << VocBlock(2, "x") << kVocTerminator;
  }
  // The session is driven step by step here, since this run has to answer an extra question and
  // needs a longer wait for its exit. Each prompt is awaited before typing, so that input is not
  // sent early.
  TerminalSession session(Options());
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.Type("in.voc\r");
  ASSERT_TRUE(session.WaitFor(kKestrin.TargetPrompt));
  session.Type("/dev/null\r");
  // With /dev/null as the target the program asks this before converting. It takes a single key
  // without Enter and shows it in upper case, so the expected transcript has "Y" although "y" is
  // typed.
  ASSERT_TRUE(session.WaitFor(kQuestion));
  session.Type("y");
  // The program still has to read about 2 GB from the sparse file, hence the generous limit.
  EXPECT_EQ(session.WaitExit(std::chrono::minutes(5)), 1);

  std::string expected = Dialogue("in.voc", "/dev/null") + kQuestion + "Y\r\n";
  for (int i = 0; i < kLargestBlocks; ++i) {
    // 16777215 = 256 * 65535 + 255, so the last, partial chunk adds one more dot.
    expected += ContinuationReport(kLargest, 257);  // 256 full chunks and one of 255 bytes
  }
  // The refused block shows its opening line but no dot and no count: the total is checked before
  // any of its data is copied.
  expected += ContinuationReport(kRest) + "Converting Block 2, Voice Continuation.\r\n" +
              "Sound data too long for a QOB file (2147483647 bytes at most).\r\n";
  const std::string& output = session.Output();
  // The comparison starts behind the first kClear. The ASSERT after it guards the substr position,
  // since npos plus the size would be meaningless.
  const std::size_t clear = output.find(kClear);
  ASSERT_NE(clear, std::string::npos);
  // Compared inside EXPECT_TRUE so that a mismatch does not dump a transcript of 128 long block
  // reports.
  EXPECT_TRUE(output.substr(clear + kClear.size()) == expected) << "the transcript differs";
  ExpectTerminalRestored(session);
}

// VOC files written by other tools, from raw samples made here: the QOB data must be exactly those
// samples, and the header must carry the tool's mode, coding and rate.
struct ToolCase {
  // Becomes the test name; only letters and digits are used.
  const char* Name;
  // Must begin with the tool's name followed by a space, because the test cuts the name out at the
  // first space to see whether the tool is installed.
  std::string Command;  // turns raw.bin into in.voc
  // Counts bytes, not sample frames. 5000 is divisible by 4, the frame size of 16-bit stereo, so
  // every row holds whole frames and the tool has no partial frame to deal with.
  std::size_t SampleBytes;
  std::string Header;
  std::string Summary;
};

void PrintTo(const ToolCase& c, std::ostream* os) {
  *os << c.Name;
}

// Has its own fixture because the number and size of the blocks are up to the tool, so only parts
// of the transcript can be predicted.
class KestrinToolTest : public KestrinTest, public testing::WithParamInterface<ToolCase> {};

TEST_P(KestrinToolTest, CopiesTheSamplesOfTheToolsVocFile) {
  // A missing tool skips the row instead of failing it.
  const std::string tool = GetParam().Command.substr(0, GetParam().Command.find(' '));
  if (!HasTool(tool)) {
    GTEST_SKIP() << tool << " is not installed";
  }
  const std::string samples = Ramp(GetParam().SampleBytes);
  Put("raw.bin", samples);
  // Changing into the test directory lets the commands use the plain names raw.bin and in.voc. The
  // && keeps the tool from running elsewhere if the cd fails.
  const std::string command = "cd '" + dir_.Path().string() + "' && " + GetParam().Command;
  // Must be an ASSERT: without in.voc the conversion below would have nothing to read.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const Outcome outcome = Convert("in.voc", "out.qob");
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_THAT(outcome.Screen, testing::StartsWith(Dialogue("in.voc", "out.qob")));
  // Only the start and the end are checked. The block reports in between depend on how the tool
  // divided the samples.
  EXPECT_THAT(outcome.Screen, testing::EndsWith(kTerminatorLine + GetParam().Summary));
  const std::string qob = Get("out.qob");
  // The header is the first 47 bytes and the samples follow directly. Its length field must equal
  // SampleBytes however many blocks the tool wrote.
  EXPECT_EQ(qob.substr(0, 47), GetParam().Header);
  // Also an EXPECT_TRUE, to keep 5000 binary bytes out of the failure message.
  EXPECT_TRUE(qob.substr(47) == samples) << "the data bytes differ from the samples";
}

// Describes the headerless input that follows: unsigned 8-bit samples. The trailing space
// separates it from each row's own options.
const char kSoxRaw[] = "sox -t raw -e unsigned -b 8 ";
// -nostdin keeps ffmpeg from reading the terminal the tests run in, -v error silences its normal
// output, and -y overwrites without asking.
const char kFfmpegRaw[] = "ffmpeg -nostdin -v error -y ";

// For stereo rows the header holds twice the rate given to the tool and the summary shows it
// unchanged: 8000 becomes 16000. The two 16-bit rows both end with 22050 in the header, one from
// mono at 22050 and one from stereo at 11025, and differ there only in the mode byte.
INSTANTIATE_TEST_SUITE_P(
    Tools, KestrinToolTest,
    testing::Values(
        // One type 1 block with time constant 131.
        ToolCase{"SoxMono8Bit", std::string(kSoxRaw) + "-r 8000 -c 1 raw.bin in.voc", 5000,
                 QobHeaderBytes(0x14, 0, 8000, 1, 5000), Summary(kMono, k8Bit, 8000)},
        // A type 8 block for both channels, then the type 1 block.
        ToolCase{"SoxStereo8Bit", std::string(kSoxRaw) + "-r 8000 -c 2 raw.bin in.voc", 5000,
                 QobHeaderBytes(0x14, 1, 16000, 1, 5000), Summary(kStereo, k8Bit, 8000)},
        // A type 1 block followed by continuation blocks.
        ToolCase{"FfmpegMono8Bit",
                 std::string(kFfmpegRaw) + "-f u8 -ar 8000 -ac 1 -i raw.bin -c:a pcm_u8 in.voc",
                 5000, QobHeaderBytes(0x14, 0, 8000, 1, 5000), Summary(kMono, k8Bit, 8000)},
        ToolCase{"FfmpegStereo8Bit",
                 std::string(kFfmpegRaw) + "-f u8 -ar 8000 -ac 2 -i raw.bin -c:a pcm_u8 in.voc",
                 5000, QobHeaderBytes(0x14, 1, 16000, 1, 5000), Summary(kStereo, k8Bit, 8000)},
        // Type 9 blocks of 16-bit data.
        ToolCase{
            "FfmpegMono16Bit",
            std::string(kFfmpegRaw) + "-f s16le -ar 22050 -ac 1 -i raw.bin -c:a pcm_s16le in.voc",
            5000, QobHeaderBytes(0xB6, 0, 22050, 1, 5000), Summary(kMono, kNoName, 22050)},
        ToolCase{
            "FfmpegStereo16Bit",
            std::string(kFfmpegRaw) + "-f s16le -ar 11025 -ac 2 -i raw.bin -c:a pcm_s16le in.voc",
            5000, QobHeaderBytes(0xB6, 1, 22050, 1, 5000), Summary(kStereo, kNoName, 11025)}),
    [](const testing::TestParamInfo<ToolCase>& row) { return std::string(row.param.Name); });

}  // namespace
