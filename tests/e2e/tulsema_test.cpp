// tulsema end to end: the real program in a pseudo-terminal, its exact screen output, its exit
// code and the exact bytes it leaves on disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "converter_session.h"
#include "screen_model.h"
#include "sound_files.h"
#include "utf8_locale.h"

namespace {

// Exercises a converter that swaps the first 32 bytes of a WAV file for a 47-byte header and
// copies the rest. A typical test puts files in place, runs the dialogue with Convert, or with
// Converse when the keys need spelling out, then compares exit code, screen and files with what
// Dialogue and QobHeaderBytes build. Tests that inspect the terminal or signal the program during
// a run hold a TerminalSession themselves. The fixtures derive from TulsemaTest, which hands the
// program and its texts to the shared base; those for piped input only change the session options.
const ConverterTexts kTulsema = TextsOf(PROGRAM_PATH, testsupport::kTulsemaTexts);
const std::string& kBanner = kTulsema.Banner;
const std::string& kSourcePrompt = kTulsema.SourcePrompt;
const std::string& kTargetPrompt = kTulsema.TargetPrompt;

class TulsemaTest : public ConverterTest {
 protected:
  TulsemaTest() : ConverterTest(kTulsema) {}
};

// One byte per 8-bit sample, so the file built from it is 44 header bytes plus 1000.
const std::string kCanonicalSamples = Ramp(1000);

TEST_F(TulsemaTest, ConvertsTheCanonicalWavFileByteForByte) {
  const std::string wav = WavFile({1, 11025, 8}, kCanonicalSamples);
  // Guards the input itself: the length written into the expected header below, 1012, is this size
  // less 32.
  ASSERT_EQ(wav.size(), 1044u);
  Put("in.wav", wav);
  const Outcome outcome = Convert("in.wav", "out.qob");
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, Dialogue("in.wav", "out.qob"));
  // Spelled out byte by byte instead of through QobHeaderBytes, so a mistake in that helper cannot
  // hide here. Numbers are little-endian: 11 2B is 0x2B11 = 11025 and F4 03 00 00 is 0x3F4 = 1012,
  // the 1044 bytes less 32. The explicit length 15 is needed because the literal contains zero
  // bytes, at which a plain string constructor would stop.
  const std::string expectedHeader =
      std::string("QOB\x01\x00\x14\x00\x11\x2B\x01\x00\xF4\x03\x00\x00", 15) +
      std::string(32, '\0');
  // The copy starts at byte 32, not at the samples, so the last 12 bytes of the 44-byte WAV header
  // travel along.
  EXPECT_EQ(Get("out.qob"), expectedHeader + wav.substr(32));
}

struct WavCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold only
  // letters and digits.
  const char* Name;
  WavFormat Format;
  std::size_t Samples;
  std::string Header;  // the expected 47 bytes
};

// GoogleTest finds this by argument-dependent lookup and prints the name in messages; without it a
// failing row would show up as a dump of raw bytes.
void PrintTo(const WavCase& c, std::ostream* os) {
  *os << c.Name;
}

class TulsemaWavTest : public TulsemaTest, public testing::WithParamInterface<WavCase> {};

// The size grows by 15 because 47 header bytes take the place of 32. Header and copied part are
// compared separately, so a failure tells which of them is wrong.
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

// The expected numbers follow from the format. Stereo22050: 2 channels less 1 gives 1, 22050 * 2 *
// 1 byte gives 44100, and 400 samples plus 12 header bytes give 412. Sixteen bits double 16000 to
// 32000. With no channels the first value wraps from -1 to 255 and the rate becomes 0. The row
// with 65535 - 12 samples makes the copied part exactly 65535 bytes, and the last row goes well
// beyond that.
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

