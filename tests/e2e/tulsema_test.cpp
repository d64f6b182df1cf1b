// tulsema end to end: the real program in a pseudo-terminal, its exact screen output, its exit
// code and the exact bytes it leaves on disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "sound_files.h"
#include "temp_directory.h"
#include "terminal_session.h"

namespace {

using testsupport::SessionOptions;
using testsupport::TerminalSession;

const std::string kClear = "\x1b[H\x1b[2J";
const std::string kBanner =
    "           TULSEMA: WAV to QOB Sound File Converter\r\n"
    "                            QOB Sound Tools 1.0             \r\n";
const std::string kSourcePrompt = "Enter in WAV file to be converted: ";
const std::string kTargetPrompt = "Enter in QOB file to convert to: ";
const std::string kQuestion = "File exists! overwrite? ('N' for No, any other key kills it): ";
const std::string kMissing = "Source File Doesn't Exist!\r\n";
const std::string kInterrupt = "\x03";

struct Step {
  std::string WaitFor;  // typed only once this is on the screen
  std::string Type;
};

struct Outcome {
  int ExitCode = -1;
  std::string Screen;  // everything after the clear-screen sequence
  std::string Raw;
};

class TulsemaTest : public testing::Test {
 protected:
  SessionOptions Options() const {
    SessionOptions options;
    options.program = TULSEMA_PATH;
    options.workingDirectory = dir_.Path().string();
    return options;
  }

  Outcome Converse(const std::vector<Step>& steps, SessionOptions options) {
    TerminalSession session(options);
    std::size_t seen = 0;
    for (const Step& step : steps) {
      if (!step.WaitFor.empty()) {
        EXPECT_TRUE(session.WaitFor(step.WaitFor, std::chrono::seconds(5), seen))
            << "waiting for " << step.WaitFor << " in " << session.Output();
        seen = session.Output().find(step.WaitFor, seen) + step.WaitFor.size();
      }
      session.Type(step.Type);
    }
    Outcome outcome;
    outcome.ExitCode = session.WaitExit();
    outcome.Raw = session.Output();
    const auto clear = outcome.Raw.find(kClear);
    outcome.Screen =
        clear == std::string::npos ? outcome.Raw : outcome.Raw.substr(clear + kClear.size());
    if (options.controllingTerminal) {
      ExpectTerminalRestored(session);
    }
    return outcome;
  }

  Outcome Converse(const std::vector<Step>& steps) { return Converse(steps, Options()); }

  // Types the two names and, when given, the answer to the overwrite question.
  Outcome Convert(const std::string& source, const std::string& target,
                  const std::optional<std::string>& answer = std::nullopt) {
    std::vector<Step> steps = {{kSourcePrompt, source + "\r"}, {kTargetPrompt, target + "\r"}};
    if (answer) {
      steps.push_back({kQuestion, *answer});
    }
    return Converse(steps);
  }

  static void ExpectTerminalRestored(const TerminalSession& session) {
    const termios now = session.TerminalSettings();
    const termios before = session.InitialSettings();
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_iflag, before.c_iflag);
    EXPECT_EQ(now.c_oflag, before.c_oflag);
    EXPECT_EQ(now.c_cc[VQUIT], before.c_cc[VQUIT]);
    EXPECT_EQ(now.c_cc[VSUSP], before.c_cc[VSUSP]);
  }

  static std::string Dialogue(const std::string& source, const std::string& target) {
    return kBanner + kSourcePrompt + source + "\r\n" + kTargetPrompt + target + "\r\n";
  }

