// mobrane end to end: the real program in a pseudo-terminal, its exact screen output, its exit
// code and the exact bytes it leaves on disk; then round trips through tulsema and kestrin, with
// sox and ffmpeg as independent readers of the VOC files it writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "converter_session.h"
#include "peer_tools.h"
#include "sound_files.h"

namespace {

// These tests put a source file in the test directory, run a converter over it, and compare exit
// code, screen and target bytes with values built here. The helpers at the top assemble the
// expected VOC file from a sample string and a set of block fields, so a test states just what
// varies. Fixed cases come first, then tables for chunk counts, header fields, refusals and data
// longer than one block. The last part chains mobrane with its sibling converters and compares
// what outside readers decode; the tests that call those readers are skipped when the tools are
// absent. Files pass between steps through Put, Get and Path.
const ConverterTexts kMobrane = TextsOf(PROGRAM_PATH, testsupport::kMobraneTexts);

// The 26 bytes every VOC file written by mobrane opens with.
const std::string kVocFileHeader(
    "\x43\x72\x65\x61\x74\x69\x76\x65\x20\x56\x6F\x69\x63\x65\x20\x46\x69\x6C\x65\x1A"
    "\x1A\x00\x0A\x01\x29\x11",
    26);

// What a new-sound-data block says about its samples.
struct BlockFields {
  // The defaults describe the plainest source used here, play command 0x14 with Stereo 0 at 8000
  // Hz, so tests of lengths and errors can pass {} and leave the fields out.
  std::uint32_t SampleRate = 8000;
  std::uint8_t BitsPerSample = 8;
  std::uint8_t ChannelCount = 1;
  std::uint16_t Codec = 0;
};

// The type byte and the 15-byte fixed part of a new-sound-data block of `dataLength` samples.
std::string SoundBlockStart(std::uint32_t dataLength, const BlockFields& fields) {
  // The block's length counts the 12 fixed field bytes along with the samples but not its own type
  // byte and 3 length bytes. For 100 samples it is 112. The length has 24 bits, so dataLength may
  // be at most 16777215 - 12 = 16777203; longer data has to go on in continuation blocks.
  return VocBlockWithLength(9, dataLength + 12,
                            VocNewSoundFields(fields.SampleRate, fields.BitsPerSample,
                                              fields.ChannelCount, fields.Codec));
}

// A type 2 block has no fields of its own, so its length is the bare sample count and it can hold
// 16777215 bytes, 12 more than the block it continues.
std::string ContinuationStart(std::uint32_t dataLength) {
  return VocBlockWithLength(2, dataLength, "");
}

// The whole VOC file for samples that fit one block.
std::string OneBlockVoc(const std::string& samples, const BlockFields& fields) {
  // The closing zero byte is the terminator block, which has a type but no length. It is appended
  // as a char because a "\0" literal would add nothing.
  return kVocFileHeader + SoundBlockStart(static_cast<std::uint32_t>(samples.size()), fields) +
         samples + '\0';
}

std::string Dots(std::size_t count) {
  return std::string(count, '.');
}

// For files too large to print: sizes and the first differing offset.
testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) {
    return testing::AssertionSuccess();
  }
  // Comparing just the common length keeps std::mismatch inside both strings. When one string is a
  // prefix of the other, no byte differs there and the reported offset is the shorter size: 5
  // bytes against the same 5 and one more give offset 5.
  const auto common = std::min(actual.size(), expected.size());
  const auto differ = std::mismatch(
      actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(common), expected.begin());
  return testing::AssertionFailure()
         << "got " << actual.size() << " bytes, expected " << expected.size()
         << "; first difference at offset " << (differ.first - actual.begin());
}

// Binds the shared converter fixture to mobrane's program path and texts, and adds the case of a
// target that is already there. The derived fixtures below add parameters or peer tools to it.
class MobraneTest : public ConverterTest {
 protected:
  MobraneTest() : ConverterTest(kMobrane) {}

  Outcome ConvertToExistingTarget(const std::string& source, const std::string& target) {
    // The old content makes the overwrite question appear and doubles as a marker: a test that
    // reads "previous" back knows the target was not touched, even though the user had agreed to
    // overwrite it.
    Put(target, "previous");
    return Convert(source, target, "y");
  }