// The lower limit of an acceptable source: nothing remains to copy, so the length is 0 and the
// target is just the 47 header bytes.
TEST_F(TulsemaTest, SourceOfExactly32BytesGivesAHeaderOnly) {
  Put("in.wav", WavFile({1, 11025, 8}, "").substr(0, 32));
  EXPECT_EQ(Convert("in.wav", "out.qob").ExitCode, 0);
  EXPECT_EQ(Get("out.qob"), QobHeaderBytes(0x14, 0, 11025, 1, 0));
}

// At 31 bytes the source is one short of the 32 the program needs. The question has been answered
// with y, yet the old content survives, so the source must be read before the target is emptied.
TEST_F(TulsemaTest, ShortSourceIsError100AndLeavesAnExistingTargetAlone) {
  Put("in.wav", WavFile({1, 11025, 8}, "").substr(0, 31));
  Put("out.qob", "previous");
  const Outcome outcome = Convert("in.wav", "out.qob", "y");
  EXPECT_EQ(outcome.ExitCode, 100);
  EXPECT_THAT(outcome.Screen, EndsWithReport("100"));
  EXPECT_EQ(Get("out.qob"), "previous");
}

// 44100 Hz in 8-bit stereo makes 88200 bytes a second, above the 65535 a 16-bit field can hold.
// The refusal comes after the overwrite question but before the target is opened for writing, so
// the old content must still be there.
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
  // Less the 32 bytes that are not copied, this leaves 2147483648, one more than the largest
  // signed 32-bit value.
  std::filesystem::resize_file(Path("in.wav"), 2147483647ull + 33);  // sparse
  const Outcome outcome = Convert("in.wav", "out.qob");
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_EQ(outcome.Screen,
            Dialogue("in.wav", "out.qob") +
                "Sound data too long for a QOB file (2147483647 bytes at most).\r\n");
  // The refusal must come before the target is created, or an empty file would be left behind.
  EXPECT_FALSE(Exists("out.qob"));
}

TEST_F(TulsemaTest, FullDiskIsError101) {
  Put("in.wav", WavFile({1, 8000, 8}, Ramp(100)));
  // On Linux this device accepts an open but fails writes with "no space left", so the error
  // arises while writing. It exists already, hence the y for the overwrite question.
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

// Only the source prompt is answered, because the program ends before it asks for a target. A
// directory counts as missing just as an absent file does, and this ending is no error: the exit
// code is 0.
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
  // 44 header bytes and 10 samples make 54, and the new header adds 15.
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

// Covers the rule that N in either case is the one refusal and other keys mean yes. Both outcomes
// exit with 0, so only the file's content tells them apart.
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

// Letters are shown in upper case. A key that sends an escape sequence counts as one key and shows
// as a blank: Alt with n sends ESC n, and its n must not be taken for a refusal. The two bytes of
// the UTF-8 character are likewise one answer and are echoed together.
INSTANTIATE_TEST_SUITE_P(
    Keys, TulsemaAnswerTest,
    testing::Values(
        AnswerCase{"LowerN", "n", "N\r\n", false}, AnswerCase{"UpperN", "N", "N\r\n", false},
        AnswerCase{"LowerY", "y", "Y\r\n", true}, AnswerCase{"Enter", "\r", "\r\r\n", true},
        AnswerCase{"Space", " ", " \r\n", true}, AnswerCase{"Digit", "7", "7\r\n", true},
        AnswerCase{"Escape", "\x1b", " \r\n", true},
        AnswerCase{"FunctionKey", "\x1bOP", " \r\n", true},
        AnswerCase{"CursorKey", "\x1b[A", " \r\n", true},
        AnswerCase{"AltN", "\x1bn", " \r\n", true},
        AnswerCase{"Utf8Character", "\xc3\xa9", "\xc3\xa9\r\n", true}),
    [](const testing::TestParamInfo<AnswerCase>& row) { return std::string(row.param.Name); });

// The question depends only on the target being there; the missing write permission shows up when
// the file is opened, after the answer. Root is not bound by permission bits, so the refusal needs
// an ordinary user.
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
  // The report follows the dialogue directly, which proves that no overwrite question came between
  // them.
  EXPECT_THAT(outcome.Screen, testing::StartsWith(Dialogue("in.wav", "folder") + "Runtime"));
}