  std::string Path(const std::string& name) const { return dir_ / name; }
  void Put(const std::string& name, const std::string& bytes) { WriteFileBytes(Path(name), bytes); }
  std::string Get(const std::string& name) const { return ReadFileBytes(Path(name)); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

  TempDirectory dir_;
};

MATCHER_P(EndsWithReport, number, "ends with the runtime-error report for " + std::string(number)) {
  return std::regex_search(arg, std::regex("Runtime error " + std::string(number) +
                                           " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r+\n$"));
}

const std::string kCanonicalSamples = Ramp(1000);

TEST_F(TulsemaTest, ConvertsTheCanonicalWavFileByteForByte) {
  const std::string wav = WavFile({1, 11025, 8}, kCanonicalSamples);
  ASSERT_EQ(wav.size(), 1044u);
  Put("in.wav", wav);
  const Outcome outcome = Convert("in.wav", "out.qob");
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, Dialogue("in.wav", "out.qob"));
  const std::string expectedHeader =
      std::string("QOB\x01\x00\x14\x00\x11\x2B\x01\x00\xF4\x03\x00\x00", 15) +
      std::string(32, '\0');
  EXPECT_EQ(Get("out.qob"), expectedHeader + wav.substr(32));
}

struct WavCase {
  const char* Name;
  WavFormat Format;
  std::size_t Samples;
  std::string Header;  // the expected 47 bytes
};

void PrintTo(const WavCase& c, std::ostream* os) {
  *os << c.Name;
}

class TulsemaWavTest : public TulsemaTest, public testing::WithParamInterface<WavCase> {};

TEST_P(TulsemaWavTest, WritesTheHeaderAndCopiesEverythingAfterByte32) {
  const std::string wav = WavFile(GetParam().Format, Ramp(GetParam().Samples));
  Put("in.wav", wav);
  const Outcome outcome = Convert("in.wav", "out.qob");
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, Dialogue("in.wav", "out.qob"));
  const std::string qob = Get("out.qob");
  EXPECT_EQ(qob.size(), wav.size() + 15);
  EXPECT_EQ(qob.substr(0, 47), GetParam().Header);
  EXPECT_EQ(qob.substr(47), wav.substr(32));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TulsemaWavTest,
    testing::Values(
        WavCase{"Stereo22050", {2, 22050, 8}, 400, QobHeaderBytes(0x14, 1, 44100, 2, 412)},
        WavCase{"SixteenBitKeepsPcmCommand",
                {1, 16000, 16},
                200,
                QobHeaderBytes(0x14, 0, 32000, 1, 212)},
        WavCase{"ChannelCountZero", {0, 8000, 8}, 10, QobHeaderBytes(0x14, 255, 0, 0, 22)},
        WavCase{"SeparatedByOneFullChunk",
                {1, 8000, 8},
                65535 - 12,
                QobHeaderBytes(0x14, 0, 8000, 1, 65535)},
        WavCase{"SeveralChunks", {1, 8000, 8}, 200000, QobHeaderBytes(0x14, 0, 8000, 1, 200012)}),
    [](const testing::TestParamInfo<WavCase>& row) { return std::string(row.param.Name); });

TEST_F(TulsemaTest, SourceOfExactly32BytesGivesAHeaderOnly) {
  Put("in.wav", WavFile({1, 11025, 8}, "").substr(0, 32));
  EXPECT_EQ(Convert("in.wav", "out.qob").ExitCode, 0);
  EXPECT_EQ(Get("out.qob"), QobHeaderBytes(0x14, 0, 11025, 1, 0));
}

TEST_F(TulsemaTest, ShortSourceIsError100AndLeavesAnExistingTargetAlone) {
  Put("in.wav", WavFile({1, 11025, 8}, "").substr(0, 31));
  Put("out.qob", "previous");
  const Outcome outcome = Convert("in.wav", "out.qob", "y");
  EXPECT_EQ(outcome.ExitCode, 100);
  EXPECT_THAT(outcome.Screen, EndsWithReport("100"));
  EXPECT_EQ(Get("out.qob"), "previous");
}