  // The dialogue up to the answer "Y" to the overwrite question.
  std::string ScreenWithAnswer(const std::string& source, const std::string& target) const {
    // The key sent is a lower-case "y", but the screen shows "Y" and a line break, so this text
    // differs from the input on purpose.
    return Dialogue(source, target) + kQuestion + "Y\r\n";
  }
};

// The screen is `before` and then the runtime-error report, with nothing between them.
void ExpectReportAfter(const std::string& screen, const std::string& before, const char* number) {
  // Joining `before` and the report's opening words in one prefix is what pins the number of dots:
  // one dot too many or a line break ahead of the report would fail here. The second check ties
  // the end of the screen to the error number.
  EXPECT_THAT(screen, testing::StartsWith(before + "Runtime error "));
  EXPECT_THAT(screen, EndsWithReport(number));
}

// The expected bytes are spelled out instead of built with SoundBlockStart, which gives a check
// that doesn't depend on that helper. The count is 26 header bytes, 16 for the block's start and 1
// terminator, 43 in all. The block length is 0 + 12 = 0x0C, and 11025 is 0x2B11, stored low byte
// first as 11 2B. Even with no samples one dot is printed.
TEST_F(MobraneTest, EmptySoundGivesThe43ByteFileAndOneDot) {
  Put("in.qob", QobHeaderBytes(0x14, 0, 11025, 1, 0));
  const Outcome outcome = Convert("in.qob", "out.voc");
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, Dialogue("in.qob", "out.voc") + ".");
  // The explicit lengths are needed because the pieces contain zero bytes, at which a plain C
  // string conversion would stop.
  const std::string expected = kVocFileHeader + std::string("\x09\x0C\x00\x00", 4) +
                               std::string("\x11\x2B\x00\x00\x08\x01\x00\x00", 8) +
                               std::string(4, '\0') + std::string(1, '\0');
  ASSERT_EQ(expected.size(), 43u);
  EXPECT_EQ(Get("out.voc"), expected);
}

// A chunk is at most 65535 bytes, so a length of n > 0 takes n / 65535 rounded up: 131070 is
// exactly two chunks, and 131071 needs a third for its single last byte. The rows sit on both
// sides of these edges.
struct ChunkCase {
  const char* Name;
  std::uint32_t DataLength;
  std::size_t Dots;
};

// GoogleTest finds this overload through the parameter's type, so it has to stay in the same
// namespace as the struct. With it a failure names the row instead of dumping the object's bytes.
void PrintTo(const ChunkCase& c, std::ostream* os) {
  *os << c.Name;
}

class MobraneChunkTest : public MobraneTest, public testing::WithParamInterface<ChunkCase> {};

TEST_P(MobraneChunkTest, CopiesTheSamplesWithOneDotPerChunk) {
  const std::string samples = Ramp(GetParam().DataLength);
  Put("in.qob", QobHeaderBytes(0x14, 0, 8000, 1, GetParam().DataLength) + samples);
  const Outcome outcome = Convert("in.qob", "out.voc");
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, Dialogue("in.qob", "out.voc") + Dots(GetParam().Dots));
  EXPECT_TRUE(SameBytes(Get("out.voc"), OneBlockVoc(samples, {})));
}

INSTANTIATE_TEST_SUITE_P(Lengths, MobraneChunkTest,
                         testing::Values(ChunkCase{"OneFullChunk", 65535, 1},
                                         ChunkCase{"FullChunkAndOneByte", 65536, 2},
                                         ChunkCase{"TwoFullChunks", 131070, 2},
                                         ChunkCase{"TwoFullChunksAndOneByte", 131071, 3}),
                         [](const testing::TestParamInfo<ChunkCase>& row) {
                           // The name becomes part of the test's full name, so within one suite it
                           // must be unique and made of letters and digits.
                           return std::string(row.param.Name);
                         });