TEST_F(TulsemaTest, SameFileIsNeverConvertedOntoItself) {
  const std::string wav = WavFile({1, 8000, 8}, Ramp(10));
  Put("in.wav", wav);
  // A hard link has a different name but is the same file, so comparing names, even normalised
  // ones, would not recognise it. Writing through it would destroy the source.
  std::filesystem::create_hard_link(Path("in.wav"), Path("link.wav"));
  for (const std::string target : {"in.wav", "./in.wav", "link.wav"}) {
    SCOPED_TRACE(target);
    const Outcome outcome = Convert("in.wav", target);
    EXPECT_EQ(outcome.ExitCode, 0);
    // No overwrite question appears although each target exists: the comparison of the two files
    // comes first.
    EXPECT_EQ(outcome.Screen,
              Dialogue("in.wav", target) + "Source and target are the same file!\r\n");
    EXPECT_EQ(Get("in.wav"), wav);
  }
}

TEST_F(TulsemaTest, EmptyTargetNameWritesToRedirectedStandardOutput) {
  const std::string wav = WavFile({1, 8000, 8}, Ramp(300));
  Put("in.wav", wav);
  SessionOptions options = Options();
  // The dialogue stays on the terminal while standard output goes to this file, so the sound data
  // and the prompts do not mix.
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
                                    {"x\b \b", "\x1b[D\x1bOP\r"},
                                    {kTargetPrompt, "out.qob\r"}});
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_TRUE(Exists("out.qob"));
}

// A name that runs past the right edge, on a terminal that gives its width and on one that gives
// none (80 is taken then): Backspace on the last column and Escape across two rows leave on the
// screen exactly what the name holds. Each erase there moves the cursor and ends with ED.
struct WidthCase {
  const char* Name;
  unsigned short TerminalColumns;  // what the terminal reports
  int ScreenColumns;               // where the screen wraps
};

void PrintTo(const WidthCase& c, std::ostream* os) {
  *os << c.Name;
}

class TulsemaWrapTest : public TulsemaTest, public testing::WithParamInterface<WidthCase> {};