TEST_F(TulsemaTest, RateAboveSixteenBitsIsRefusedBeforeTheTargetIsTouched) {
  Put("in.wav", WavFile({2, 44100, 8}, Ramp(100)));
  Put("out.qob", "previous");
  const Outcome outcome = Convert("in.wav", "out.qob", "y");
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_EQ(outcome.Screen,
            Dialogue("in.wav", "out.qob") + kQuestion + "Y\r\n" +
                "Rate of 88200 Hz is too high for a QOB file (65535 Hz at most).\r\n");
  EXPECT_EQ(Get("out.qob"), "previous");
}

TEST_F(TulsemaTest, SourceTooLongForDataLengthIsRefused) {
  Put("in.wav", WavFile({1, 8000, 8}, ""));
  std::filesystem::resize_file(Path("in.wav"), 2147483647ull + 33);  // sparse
  const Outcome outcome = Convert("in.wav", "out.qob");
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_EQ(outcome.Screen,
            Dialogue("in.wav", "out.qob") +
                "Sound data too long for a QOB file (2147483647 bytes at most).\r\n");
  EXPECT_FALSE(Exists("out.qob"));
}

TEST_F(TulsemaTest, FullDiskIsError101) {
  Put("in.wav", WavFile({1, 8000, 8}, Ramp(100)));
  const Outcome outcome = Convert("in.wav", "/dev/full", "y");
  EXPECT_EQ(outcome.ExitCode, 101);
  EXPECT_THAT(outcome.Screen, EndsWithReport("101"));
}

struct MissingCase {
  const char* Name;
  std::string Typed;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
  *os << c.Name;
}

class TulsemaMissingSourceTest : public TulsemaTest,
                                 public testing::WithParamInterface<MissingCase> {};

TEST_P(TulsemaMissingSourceTest, SaysSoAndEndsWithZero) {
  std::filesystem::create_directory(Path("folder"));
  const Outcome outcome = Converse({{kSourcePrompt, GetParam().Typed + "\r"}});
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, kBanner + kSourcePrompt + GetParam().Typed + "\r\n" + kMissing);
}

INSTANTIATE_TEST_SUITE_P(Names, TulsemaMissingSourceTest,
                         testing::Values(MissingCase{"NoSuchFile", "none.wav"},
                                         MissingCase{"EmptyName", ""},
                                         MissingCase{"Directory", "folder"},
                                         MissingCase{"MissingDirectory", "no/such.wav"}),
                         [](const testing::TestParamInfo<MissingCase>& row) {
                           return std::string(row.param.Name);
                         });

TEST_F(TulsemaTest, ReadOnlySourceConverts) {
  Put("in.wav", WavFile({1, 8000, 8}, Ramp(10)));
  ::chmod(Path("in.wav").c_str(), 0444);
  EXPECT_EQ(Convert("in.wav", "out.qob").ExitCode, 0);
  EXPECT_EQ(Get("out.qob").size(), 54u + 15u);
}

struct AnswerCase {
  const char* Name;
  std::string Key;
  std::string Shown;  // what follows the question
  bool Overwrites;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.Name;
}

class TulsemaAnswerTest : public TulsemaTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(TulsemaAnswerTest, OnlyNKeepsTheTarget) {
  const std::string wav = WavFile({1, 8000, 8}, Ramp(10));
  Put("in.wav", wav);
  Put("out.qob", "previous");
  const Outcome outcome = Convert("in.wav", "out.qob", GetParam().Key);
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, Dialogue("in.wav", "out.qob") + kQuestion + GetParam().Shown);
  EXPECT_EQ(Get("out.qob"), GetParam().Overwrites
                                ? QobHeaderBytes(0x14, 0, 8000, 1, 22) + wav.substr(32)
                                : "previous");
}