// A header that mobrane must not look at beyond PlayCommand, Stereo, Rate and DataLength.
std::string ForeignHeader(std::uint32_t dataLength) {
  // Channels is 2 here while Stereo is 0, so the mono result expected for this header also shows
  // that Channels is ignored. The replacements keep the header at 47 bytes (15 + 32); a change in
  // size would shift the samples. The length 5 in the first one is needed to include the zero
  // byte.
  std::string header = QobHeaderBytes(0x14, 0, 8000, 2, dataLength);
  header.replace(0, 5, "XYZ\x07\x00", 5);  // Signature and Version
  header[10] = '\x09';                     // Spare
  header.replace(15, 32, 32, '\xEE');      // Reserved
  return header;
}

struct FieldCase {
  const char* Name;
  std::string Header;  // for 100 sample bytes
  BlockFields Expected;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.Name;
}

class MobraneFieldTest : public MobraneTest, public testing::WithParamInterface<FieldCase> {};

// The channel count comes from Stereo plus one, kept in a byte: 0 gives 1, 2 gives 3 and 255 wraps
// round to 0. The header's own Channels value has no influence. The rate is halved for Stereo 1
// alone, rounding down, so 44101 becomes 22050 and 65535 becomes 32767.
TEST_P(MobraneFieldTest, WritesTheBlockFieldsFromTheHeader) {
  const std::string samples = Ramp(100);
  Put("in.qob", GetParam().Header + samples);
  const Outcome outcome = Convert("in.qob", "out.voc");
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, Dialogue("in.qob", "out.voc") + ".");
  EXPECT_EQ(Get("out.voc"), OneBlockVoc(samples, GetParam().Expected));
}

// The play command selects bits and codec together: 0x14 gives 8 and 0, 0x74 and 0x75 give 4 and
// 1, 0x76 and 0x77 give 3 and 2, 0x16 and 0x17 give 2 and 3, 0xB6 gives 16 and 4. The
// reference-byte variants share the fields of their plain forms. A new command needs a row here.
INSTANTIATE_TEST_SUITE_P(
    Headers, MobraneFieldTest,
    testing::Values(
        FieldCase{"Mono", QobHeaderBytes(0x14, 0, 22050, 1, 100), {22050, 8, 1, 0}},
        FieldCase{"StereoHalvesTheRate", QobHeaderBytes(0x14, 1, 44101, 2, 100), {22050, 8, 2, 0}},
        FieldCase{"HighestStereoRate", QobHeaderBytes(0x14, 1, 65535, 2, 100), {32767, 8, 2, 0}},
        FieldCase{
            "StereoTwoKeepsTheRate", QobHeaderBytes(0x14, 2, 30000, 3, 100), {30000, 8, 3, 0}},
        FieldCase{
            "Stereo255GivesNoChannels", QobHeaderBytes(0x14, 255, 8000, 0, 100), {8000, 8, 0, 0}},
        FieldCase{"ChannelsTwoButStereoZeroIsMono",
                  QobHeaderBytes(0x14, 0, 11025, 2, 100),
                  {11025, 8, 1, 0}},
        FieldCase{"ChannelsOneButStereoOneIsStereo",
                  QobHeaderBytes(0x14, 1, 16000, 1, 100),
                  {8000, 8, 2, 0}},
        FieldCase{"ForeignSignatureVersionAndReserved", ForeignHeader(100), {8000, 8, 1, 0}},
        FieldCase{"FourBitAdpcm", QobHeaderBytes(0x74, 0, 8000, 1, 100), {8000, 4, 1, 1}},
        FieldCase{
            "FourBitAdpcmReferenceByte", QobHeaderBytes(0x75, 0, 8000, 1, 100), {8000, 4, 1, 1}},
        FieldCase{"TwoPointSixBitAdpcm", QobHeaderBytes(0x76, 0, 8000, 1, 100), {8000, 3, 1, 2}},
        FieldCase{"TwoPointSixBitAdpcmReferenceByte",
                  QobHeaderBytes(0x77, 0, 8000, 1, 100),
                  {8000, 3, 1, 2}},
        FieldCase{"TwoBitAdpcm", QobHeaderBytes(0x16, 0, 8000, 1, 100), {8000, 2, 1, 3}},
        FieldCase{
            "TwoBitAdpcmReferenceByte", QobHeaderBytes(0x17, 0, 8000, 1, 100), {8000, 2, 1, 3}},
        FieldCase{"SixteenBitPcm", QobHeaderBytes(0xB6, 1, 32000, 1, 100), {16000, 16, 2, 4}}),
    [](const testing::TestParamInfo<FieldCase>& row) { return std::string(row.param.Name); });

