// End-to-end tests of the sound-card unit linked into a converter: with the unit started before
// the dialogue and its exit procedure run on the way out, every way out of tulsema still shows
// exactly the usual screen and ends with the usual exit code. The unit writes nothing and, with
// no card behind the ports, its exit procedure must neither hang nor fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "converter_session.h"
#include "sound_files.h"

namespace {

const ConverterTexts kTulsema = TextsOf(PROGRAM_PATH, testsupport::kTulsemaTexts);

struct WayOut {
  const char* Name;
  std::vector<Step> Steps;
  int ExitCode;
  std::string Screen;  // all of it; for a runtime error, what comes before the report
  const char* Report;  // the runtime-error number the screen ends with, or none
  bool Converts;       // old.qob is overwritten with the converted sound
};

void PrintTo(const WayOut& way, std::ostream* os) {
  *os << way.Name;
}

const std::string kDialogue = kTulsema.Banner + kTulsema.SourcePrompt + "in.wav\r\n" +
                              kTulsema.TargetPrompt + "old.qob\r\n" + kQuestion;

const std::vector<WayOut> kWaysOut = {
    {"Converted",
     {{kTulsema.SourcePrompt, "in.wav\r"}, {kTulsema.TargetPrompt, "old.qob\r"}, {kQuestion, "y"}},
     0,
     kDialogue + "Y\r\n",
     nullptr,
     true},
    {"OverwriteDeclined",
     {{kTulsema.SourcePrompt, "in.wav\r"}, {kTulsema.TargetPrompt, "old.qob\r"}, {kQuestion, "n"}},
     0,
     kDialogue + "N\r\n",
     nullptr,
     false},
    {"SourceMissing",
     {{kTulsema.SourcePrompt, "none.wav\r"}},
     0,
     kTulsema.Banner + kTulsema.SourcePrompt + "none.wav\r\n" + kMissing,
     nullptr,
     false},
    {"RuntimeError",
     {{kTulsema.SourcePrompt, "in.wav\r"},
      {kTulsema.TargetPrompt, "/dev/full\r"},
      {kQuestion, "y"}},
     101,
     kTulsema.Banner + kTulsema.SourcePrompt + "in.wav\r\n" + kTulsema.TargetPrompt +
         "/dev/full\r\n" + kQuestion + "Y\r\n",
     "101",
     false},
    {"Break",
     {{kTulsema.SourcePrompt, "in.wav\r"}, {kTulsema.TargetPrompt, kInterrupt}},
     255,
     kTulsema.Banner + kTulsema.SourcePrompt + "in.wav\r\n" + kTulsema.TargetPrompt + "^C\r\n",
     nullptr,
     false},
};

class SoundUnitTest : public ConverterTest, public testing::WithParamInterface<WayOut> {
 protected:
  SoundUnitTest() : ConverterTest(kTulsema) {}
};

TEST_P(SoundUnitTest, EndsAsUsual) {
  const std::string wav = WavFile({1, 8000, 8}, Ramp(100));
  Put("in.wav", wav);
  Put("old.qob", "previous");
  const Outcome outcome = Converse(GetParam().Steps);
  EXPECT_EQ(outcome.ExitCode, GetParam().ExitCode);
  if (GetParam().Report == nullptr) {
    EXPECT_EQ(outcome.Screen, GetParam().Screen);
  } else {
    EXPECT_THAT(outcome.Screen, testing::StartsWith(GetParam().Screen));
    EXPECT_THAT(outcome.Screen, EndsWithReport(GetParam().Report));
  }
  EXPECT_EQ(Get("old.qob"), GetParam().Converts
                                ? QobHeaderBytes(0x14, 0, 8000, 1, 112) + wav.substr(32)
                                : "previous");
}

INSTANTIATE_TEST_SUITE_P(WaysOut, SoundUnitTest, testing::ValuesIn(kWaysOut),
                         [](const testing::TestParamInfo<WayOut>& row) {
                           return std::string(row.param.Name);
                         });

}  // namespace