INSTANTIATE_TEST_SUITE_P(Keys, TulsemaAnswerTest,
                         testing::Values(AnswerCase{"LowerN", "n", "N\r\n", false},
                                         AnswerCase{"UpperN", "N", "N\r\n", false},
                                         AnswerCase{"LowerY", "y", "Y\r\n", true},
                                         AnswerCase{"Enter", "\r", "\r\r\n", true},
                                         AnswerCase{"Space", " ", " \r\n", true},
                                         AnswerCase{"Digit", "7", "7\r\n", true},
                                         AnswerCase{"Escape", "\x1b", " \r\n", true},
                                         AnswerCase{"FunctionKey", "\x1bOP", " \r\n", true},
                                         AnswerCase{"CursorKey", "\x1b[A", " \r\n", true}),
                         [](const testing::TestParamInfo<AnswerCase>& row) {
                           return std::string(row.param.Name);
                         });

TEST_F(TulsemaTest, ReadOnlyTargetIsAskedForAndThenError5) {
  Put("in.wav", WavFile({1, 8000, 8}, Ramp(10)));
  Put("out.qob", "previous");
  ::chmod(Path("out.qob").c_str(), 0444);
  const Outcome outcome = Convert("in.wav", "out.qob", "y");
  EXPECT_EQ(outcome.ExitCode, 5);
  EXPECT_THAT(outcome.Screen,
              testing::StartsWith(Dialogue("in.wav", "out.qob") + kQuestion + "Y\r\n"));
  EXPECT_THAT(outcome.Screen, EndsWithReport("005"));
  EXPECT_EQ(Get("out.qob"), "previous");
}

TEST_F(TulsemaTest, DirectoryTargetIsNotAskedForAndIsError5) {
  Put("in.wav", WavFile({1, 8000, 8}, Ramp(10)));
  std::filesystem::create_directory(Path("folder"));
  const Outcome outcome = Convert("in.wav", "folder");
  EXPECT_EQ(outcome.ExitCode, 5);
  EXPECT_THAT(outcome.Screen, testing::StartsWith(Dialogue("in.wav", "folder") + "Runtime"));
}

TEST_F(TulsemaTest, SameFileIsNeverConvertedOntoItself) {
  const std::string wav = WavFile({1, 8000, 8}, Ramp(10));
  Put("in.wav", wav);
  std::filesystem::create_hard_link(Path("in.wav"), Path("link.wav"));
  for (const std::string target : {"in.wav", "./in.wav", "link.wav"}) {
    SCOPED_TRACE(target);
    const Outcome outcome = Convert("in.wav", target);
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(outcome.Screen,
              Dialogue("in.wav", target) + "Source and target are the same file!\r\n");
    EXPECT_EQ(Get("in.wav"), wav);
  }
}

TEST_F(TulsemaTest, EmptyTargetNameWritesToRedirectedStandardOutput) {
  const std::string wav = WavFile({1, 8000, 8}, Ramp(300));
  Put("in.wav", wav);
  SessionOptions options = Options();
  options.stdoutPath = Path("stdout.bin");
  const Outcome outcome = Converse({{kSourcePrompt, "in.wav\r"}, {kTargetPrompt, "\r"}}, options);
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, Dialogue("in.wav", ""));
  EXPECT_EQ(Get("stdout.bin"), QobHeaderBytes(0x14, 0, 8000, 1, 312) + wav.substr(32));
}

TEST_F(TulsemaTest, LineEditingReachesTheFileSystemAsTyped) {
  Put("\xc3\xa4nderung.wav", WavFile({1, 8000, 8}, Ramp(10)));
  const Outcome outcome = Converse({{kSourcePrompt, "wrong"},
                                    {"wrong", "\x1b"},
                                    {"\b\b\b\b\b     \b\b\b\b\b", "\xc3\xa4nderung.wavx\x7f"},
                                    {"x\b \b", "\x1b[D\x1bOP\t\r"},
                                    {kTargetPrompt, "out.qob\r"}});
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_TRUE(Exists("out.qob"));
}

struct BreakCase {
  const char* Name;
  std::vector<Step> Steps;
  std::string ScreenBeforeBreak;
};

void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.Name;
}