struct RefusalCase {
  const char* Name;
  std::string Header;  // followed by 10 sample bytes
  std::string Line;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.Name;
}

class MobraneRefusalTest : public MobraneTest, public testing::WithParamInterface<RefusalCase> {};

// A refusal comes after the overwrite question has been answered but before the target is opened
// for writing. If mobrane created the target before judging the header, "previous" would be gone.
// Unlike a runtime error, the message ends with a line break and the exit code is 1.
TEST_P(MobraneRefusalTest, SaysWhyEndsWithOneAndLeavesTheTargetAlone) {
  Put("in.qob", GetParam().Header + Ramp(10));
  const Outcome outcome = ConvertToExistingTarget("in.qob", "out.voc");
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_EQ(outcome.Screen, ScreenWithAnswer("in.qob", "out.voc") + GetParam().Line + "\r\n");
  EXPECT_EQ(Get("out.voc"), "previous");
}

const std::string kInvalidLength = "QOB file has an invalid data length.";

// Lengths from 0x80000000 up are refused, as they would be negative in a signed 32-bit number. The
// last row has both faults and expects the coding message, which fixes the order of the two
// checks. The message shows the command in decimal, so 0x15 appears as 21.
INSTANTIATE_TEST_SUITE_P(
    Sources, MobraneRefusalTest,
    testing::Values(RefusalCase{"NoCoding", QobHeaderBytes(0x00, 0, 8000, 1, 10),
                                "Unknown sound coding in QOB file (play command 0)."},
                    RefusalCase{"CommandNextToAKnownOne", QobHeaderBytes(0x15, 0, 8000, 1, 10),
                                "Unknown sound coding in QOB file (play command 21)."},
                    RefusalCase{"HighestCommand", QobHeaderBytes(0xFF, 0, 8000, 1, 10),
                                "Unknown sound coding in QOB file (play command 255)."},
                    RefusalCase{"LengthWithTopBitOnly",
                                QobHeaderBytes(0x14, 0, 8000, 1, 0x80000000u), kInvalidLength},
                    RefusalCase{"LengthMinusOne", QobHeaderBytes(0x14, 0, 8000, 1, 0xFFFFFFFFu),
                                kInvalidLength},
                    RefusalCase{"CodingIsJudgedFirst",
                                QobHeaderBytes(0x00, 0, 8000, 1, 0xFFFFFFFFu),
                                "Unknown sound coding in QOB file (play command 0)."}),
    [](const testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.Name); });

// The header takes 47 bytes, so 46 is the longest source that is still too short and 0 is the
// empty file. Each turn writes the target afresh, so the second size doesn't depend on what the
// first left behind.
TEST_F(MobraneTest, SourceShorterThanItsHeaderIsError100AndLeavesTheTargetAlone) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{46}}) {
    SCOPED_TRACE(size);
    Put("in.qob", QobHeaderBytes(0x14, 0, 8000, 1, 0).substr(0, size));
    const Outcome outcome = ConvertToExistingTarget("in.qob", "out.voc");
    EXPECT_EQ(outcome.ExitCode, 100);
    ExpectReportAfter(outcome.Screen, ScreenWithAnswer("in.qob", "out.voc"), "100");
    EXPECT_EQ(Get("out.voc"), "previous");
  }
}

TEST_F(MobraneTest, BytesAfterTheDataAreNotCopied) {
  const std::string samples = Ramp(100);
  Put("in.qob", QobHeaderBytes(0x14, 0, 8000, 1, 100) + samples + "trailing bytes");
  EXPECT_EQ(Convert("in.qob", "out.voc").ExitCode, 0);
  EXPECT_EQ(Get("out.voc"), OneBlockVoc(samples, {}));
}

