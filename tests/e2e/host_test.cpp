// How the three programs hold up to what a Unix host can do to them: a file-size limit that cuts
// a write short, pipes closed under them, closed standard descriptors, and signals of every kind,
// each with the terminal given back as the user had it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "converter_session.h"
#include "sound_files.h"

namespace {

const ConverterTexts kTulsema = TulsemaTexts(TULSEMA_PATH);
const ConverterTexts kKestrin = {
    KESTRIN_PATH,
    "           KESTRIN: VOC to QOB Sound File Converter\r\n" + kBannerLine2,
    "Enter in VOC file to be converted: ",
    "Enter in QOB file to convert to: ",
};
const ConverterTexts kMobrane = {
    MOBRANE_PATH,
    "           MOBRANE: QOB to VOC Sound File Converter\r\n" + kBannerLine2,
    "Enter in QOB file to be converted: ",
    "Enter in VOC file to convert to: ",
};

// Two chunks of samples: a full one of 65,535 bytes and a second one of 40,000.
constexpr std::size_t kFirstChunk = 65535;
constexpr std::size_t kSampleCount = kFirstChunk + 40000;

// One program with a source whose samples take two chunks, and where its target's samples start.
struct ProgramCase {
  const char* Name;
  const ConverterTexts* Texts;
  std::string SourceName;
  std::string Source;
  std::string Samples;       // the source's sample bytes, as the target holds them
  std::size_t TargetPrefix;  // bytes the target holds before its samples
  std::string FirstChunkShown;  // what the program shows once the first chunk is copied
};

std::vector<ProgramCase> ProgramCases() {
  const std::string samples = Ramp(kSampleCount);
  // tulsema copies everything after the fixed 32-byte start of the WAV file, the data chunk's
  // id and size included.
  const std::string wav = WavFile({1, 8000, 8}, samples.substr(12));
  return {
      {"Kestrin", &kKestrin, "in.voc",
       VocFileHeader() + VocSoundData(131, 0, samples) + kVocTerminator, samples, 47,
       "Converting Block Type 1.."},
      // 26-byte VOC header, then the sound block's type, 24-bit length and 12-byte fixed part.
      {"Mobrane", &kMobrane, "in.qob",
       QobHeaderBytes(0x14, 0, 8000, 1, kSampleCount) + samples, samples, 26 + 4 + 12, "."},
      {"Tulsema", &kTulsema, "in.wav", wav, wav.substr(32), 47, ""},
  };
}

class HostTest : public ConverterTest, public testing::WithParamInterface<ProgramCase> {
 protected:
  HostTest() : ConverterTest(*GetParam().Texts) {}

  std::vector<Step> Names(const std::string& target) const {
    return {{texts_.SourcePrompt, GetParam().SourceName + "\r"},
            {texts_.TargetPrompt, target + "\r"}};
  }
};

std::string NameOf(const testing::TestParamInfo<ProgramCase>& row) {
  return row.param.Name;
}

// A write that crosses the file-size limit stores what fits; the one after it is refused
// (EFBIG) instead of raising SIGXFSZ. The limit cuts the second, last chunk in the middle, so
// the program must see the short write itself: once the chunk has been taken as whole, nothing
// that follows would fail at the chunk.
TEST_P(HostTest, FileSizeLimitEndsWithError101AtTheChunkItCuts) {
  const ProgramCase& program = GetParam();
  Put(program.SourceName, program.Source);
  const std::size_t limit = program.TargetPrefix + kFirstChunk + 20000;
  SessionOptions options = Options();
  options.fileSizeLimit = limit;
  const Outcome outcome = Converse(Names("out"), options);
  EXPECT_EQ(outcome.ExitCode, 101);
  EXPECT_THAT(outcome.Screen, EndsWithReport("101"));
  // The report comes right after the first chunk: the cut chunk shows nothing.
  EXPECT_THAT(outcome.Screen, testing::StartsWith(Dialogue(program.SourceName, "out") +
                                                  program.FirstChunkShown + "Runtime error"));
  const std::string target = Get("out");
  ASSERT_EQ(target.size(), limit);
  EXPECT_EQ(target.substr(program.TargetPrefix),
            program.Samples.substr(0, limit - program.TargetPrefix));
}

INSTANTIATE_TEST_SUITE_P(Programs, HostTest, testing::ValuesIn(ProgramCases()), NameOf);

}  // namespace
