// Tab and pastes through the real programs on a pseudo-terminal: Tab completes names from the
// folder the program runs in, a second Tab lists the candidates, a paste is typing without its
// line ends and never an answer to the overwrite question; and the terminal's bracketed paste is
// on while a program runs and off again on every way out, the terminal's settings as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <filesystem>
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

const std::string kPasteStart = "\x1b[200~";
const std::string kPasteEnd = "\x1b[201~";

std::string Pasted(const std::string& text) {
  return kPasteStart + text + kPasteEnd;
}

class CompletionTest : public ConverterTest, public testing::WithParamInterface<ProgramCase> {
 protected:
  CompletionTest() : ConverterTest(*GetParam().Texts) {}
};

// Tab completes the source's name, and the target's folder with its slash; the screen shows
// exactly the prompts and the completed names.
TEST_P(CompletionTest, TabCompletesTheNamesFromTheFolder) {
  const std::string source = "in." + GetParam().SourceEnding;
  const std::string target = "out/new." + GetParam().TargetEnding;
  Put(source, GetParam().Source);
  std::filesystem::create_directory(Path("out"));
  const Outcome outcome =
      Converse({{texts_.SourcePrompt, "i\t\r"},
                {texts_.TargetPrompt, "o\tnew." + GetParam().TargetEnding + "\r"}});
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Screen;
  EXPECT_TRUE(Exists(target)) << outcome.Screen;
  const std::size_t targetLineEnd = outcome.Raw.find("\r\n", outcome.Raw.find(texts_.TargetPrompt));
  ASSERT_NE(targetLineEnd, std::string::npos);
  testsupport::ScreenModel shown(25, 80);
  testsupport::ScreenModel fresh(25, 80);
  shown.Feed(outcome.Raw.substr(0, targetLineEnd + 2));
  fresh.Feed(kClear + texts_.Banner + texts_.SourcePrompt + source + "\r\n" + texts_.TargetPrompt +
             target + "\r\n");
  EXPECT_EQ(shown.Picture(), fresh.Picture());
  EXPECT_THAT(shown.Problems(), testing::IsEmpty());
}

// A paste at a prompt is typing without its control codes: its line end answers nothing, Enter
// does. A dropped file's quoted name is taken as that name. At the overwrite question a paste is
// no answer at all: the key after it is.
TEST_P(CompletionTest, PasteIsTypingAndNoAnswer) {
  const std::string source = "in." + GetParam().SourceEnding;
  const std::string target = "my old." + GetParam().TargetEnding;
  Put(source, GetParam().Source);
  Put(target, "kept");
  const Outcome outcome = Converse({{texts_.SourcePrompt, Pasted(source + "\r\n")},
                                    {source, "\r"},
                                    {texts_.TargetPrompt, Pasted("'" + target + "' ")},
                                    {target, "\r"},
                                    {kQuestion, Pasted("y\r") + "n"}});
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Screen;
  EXPECT_EQ(Get(target), "kept");
  EXPECT_EQ(outcome.Screen, Dialogue(source, target) + kQuestion + "N\r\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, CompletionTest,
                         testing::ValuesIn(ProgramCases(kKestrin, kMobrane, kTulsema)),
                         ProgramCaseName);

class KestrinCompletionTest : public ConverterTest {
 protected:
  KestrinCompletionTest() : ConverterTest(kKestrin) {}
};

// Several candidates: a Tab that adds nothing rings, the next lists them below the line in
// columns and draws the prompt and the line again under the list.
TEST_F(KestrinCompletionTest, SecondTabListsTheCandidates) {
  for (const char* name : {"noise.voc", "notes.voc", "nova.voc", "in.voc"}) {
    Put(name, "");
  }
  std::filesystem::create_directory(Path("north"));
  TerminalSession session(Options());
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.Type("no\t");
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt + "no\a")) << session.Output();
  session.Type("\t");
  const std::string list = "noise.voc  north/  notes.voc  nova.voc";
  ASSERT_TRUE(session.WaitFor(list + "\r\n" + kKestrin.SourcePrompt + "no")) << session.Output();
  testsupport::ScreenModel shown(25, 80);
  testsupport::ScreenModel fresh(25, 80);
  shown.Feed(session.Output());
  fresh.Feed(kClear + kKestrin.Banner + kKestrin.SourcePrompt + "no\r\n" + list + "\r\n" +
             kKestrin.SourcePrompt + "no");
  EXPECT_EQ(shown.Picture(), fresh.Picture());
  EXPECT_THAT(shown.Problems(), testing::IsEmpty());
  session.Type(kInterrupt);
  EXPECT_EQ(session.WaitExit(), 255);
  ExpectTerminalRestored(session);
}

// Every way out of a run: the terminal's bracketed paste was on at the prompts, is off again, and
// the terminal has every setting it had before the run (all that stty -g shows).
struct WayOut {
  const char* Name;
  std::function<void(TerminalSession&)> Act;  // from the source prompt on
  int ExitCode;
};

void PrintTo(const WayOut& way, std::ostream* os) {
  *os << way.Name;
}

std::function<void(TerminalSession&)> Typing(const std::string& keys) {
  return [keys](TerminalSession& session) { session.Type(keys); };
}

std::function<void(TerminalSession&)> Signalling(int number) {
  return [number](TerminalSession& session) { session.Signal(number); };
}

const WayOut kWaysOut[] = {
    {"Converted", Typing("in.voc\rnew.qob\r"), 0},
    {"OverwriteDeclined", Typing("in.voc\rold.qob\rn"), 0},
    {"SourceMissing", Typing("none.voc\r"), 0},
    {"RuntimeError", Typing("in.voc\r/dev/full\ry"), 101},
    {"Break", Typing("in" + kInterrupt), 255},
    {"EndOfFile", Typing("\x04"), 255},
    {"Quit", Typing("\x1c"), 128 + SIGQUIT},
    {"Terminated", Signalling(SIGTERM), 128 + SIGTERM},
    {"HungUpSignal", Signalling(SIGHUP), 128 + SIGHUP},
};

class WayOutTest : public ConverterTest, public testing::WithParamInterface<WayOut> {
 protected:
  WayOutTest() : ConverterTest(kKestrin) {}
};

TEST_P(WayOutTest, BracketedPasteOffAndTheTerminalAsItWas) {
  Put("in.voc", VocFileHeader() + VocSoundData(131, 0, Ramp(10)) + kVocTerminator);
  Put("old.qob", "previous");
  TerminalSession session(Options());
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  EXPECT_TRUE(session.PastesMarked());
  GetParam().Act(session);
  EXPECT_EQ(session.WaitExit(), GetParam().ExitCode) << session.Output();
  EXPECT_EQ(session.PasteModeRequests(), "hl");
  const termios now = session.TerminalSettings();
  const termios before = session.InitialSettings();
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
  EXPECT_EQ(now.c_cflag, before.c_cflag);
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_TRUE(std::equal(std::begin(now.c_cc), std::end(now.c_cc), std::begin(before.c_cc)));
  EXPECT_EQ(cfgetispeed(&now), cfgetispeed(&before));
  EXPECT_EQ(cfgetospeed(&now), cfgetospeed(&before));
}

INSTANTIATE_TEST_SUITE_P(WaysOut, WayOutTest, testing::ValuesIn(kWaysOut),
                         [](const testing::TestParamInfo<WayOut>& row) {
                           return std::string(row.param.Name);
                         });

}  // namespace