// Here the target is replaced, since the header itself is valid. The block start carries the
// length the header promises, not the bytes that were found. A chunk that can't be read whole is
// neither written nor given a dot: of 140000 bytes, 2 x 65535 = 131070 are copied and the
// remaining 8930 are dropped.
TEST_F(MobraneTest, SourceShorterThanItsDataLengthIsError100AfterTheChunksItHolds) {
  struct {
    std::uint32_t DataLength;
    std::size_t Present;
    std::size_t ChunksCopied;
  } const cases[] = {{10, 0, 0}, {65536, 65535, 1}, {200000, 140000, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.DataLength);
    const std::string samples = Ramp(c.Present);
    Put("in.qob", QobHeaderBytes(0x14, 0, 8000, 1, c.DataLength) + samples);
    const Outcome outcome = ConvertToExistingTarget("in.qob", "out.voc");
    EXPECT_EQ(outcome.ExitCode, 100);
    ExpectReportAfter(outcome.Screen, ScreenWithAnswer("in.qob", "out.voc") + Dots(c.ChunksCopied),
                      "100");
    // No terminator: the file ends after the last whole chunk copied.
    EXPECT_TRUE(SameBytes(Get("out.voc"), kVocFileHeader + SoundBlockStart(c.DataLength, {}) +
                                              samples.substr(0, 65535 * c.ChunksCopied)));
  }
}

// On Linux /dev/full exists and fails writes with "no space left", so the overwrite question is
// asked and the error follows. No dot is expected, because the report must come straight after the
// answer.
TEST_F(MobraneTest, FullDiskIsError101) {
  Put("in.qob", QobHeaderBytes(0x14, 0, 8000, 1, 100) + Ramp(100));
  const Outcome outcome = Convert("in.qob", "/dev/full", "y");
  EXPECT_EQ(outcome.ExitCode, 101);
  ExpectReportAfter(outcome.Screen, ScreenWithAnswer("in.qob", "/dev/full"), "101");
}

// With mode 0444 an attempt to open the source for writing fails for an ordinary user, so this
// holds mobrane to opening it for reading. Run as root, the mode makes no difference.
TEST_F(MobraneTest, ReadOnlySourceConverts) {
  const std::string samples = Ramp(10);
  Put("in.qob", QobHeaderBytes(0x14, 0, 8000, 1, 10) + samples);
  ::chmod(Path("in.qob").c_str(), 0444);
  EXPECT_EQ(Convert("in.qob", "out.voc").ExitCode, 0);
  EXPECT_EQ(Get("out.voc"), OneBlockVoc(samples, {}));
}

// Data beyond what one block's 24-bit length can count.
struct LongCase {
  const char* Name;
  std::uint32_t DataLength;
  std::vector<std::uint32_t> BlockData;  // sample bytes of the type 9 block, then of each type 2
  // Dots follow the chunks of the whole source, not the blocks. 16777204 bytes are 256 full chunks
  // and 244 bytes more, so 257 dots, although the last of those bytes lands in a second block.
  // Counting per block would give 258.
  std::size_t Dots;
};

void PrintTo(const LongCase& c, std::ostream* os) {
  *os << c.Name;
}

class MobraneLongDataTest : public MobraneTest, public testing::WithParamInterface<LongCase> {};

// When the data ends exactly at a block's limit, the terminator follows at once and no empty type
// 2 block is written. The first row fills the type 9 block with 16777203 bytes, the third also
// fills a continuation with 16777215; one byte more in either case opens another block.
TEST_P(MobraneLongDataTest, GoesOnInContinuationBlocksNeverEmpty) {
  const std::string samples = Ramp(GetParam().DataLength);
  Put("in.qob", QobHeaderBytes(0x14, 0, 8000, 1, GetParam().DataLength) + samples);
  const Outcome outcome = Convert("in.qob", "out.voc");
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, Dialogue("in.qob", "out.voc") + Dots(GetParam().Dots));

  const std::vector<std::uint32_t>& blocks = GetParam().BlockData;
  std::string expected = kVocFileHeader + SoundBlockStart(blocks[0], {});
  std::size_t at = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // The first block's start is already in `expected`, so just the later blocks get a
    // continuation start, each followed by the next slice of the same sample string.
    expected += (i == 0 ? "" : ContinuationStart(blocks[i])) + samples.substr(at, blocks[i]);
    at += blocks[i];
  }
  // Guards the table itself: a row whose block sizes don't add up to its DataLength stops here
  // instead of showing up as a puzzling byte difference.
  ASSERT_EQ(at, samples.size());
  EXPECT_TRUE(SameBytes(Get("out.voc"), expected + '\0'));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, MobraneLongDataTest,
    testing::Values(LongCase{"FillsTheSoundBlock", 16777203, {16777203}, 257},
                    LongCase{"OneByteMore", 16777204, {16777203, 1}, 257},
                    LongCase{"FillsAContinuation", 33554418, {16777203, 16777215}, 513},
                    LongCase{"SecondContinuation", 33554419, {16777203, 16777215, 1}, 513}),
    [](const testing::TestParamInfo<LongCase>& row) { return std::string(row.param.Name); });

