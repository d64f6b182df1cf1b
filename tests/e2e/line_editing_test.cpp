// The name prompts edited as a shell's, through the real programs on a pseudo-terminal: the
// edited names are the ones the file system sees, the screen shows exactly the prompts and the
// names, the kill keys are the terminal's, and a resize draws the line again for the new width.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "converter_session.h"
#include "program_cases.h"
#include "screen_model.h"
#include "sound_files.h"

namespace {

const ConverterTexts kTulsema = TextsOf(TULSEMA_PATH, testsupport::kTulsemaTexts);
const ConverterTexts kKestrin = TextsOf(KESTRIN_PATH, testsupport::kKestrinTexts);
const ConverterTexts kMobrane = TextsOf(MOBRANE_PATH, testsupport::kMobraneTexts);

const std::string kLeft = "\x1b[D";
const std::string kUp = "\x1b[A";
const std::string kHome = "\x1b[H";
const std::string kBackspace = "\x7f";
const std::string kCtrlE = "\x05";
const std::string kCtrlU = "\x15";
const std::string kCtrlW = "\x17";

class LineEditingTest : public ConverterTest, public testing::WithParamInterface<ProgramCase> {
 protected:
  LineEditingTest() : ConverterTest(*GetParam().Texts) {}
};

// Typed with a slip and mended with the cursor keys, the source name is found; the target is the
// source name brought back with Up and given its own ending. On a screen narrower than the
// prompts, the screen then shows exactly the prompts and the two names.
TEST_P(LineEditingTest, EditedNamesReachTheFileSystemAndTheScreenShowsThem) {
  const std::string source = "in." + GetParam().SourceEnding;
  const std::string target = "in." + GetParam().TargetEnding;
  Put(source, GetParam().Source);
  SessionOptions options = Options();
  options.columns = 30;
  const Outcome outcome =
      Converse({{texts_.SourcePrompt, "." + GetParam().SourceEnding + "x" + kHome + "in" + kCtrlE +
                                          kBackspace + kLeft + kLeft + "\r"},
                {texts_.TargetPrompt,
                 kUp + kBackspace + kBackspace + kBackspace + GetParam().TargetEnding + "\r"}},
               options);
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Screen;
  EXPECT_TRUE(Exists(target)) << outcome.Screen;
  const std::size_t targetLineEnd = outcome.Raw.find("\r\n", outcome.Raw.find(texts_.TargetPrompt));
  ASSERT_NE(targetLineEnd, std::string::npos);
  testsupport::ScreenModel shown(25, 30);
  testsupport::ScreenModel fresh(25, 30);
  shown.Feed(outcome.Raw.substr(0, targetLineEnd + 2));
  fresh.Feed(kClear + texts_.Banner + texts_.SourcePrompt + source + "\r\n" + texts_.TargetPrompt +
             target + "\r\n");
  EXPECT_EQ(shown.Picture(), fresh.Picture());
  EXPECT_THAT(shown.Problems(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Programs, LineEditingTest,
                         testing::ValuesIn(ProgramCases(kKestrin, kMobrane, kTulsema)),
                         ProgramCaseName);

class KestrinLineEditingTest : public ConverterTest {
 protected:
  KestrinLineEditingTest() : ConverterTest(kKestrin) {}

  void PutSource() {
    Put("in.voc", VocFileHeader() + VocSoundData(131, 0, Ramp(10)) + kVocTerminator);
  }
};

// The kill and word-erase characters are the ones the user gave the terminal (stty kill, stty
// werase): Ctrl-U and Ctrl-W by default; another kill character erases in their place, and
// Ctrl-U is then an ignored control code; a disabled one is no key, neither Ctrl-W nor the NUL
// that stands for "disabled" in the settings.
struct KillCase {
  const char* Name;
  std::function<void(termios&)> Settings;
  std::string Keys;  // typed at the source prompt; they leave "in.voc"
};

void PrintTo(const KillCase& c, std::ostream* out) {
  *out << c.Name;
}

class KestrinKillTest : public KestrinLineEditingTest,
                        public testing::WithParamInterface<KillCase> {};

TEST_P(KestrinKillTest, KillKeysAreTheTerminals) {
  PutSource();
  SessionOptions options = Options();
  options.adjustSettings = GetParam().Settings;
  const Outcome outcome = Converse(
      {{kKestrin.SourcePrompt, GetParam().Keys + "\r"}, {kKestrin.TargetPrompt, "out.qob\r"}},
      options);
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen.find(kMissing), std::string::npos) << outcome.Screen;
  EXPECT_TRUE(Exists("out.qob")) << outcome.Screen;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, KestrinKillTest,
    testing::Values(KillCase{"Defaults", [](termios&) {},
                             "junk" + kCtrlU + "in.voc/old/tak" + kCtrlW + kCtrlW + kBackspace},
                    KillCase{"KillCharacterChanged",
                             [](termios& settings) { settings.c_cc[VKILL] = 0x18; },
                             "junk\x18in.v" + kCtrlU + "oc"},
                    KillCase{"WordEraseDisabled",
                             [](termios& settings) { settings.c_cc[VWERASE] = _POSIX_VDISABLE; },
                             "in.v" + kCtrlW + std::string(1, '\0') + "oc"}),
    [](const testing::TestParamInfo<KillCase>& row) { return std::string(row.param.Name); });

// At 120 columns a 50-character name; the terminal is made 20 columns wide. The prompt and the
// name are drawn again for the new width, and 20 Backspaces then leave exactly 30 characters of
// the name on the screen.
TEST_F(KestrinLineEditingTest, ResizeDrawsThePromptAndTheLineAgainForTheNewWidth) {
  SessionOptions options = Options();
  options.columns = 120;
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  const std::string name(50, 'a');
  session.Type(name);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt + name)) << session.Output();
  const std::size_t resized = session.Output().size();
  session.Resize(25, 20);
  ASSERT_TRUE(
      session.WaitFor("\r\n" + kKestrin.SourcePrompt + name, std::chrono::seconds(5), resized))
      << session.Output();
  std::string backspaces;
  for (int i = 0; i < 20; ++i) {
    backspaces += kBackspace;
  }
  session.Type(backspaces + "Z");
  ASSERT_TRUE(session.WaitFor("Z", std::chrono::seconds(5), resized)) << session.Output();
  testsupport::ScreenModel shown(25, 20);
  testsupport::ScreenModel fresh(25, 20);
  shown.Feed(session.Output().substr(resized));
  fresh.Feed("\r\n" + kKestrin.SourcePrompt + std::string(30, 'a') + "Z");
  EXPECT_EQ(shown.Picture(), fresh.Picture());
  EXPECT_THAT(shown.Problems(), testing::IsEmpty());
  session.Type("\x1b");
  ASSERT_TRUE(session.WaitFor("\x1b[J", std::chrono::seconds(5), resized)) << session.Output();
  session.Type("none.voc\r");
  EXPECT_EQ(session.WaitExit(), 0);
  ExpectTerminalRestored(session);
}

}  // namespace