TEST_P(TulsemaWrapTest, ErasingAtTheRightEdgeShowsWhatTheNameHolds) {
  const int columns = GetParam().ScreenColumns;
  // Fills the first row exactly to its last column, where a terminal holds back the wrap until the
  // next character. The prompt must be shorter than the row, or the unsigned subtraction would
  // wrap round.
  const std::string fill(static_cast<std::size_t>(columns) - kSourcePrompt.size(), 'a');
  SessionOptions options = Options();
  options.columns = GetParam().TerminalColumns;
  // DEL frees the last column, so of "bcdef" the b lands there and cdef goes to the next row.
  // Escape then has to erase across both rows before the final name is typed.
  const Outcome outcome = Converse({{kSourcePrompt, fill},
                                    {fill, "\x7f"},
                                    {"\x1b[J", "bcdef"},
                                    {"bcdef", "\x1b"},
                                    {"\x1b[J", "none.wav\r"}},
                                   options);
  EXPECT_EQ(outcome.ExitCode, 0);
  testsupport::ScreenModel shown(25, columns);
  testsupport::ScreenModel fresh(25, columns);
  shown.Feed(outcome.Raw);
  // The reference is a screen on which only the final name was ever typed. Comparing pictures
  // rather than bytes leaves the program free in how it moves the cursor.
  fresh.Feed(kClear + kBanner + kSourcePrompt + "none.wav\r\n" + kMissing);
  EXPECT_EQ(shown.Picture(), fresh.Picture());
  EXPECT_THAT(shown.Problems(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Widths, TulsemaWrapTest,
                         testing::Values(WidthCase{"FortyColumns", 40, 40},
                                         WidthCase{"WidthUnknown", 0, 80}),
                         [](const testing::TestParamInfo<WidthCase>& row) {
                           return std::string(row.param.Name);
                         });

// The echo of a name takes each character's width from the C library's locale: typed in, the
// characters of two columns stand where they should, and Backspace takes the last one off with
// both its columns. Under C.UTF-8 and under a UTF-8 locale whose files this system lacks: musl
// needs no files for UTF-8 and takes any such locale, glibc takes only those it has files for
// and falls back to plain ASCII otherwise, which is why a locale the C library refuses skips.
struct LocaleCase {
  const char* Name;
  const char* Locale;  // LANG, with LC_ALL and LC_CTYPE empty
};

void PrintTo(const LocaleCase& c, std::ostream* os) {
  *os << c.Name;
}

class TulsemaLocaleTest : public TulsemaTest, public testing::WithParamInterface<LocaleCase> {};

TEST_P(TulsemaLocaleTest, WideCharactersEchoWithTheirWidths) {
  if (!testsupport::LocaleAvailable(GetParam().Locale)) {
    GTEST_SKIP() << "the C library takes no " << GetParam().Locale
                 << " locale (glibc: none whose files are missing)";
  }
  SessionOptions options = Options();
  options.environment = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", GetParam().Locale}};
  const std::string wide = "\xe6\x97\xa5\xe6\x9c\xac";  // two characters of two columns
  const Outcome outcome =
      Converse({{kSourcePrompt, wide + "\xe8\xaa\x9e" + "x\x7f\x7f" + "a.wav\r"}}, options);
  EXPECT_EQ(outcome.ExitCode, 0);
  testsupport::ScreenModel shown(25, 80);
  testsupport::ScreenModel fresh(25, 80);
  shown.Feed(outcome.Raw);
  fresh.Feed(kClear + kBanner + kSourcePrompt + wide + "a.wav\r\n" + kMissing);
  EXPECT_EQ(shown.Picture(), fresh.Picture());
  EXPECT_THAT(shown.Problems(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Locales, TulsemaLocaleTest,
                         testing::Values(LocaleCase{"CUtf8", "C.UTF-8"},
                                         LocaleCase{"WithoutFiles", "qo_QB.UTF-8"}),
                         [](const testing::TestParamInfo<LocaleCase>& row) {
                           return std::string(row.param.Name);
                         });

struct BreakCase {
  const char* Name;
  std::vector<Step> Steps;
  std::string ScreenBeforeBreak;
};

void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.Name;
}

class TulsemaBreakTest : public TulsemaTest, public testing::WithParamInterface<BreakCase> {};

// A break must leave the disk as it was at each of the three inputs, with 255 as exit code and ^C
// after whatever had been typed so far.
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

// The flags raw mode clears, and the ones it keeps, by name: every one left wrong is told.
struct TerminalFlag {
  const char* Name;
  // A pointer to member, so that one table can cover the input, output and local flag words of
  // termios.
  tcflag_t termios::*Field;
  tcflag_t Mask;
  bool On;
};

// ISIG is the one flag that has to stay on: it lets the terminal driver turn Ctrl-C into an
// interrupt signal.
const TerminalFlag kRawFlags[] = {
    {"ICRNL", &termios::c_iflag, ICRNL, false},   {"INLCR", &termios::c_iflag, INLCR, false},
    {"IGNCR", &termios::c_iflag, IGNCR, false},   {"IXON", &termios::c_iflag, IXON, false},
    {"IXOFF", &termios::c_iflag, IXOFF, false},   {"ISTRIP", &termios::c_iflag, ISTRIP, false},
    {"OPOST", &termios::c_oflag, OPOST, false},   {"ICANON", &termios::c_lflag, ICANON, false},
    {"ECHO", &termios::c_lflag, ECHO, false},     {"ECHONL", &termios::c_lflag, ECHONL, false},
    {"IEXTEN", &termios::c_lflag, IEXTEN, false}, {"ISIG", &termios::c_lflag, ISIG, true},
};

void ExpectRaw(const termios& settings) {
  for (const TerminalFlag& flag : kRawFlags) {
    EXPECT_EQ((settings.*flag.Field & flag.Mask) != 0, flag.On) << flag.Name;
  }
  EXPECT_EQ(settings.c_cc[VINTR], 0x03);
  // Quit and suspend as the login terminal has them: the keys keep their signals.
  EXPECT_EQ(settings.c_cc[VQUIT], 0x1c);
  EXPECT_EQ(settings.c_cc[VSUSP], 0x1a);
  EXPECT_EQ(settings.c_cc[VMIN], 1);
  EXPECT_EQ(settings.c_cc[VTIME], 0);
}

// The terminal starts with every flag raw mode clears set, and with a timed read, so that one
// left as it was shows while the program waits at each of its three inputs. (A pty keeps its
// characters at 8 bits whatever it is told, so the character size cannot be seen here.)
TEST_F(TulsemaTest, TerminalIsRawWhileTheDialogueWaitsAndAsBeforeAfterwards) {
  Put("in.wav", WavFile({1, 8000, 8}, Ramp(10)));
  Put("old.qob", "previous");
  SessionOptions options = Options();
  options.adjustSettings = [](termios& settings) {
    settings.c_iflag |= INLCR | IGNCR | IXOFF | ISTRIP;
    settings.c_lflag |= ECHONL;
    // With these two a read gives up after half a second (VTIME counts tenths) and returns
    // nothing, which a program could mistake for the end of input.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 5;
  };
  TerminalSession session(options);
  // Offset just past the last prompt found, so that a later wait cannot be met by earlier output.
  std::size_t seen = 0;
  for (const Step& step : std::vector<Step>{
           {kSourcePrompt, "in.wav\r"}, {kTargetPrompt, "old.qob\r"}, {kQuestion, "n"}}) {
    SCOPED_TRACE(step.WaitFor);
    // This has to abort the test: with the prompt missing, the find below would return npos and
    // the offset would wrap round.
    ASSERT_TRUE(session.WaitFor(step.WaitFor, std::chrono::seconds(5), seen)) << session.Output();
    seen = session.Output().find(step.WaitFor, seen) + step.WaitFor.size();
    // Checked before typing, while the program is still blocked on this input; after the key it
    // may already have moved on or restored the terminal.
    ExpectRaw(session.TerminalSettings());
    session.Type(step.Type);
  }
  EXPECT_EQ(session.WaitExit(), 0);
  const termios now = session.TerminalSettings();
  const termios before = session.InitialSettings();
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
  EXPECT_EQ(now.c_cflag, before.c_cflag);
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  // Compares the whole array of control characters at once, the VMIN and VTIME entries included.
  EXPECT_EQ(std::string(std::begin(now.c_cc), std::end(now.c_cc)),
            std::string(std::begin(before.c_cc), std::end(before.c_cc)));
  EXPECT_EQ(Get("old.qob"), "previous");
}

// Ctrl-S would stop the screen were flow control left on. Quit, suspend and end of file that the
// user disabled (stty quit undef) stay disabled: their keys are plain control codes. With the
// end-of-file character disabled, NUL (the value that disables it) is no end of file either.
TEST_F(TulsemaTest, DisabledQuitSuspendAndEndOfFileAndTheStopKeyAreIgnoredAtAPrompt) {
  Put("in.wav", WavFile({1, 8000, 8}, Ramp(10)));
  SessionOptions options = Options();
  options.adjustSettings = [](termios& settings) {
    settings.c_cc[VQUIT] = _POSIX_VDISABLE;
    settings.c_cc[VSUSP] = _POSIX_VDISABLE;
    settings.c_cc[VEOF] = _POSIX_VDISABLE;
  };
  const Outcome outcome = Converse({{kSourcePrompt, "in\x1c\x1a\x04\x13.wav\r"},
                                    {kTargetPrompt, std::string("out\x1c") + '\0' + ".qob\r"}},
                                   options);
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, Dialogue("in.wav", "out.qob"));
}

TEST_F(TulsemaTest, TerminationSignalsRestoreTheTerminal) {
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    TerminalSession session(Options());
    // The signal must not come before the prompt: earlier the terminal might not be in raw mode
    // yet, and there would be nothing to restore.
    ASSERT_TRUE(session.WaitFor(kSourcePrompt));
    session.Signal(signalNumber);
    // The shell's convention for death by signal: 143 for SIGTERM (15) and 129 for SIGHUP (1).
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
  // Both line ends are accepted, LF alone and CR LF. A CR kept in the second name would create a
  // different file, and out.qob would be missing.
  const Outcome outcome = Converse({{"", "in.wav\nout.qob\r\n"}}, Piped());
  EXPECT_EQ(outcome.ExitCode, 0);
  // Raw output equals the plain dialogue, so nothing such as a clear-screen sequence is sent when
  // there is no terminal.
  EXPECT_EQ(outcome.Raw, Dialogue("in.wav", "out.qob"));
  EXPECT_EQ(Get("out.qob"), QobHeaderBytes(0x14, 0, 8000, 1, 22) + wav.substr(32));
}

TEST_F(TulsemaWithoutTerminalTest, EndOfInputActsAsABreak) {
  Put("in.wav", WavFile({1, 8000, 8}, Ramp(10)));
  Put("old.qob", "previous");
  // The input runs dry at the source prompt, at the target prompt and at the overwrite question in
  // turn. An unanswered question must not count as yes.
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

// A pipe as standard input holds the answers even when the program runs in a terminal, as in a
// shell loop: the dialogue then runs over standard input and output exactly as without a
// terminal, and the terminal itself is neither read nor put in raw mode.
class TulsemaPipedInTerminalTest : public TulsemaTest {
 protected:
  SessionOptions PipedIn() const {
    SessionOptions options = Options();
    options.stdinPipe = true;
    return options;
  }
};

TEST_F(TulsemaPipedInTerminalTest, ReadsTheAnswersFromThePipeAndWritesStandardOutput) {
  const std::string wav = WavFile({1, 8000, 8}, Ramp(10));
  Put("in.wav", wav);
  Put("old.qob", "previous");
  const Outcome outcome = Converse({{"", "in.wav\nold.qob\ny\n"}}, PipedIn());
  EXPECT_EQ(outcome.ExitCode, 0);
  // Standard output is the pty, still in its cooked mode: it turns each line feed into CR LF,
  // so every line end the program writes arrives as CR CR LF. No clear-screen either.
  const std::string written = Dialogue("in.wav", "old.qob") + kQuestion + "Y\r\n";
  // For example, the line end after the Y, written as CR LF, is expected here as CR CR LF.
  EXPECT_EQ(outcome.Raw, std::regex_replace(written, std::regex("\r\n"), "\r\r\n"));
  EXPECT_EQ(Get("old.qob"), QobHeaderBytes(0x14, 0, 8000, 1, 22) + wav.substr(32));
}

TEST_F(TulsemaPipedInTerminalTest, RedirectedOutputTakesTheWholeDialogue) {
  const std::string wav = WavFile({1, 8000, 8}, Ramp(10));
  Put("in.wav", wav);
  SessionOptions options = PipedIn();
  options.stdoutPath = Path("console.log");
  const Outcome outcome = Converse({{"", "in.wav\nout.qob\n"}}, options);
  EXPECT_EQ(outcome.ExitCode, 0);
  // Nothing may reach the terminal, not even the prompts; they belong to standard output in this
  // mode.
  EXPECT_EQ(outcome.Raw, "");
  // A file does no line-end translation, so the dialogue is found here with its plain CR LF.
  EXPECT_EQ(Get("console.log"), Dialogue("in.wav", "out.qob"));
  EXPECT_EQ(Get("out.qob"), QobHeaderBytes(0x14, 0, 8000, 1, 22) + wav.substr(32));
}

}  // namespace