// ---------------------------------------------------------------------------------------------
// Round trips and real readers.

bool HasPeers() {
  // ffprobe is checked on its own because ReadWithFfmpeg takes the rate and channels from it,
  // while ffmpeg supplies the samples.
  return HasTool("sox") && HasTool("ffmpeg") && HasTool("ffprobe");
}

// Single quotes keep spaces and shell characters in a path literal. The path must not contain a
// single quote.
std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// Standard output of a shell command, or "failed" when it does not end with status 0.
std::string Capture(const std::string& command) {
  // This is for text output: appending the buffer as a C string stops at a zero byte, so the
  // readers write their samples to a file instead. Lines longer than 255 characters arrive in
  // pieces and are joined again. The exit status is known only after pclose, so output gathered
  // before a failure is thrown away.
  std::string out;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) {
    return "failed";
  }
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    out += buffer;
  }
  return ::pclose(pipe) == 0 ? out : "failed";
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

enum class SampleFormat { Unsigned8, Signed16 };

// What a reader makes of a sound file: its samples as raw bytes, its rate and channel count.
struct Reading {
  std::string Samples;
  std::string Rate;
  std::string Channels;
};

// The raw file is named after the input plus the reader, so sox and ffmpeg don't overwrite each
// other's output. If decoding fails, Samples stays empty. Sixteen-bit output is forced to
// little-endian with -L to match the s16le that ffmpeg is asked for.
Reading ReadWithSox(const std::string& file, SampleFormat format) {
  const std::string raw = file + ".sox.raw";
  const std::string encoding =
      format == SampleFormat::Unsigned8 ? "-e unsigned-integer -b 8" : "-e signed-integer -b 16 -L";
  Reading reading;
  if (Capture("sox -V1 " + Quoted(file) + " -t raw " + encoding + " " + Quoted(raw)) != "failed") {
    reading.Samples = ReadFileBytes(raw);
  }
  reading.Rate = Trimmed(Capture("sox --i -r " + Quoted(file)));
  reading.Channels = Trimmed(Capture("sox --i -c " + Quoted(file)));
  return reading;
}

Reading ReadWithFfmpeg(const std::string& file, SampleFormat format) {
  const std::string raw = file + ".ffmpeg.raw";
  const std::string muxer = format == SampleFormat::Unsigned8 ? "u8" : "s16le";
  Reading reading;
  // -y lets ffmpeg replace a raw file that already exists without asking.
  if (Capture("ffmpeg -v error -y -i " + Quoted(file) + " -f " + muxer + " " + Quoted(raw)) !=
      "failed") {
    reading.Samples = ReadFileBytes(raw);
  }
  const std::string stream = Trimmed(Capture(
      "ffprobe -v error -show_entries stream=sample_rate,channels -of csv=p=0 " + Quoted(file)));
  // ffprobe prints the two values on one line, such as "8000,1", which is split at the comma.
  // Without a comma the whole text goes to Rate and Channels is left empty.
  const auto comma = stream.find(',');
  reading.Rate = stream.substr(0, comma);
  reading.Channels = comma == std::string::npos ? "" : stream.substr(comma + 1);
  return reading;
}

void ExpectSameSound(const Reading& actual, const Reading& expected) {
  // Two failed decodings would both give empty samples and compare equal, so emptiness is ruled
  // out first.
  EXPECT_FALSE(actual.Samples.empty());
  EXPECT_TRUE(SameBytes(actual.Samples, expected.Samples));
  EXPECT_EQ(actual.Rate, expected.Rate);
  EXPECT_EQ(actual.Channels, expected.Channels);
}