class TulsemaBreakTest : public TulsemaTest, public testing::WithParamInterface<BreakCase> {};

TEST_P(TulsemaBreakTest, InterruptKeyEndsWith255AndTouchesNothing) {
  Put("in.wav", WavFile({1, 8000, 8}, Ramp(10)));
  Put("old.qob", "previous");
  const Outcome outcome = Converse(GetParam().Steps);
  EXPECT_EQ(outcome.ExitCode, 255);
  EXPECT_EQ(outcome.Screen, GetParam().ScreenBeforeBreak + "^C\r\n");
  EXPECT_EQ(Get("old.qob"), "previous");
  EXPECT_FALSE(Exists("new.qob"));
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, TulsemaBreakTest,
    testing::Values(
        BreakCase{"AtSourcePrompt",
                  {{kSourcePrompt, "in.w"}, {"in.w", kInterrupt}},
                  kBanner + kSourcePrompt + "in.w"},
        BreakCase{
            "AtTargetPrompt",
            {{kSourcePrompt, "in.wav\r"}, {kTargetPrompt, "new.qob"}, {"new.qob", kInterrupt}},
            kBanner + kSourcePrompt + "in.wav\r\n" + kTargetPrompt + "new.qob"},
        BreakCase{
            "AtQuestion",
            {{kSourcePrompt, "in.wav\r"}, {kTargetPrompt, "old.qob\r"}, {kQuestion, kInterrupt}},
            kBanner + kSourcePrompt + "in.wav\r\n" + kTargetPrompt + "old.qob\r\n" + kQuestion}),
    [](const testing::TestParamInfo<BreakCase>& row) { return std::string(row.param.Name); });

TEST_F(TulsemaTest, QuitAndSuspendKeysAreIgnoredAtAPrompt) {
  Put("in.wav", WavFile({1, 8000, 8}, Ramp(10)));
  const Outcome outcome =
      Converse({{kSourcePrompt, "in\x1c\x1a.wav\r"}, {kTargetPrompt, "out\x1c.qob\r"}});
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, Dialogue("in.wav", "out.qob"));
}

TEST_F(TulsemaTest, TerminationSignalsRestoreTheTerminal) {
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    TerminalSession session(Options());
    ASSERT_TRUE(session.WaitFor(kSourcePrompt));
    session.Signal(signalNumber);
    EXPECT_EQ(session.WaitExit(), 128 + signalNumber);
    ExpectTerminalRestored(session);
  }
}

// Without a controlling terminal the dialogue runs over standard input and output.
class TulsemaWithoutTerminalTest : public TulsemaTest {
 protected:
  SessionOptions Piped() const {
    SessionOptions options = Options();
    options.controllingTerminal = false;
    return options;
  }
};

TEST_F(TulsemaWithoutTerminalTest, ReadsNamesFromStandardInput) {
  const std::string wav = WavFile({1, 8000, 8}, Ramp(10));
  Put("in.wav", wav);
  const Outcome outcome = Converse({{"", "in.wav\nout.qob\r\n"}}, Piped());
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Raw, Dialogue("in.wav", "out.qob"));
  EXPECT_EQ(Get("out.qob"), QobHeaderBytes(0x14, 0, 8000, 1, 22) + wav.substr(32));
}

TEST_F(TulsemaWithoutTerminalTest, EndOfInputActsAsABreak) {
  Put("in.wav", WavFile({1, 8000, 8}, Ramp(10)));
  Put("old.qob", "previous");
  for (const std::string typed : {"", "in.wav\n", "in.wav\nold.qob\n"}) {
    SCOPED_TRACE(typed);
    TerminalSession session(Piped());
    session.Type(typed);
    session.CloseInput();
    EXPECT_EQ(session.WaitExit(), 255);
    EXPECT_THAT(session.Output(), testing::EndsWith("^C\r\n"));
    EXPECT_EQ(Get("old.qob"), "previous");
  }
}

}  // namespace