const ConverterTexts kTulsema = TextsOf(TULSEMA_PATH, testsupport::kTulsemaTexts);
const ConverterTexts kKestrin = TextsOf(KESTRIN_PATH, testsupport::kKestrinTexts);

class MobranePeerTest : public MobraneTest {
 protected:
  // Runs tulsema or kestrin on two new files in the test directory.
  Outcome RunSibling(const ConverterTexts& sibling, const std::string& source,
                     const std::string& target) {
    // The sibling runs with the same options as mobrane apart from the program. The script answers
    // the two file prompts and has no reply for an overwrite question, so the target must not
    // exist yet.
    SessionOptions options = Options();
    options.program = sibling.Program;
    return Converse({{sibling.SourcePrompt, source + "\r"}, {sibling.TargetPrompt, target + "\r"}},
                    options);
  }

  bool Make(const std::string& command) {
    // The cd happens in the shell that popen starts, so the test process keeps its own working
    // directory and the commands can use bare file names.
    return Capture("cd " + Quoted(dir_.Path().string()) + " && " + command) != "failed";
  }
};

struct RoundTripCase {
  const char* Name;
  std::string MakeSource;  // shell command that writes "in.wav" or "in.voc"
  bool ThroughKestrin;     // else through tulsema
  SampleFormat Format;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.Name;
}

class MobraneRoundTripTest : public MobranePeerTest,
                             public testing::WithParamInterface<RoundTripCase> {};

// A WAV file's samples reach the VOC file behind the 12 WAV header bytes from offset 32 on
// (the rest of the format chunk and the data chunk's header), which tulsema carries along as
// sample data; readers play them as samples too.
TEST_P(MobraneRoundTripTest, ReadersFindTheSourceSoundInTheVocFile) {
  if (!HasPeers()) {
    GTEST_SKIP() << "sox, ffmpeg or ffprobe is not installed";
  }
  const std::string source = GetParam().ThroughKestrin ? "in.voc" : "in.wav";
  ASSERT_TRUE(Make(GetParam().MakeSource));
  const Outcome sibling = GetParam().ThroughKestrin ? RunSibling(kKestrin, source, "mid.qob")
                                                    : RunSibling(kTulsema, source, "mid.qob");
  ASSERT_EQ(sibling.ExitCode, 0) << sibling.Screen;
  const Outcome outcome = Convert("mid.qob", "out.voc");
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Screen;

  std::string carried;
  if (!GetParam().ThroughKestrin) {
    const std::string wav = Get(source);
    // The fixed offsets hold just for a WAV file with a 16-byte format chunk directly followed by
    // the data chunk: 12 + 8 + 16 = 36. An extra chunk in between would make `carried` the wrong
    // bytes, so the test stops here with a reason.
    ASSERT_EQ(wav.substr(36, 4), "data") << "the peer wrote a WAV header of another shape";
    carried = wav.substr(32, 12);
  }
  // The source and the result go through the same reader, so a peculiarity of one reader's
  // decoding affects both sides alike. For a VOC source `carried` is empty and the samples must
  // match as they are.
  for (const auto read : {ReadWithSox, ReadWithFfmpeg}) {
    Reading expected = read(Path(source), GetParam().Format);
    expected.Samples = carried + expected.Samples;
    ExpectSameSound(read(Path("out.voc"), GetParam().Format), expected);
  }
}

// The bitexact flags in the ffmpeg WAV row keep it from adding a metadata chunk ahead of the data,
// which would break the header shape the test requires.
INSTANTIATE_TEST_SUITE_P(
    Peers, MobraneRoundTripTest,
    testing::Values(
        RoundTripCase{"SoxWavMono",
                      "sox -n -r 11025 -c 1 -b 8 -e unsigned-integer in.wav synth 0.5 sine 440",
                      false, SampleFormat::Unsigned8},
        RoundTripCase{"SoxWavStereo",
                      "sox -n -r 22050 -c 2 -b 8 -e unsigned-integer in.wav synth 0.3 sine 440 "
                      "sine 660",
                      false, SampleFormat::Unsigned8},
        RoundTripCase{
            "FfmpegWavMono",
            "ffmpeg -v error -f lavfi -i sine=frequency=330:sample_rate=8000:duration=0.5 "
            "-c:a pcm_u8 -fflags +bitexact -flags:a +bitexact in.wav",
            false, SampleFormat::Unsigned8},
        RoundTripCase{"SoxVocMono",
                      "sox -n -r 10000 -c 1 -b 8 -e unsigned-integer in.voc synth 0.5 sine 440",
                      true, SampleFormat::Unsigned8},
        RoundTripCase{"SoxVocStereo",
                      "sox -n -r 8000 -c 2 -b 8 -e unsigned-integer in.voc synth 0.5 sine 440 "
                      "sine 660",
                      true, SampleFormat::Unsigned8},
        RoundTripCase{"SoxVocSixteenBit",
                      "sox -n -r 16000 -c 1 -b 16 -e signed-integer in.voc synth 0.5 sine 440",
                      true, SampleFormat::Signed16},
        RoundTripCase{
            "FfmpegVocSixteenBitStereo",
            "ffmpeg -v error -f lavfi -i sine=frequency=330:sample_rate=11025:duration=0.5 "
            "-ac 2 -c:a pcm_s16le in.voc",
            true, SampleFormat::Signed16}),
    [](const testing::TestParamInfo<RoundTripCase>& row) { return std::string(row.param.Name); });

// QOB files built here, whose VOC files readers must decode to exactly the bytes they hold.
struct DirectCase {
  const char* Name;
  std::uint8_t PlayCommand;
  std::uint8_t Stereo;
  std::uint16_t Rate;
  std::uint32_t DataLength;
  SampleFormat Format;
  // Samples is left empty in the table and filled in by the test from what PutSource returns.
  Reading Expected;  // rate and channels; the samples are the QOB file's data
};

void PrintTo(const DirectCase& c, std::ostream* os) {
  *os << c.Name;
}

class MobraneReaderTest : public MobranePeerTest, public testing::WithParamInterface<DirectCase> {
 protected:
  std::string PutSource() {
    const DirectCase& c = GetParam();
    const std::string samples = Ramp(c.DataLength);
    // Channels is fixed at 1 even for stereo rows, since mobrane goes by Stereo and kestrin writes
    // 1; another value would break the comparison with the file kestrin gives back.
    Put("in.qob", QobHeaderBytes(c.PlayCommand, c.Stereo, c.Rate, 1, c.DataLength) + samples);
    return samples;
  }
};

TEST_P(MobraneReaderTest, ReadersDecodeExactlyTheQobData) {
  if (!HasPeers()) {
    GTEST_SKIP() << "sox, ffmpeg or ffprobe is not installed";
  }
  Reading expected = GetParam().Expected;
  expected.Samples = PutSource();
  ASSERT_EQ(Convert("in.qob", "out.voc").ExitCode, 0);
  for (const auto read : {ReadWithSox, ReadWithFfmpeg}) {
    ExpectSameSound(read(Path("out.voc"), GetParam().Format), expected);
  }
}

// kestrin files have Channels 1, so a QOB file like that comes back from kestrin unchanged.
TEST_P(MobraneReaderTest, KestrinReadsTheVocFileBackToTheQobFile) {
  PutSource();
  ASSERT_EQ(Convert("in.qob", "out.voc").ExitCode, 0);
  const Outcome back = RunSibling(kKestrin, "out.voc", "back.qob");
  ASSERT_EQ(back.ExitCode, 0) << back.Screen;
  EXPECT_TRUE(SameBytes(Get("back.qob"), Get("in.qob")));
}

// The stereo row stores 32000 and expects 16000 with two channels; its 8000 bytes are 2000 whole
// frames of 4 bytes. The long row puts 16777203 bytes in the first block and 70000 in a
// continuation, so readers must join the two to get the samples right.
INSTANTIATE_TEST_SUITE_P(
    Sounds, MobraneReaderTest,
    testing::Values(
        DirectCase{
            "SixteenBitStereo", 0xB6, 1, 32000, 8000, SampleFormat::Signed16, {"", "16000", "2"}},
        DirectCase{"ContinuedBeyondOneBlock",
                   0x14,
                   0,
                   8000,
                   16777203 + 70000,
                   SampleFormat::Unsigned8,
                   {"", "8000", "1"}}),
    [](const testing::TestParamInfo<DirectCase>& row) { return std::string(row.param.Name); });

}  // namespace
