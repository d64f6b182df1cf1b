#include "console.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fake_console.h"
#include "key_decoder.h"
#include "services_state.h"
#include "utf8_locale.h"

namespace {

struct LineResult {
  std::string Text;
  std::string Echo;
};

LineResult TypeLine(const std::vector<std::string>& bursts) {
  FakeConsole console(bursts);
  AttachConsole(console);
  LineResult result;
  result.Text = ReadLine(255);
  result.Echo = console.output;
  return result;
}

LineResult TypeLine(const std::string& keys) {
  return TypeLine(std::vector<std::string>{keys});
}

struct LineCase {
  const char* Name;
  std::vector<std::string> Keys;  // bursts: an ESC that ends one is the Escape key
  std::string Text;
  std::string Echo;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.Name;
}

class ReadLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ReadLineTest, EditsAndEchoes) {
  for (const std::string& keys : GetParam().Keys) {
    if (testsupport::HasNonAscii(keys) && !testsupport::Utf8LocaleAvailable()) {
      GTEST_SKIP() << testsupport::kNoUtf8Locale;
    }
  }
  const LineResult result = TypeLine(GetParam().Keys);
  EXPECT_EQ(result.Text, GetParam().Text);
  EXPECT_EQ(result.Echo, GetParam().Echo);
}

const LineCase kLineCases[] = {
    {"EnterAlone", {"\r"}, "", "\r\n"},
    {"PlainName", {"a.wav\r"}, "a.wav", "a.wav\r\n"},
    {"BackspaceErases", {"abc\x7f\r"}, "ab", "abc\b \b\r\n"},
    {"BackspaceOnEmptyLineDoesNothing", {"\x7f\x08x\r"}, "x", "x\r\n"},
    {"EscapeThenNewName", {"ABC\x1b", "d\r"}, "d", "ABC\b\b\b   \b\b\bd\r\n"},
    {"ExtendedAndControlKeysIgnored",
     {"a\x1b[5~\x1b[6~\x1b[2~\x1bOP\x1b[24~\x03\x1a\x1c\x0a"
      "b\r"},
     "ab",
     "ab\r\n"},
    {"Utf8CharacterKeptWhole", {"\xc3\xa4.wav\r"}, "\xc3\xa4.wav", "\xc3\xa4.wav\r\n"},
    {"BackspaceRemovesWholeUtf8Character", {"a\xc3\xa4\x7f\r"}, "a", "a\xc3\xa4\b \b\r\n"},
    {"BackspaceErasesTwoColumnsOfAWideCharacter",
     {"\xe6\x97\xa5\x7f\r"},
     "",
     "\xe6\x97\xa5\b\b  \b\b\r\n"},
    {"CombiningMarkRedrawsItsBase", {"e\xcc\x81\x7f\r"}, "e", "e\xcc\x81\be\r\n"},
    // A byte that is no valid UTF-8 is kept in the name and shown as one "?", so that its erase
    // is one column whatever the terminal draws for it; so is a character that cannot be printed.
    {"StrayByteIsOneCharacterShownAsAQuestionMark", {"\xe9x\x7f\x7f\r"}, "", "?x\b \b\b \b\r\n"},
    {"UnfinishedSequenceSplitsIntoBytes", {"\xe6\x97x\r"}, "\xe6\x97x", "??x\r\n"},
    // 0xC1 opens no sequence (it could only spell an ASCII character twice over): it and the
    // continuation byte after it are two characters, one Backspace takes back the second.
    {"InvalidLeadByteAndTheByteAfterItAreTwoCharacters",
     {"a\xc1\x81\x7f\r"},
     "a\xc1",
     "a??\b \b\r\n"},
    {"UnprintableCharacterIsAQuestionMarkPerByte", {"a\xc2\x9b\x7f\r"}, "a", "a??\b\b  \b\b\r\n"},
    {"NulIsAnIgnoredControlCode", {std::string("src\0.voc\0\r", 10)}, "src.voc", "src.voc\r\n"},
    // Escape takes back a character begun and not finished, too: nothing of it comes back.
    {"EscapeDropsAnUnfinishedLeadByte", {"ab\xc3\x1b", "x\r"}, "x", "ab\b\b  \b\bx\r\n"},
    {"AltCombinationsLeaveTheLineAsItWas",
     {"src\x1bx\x1b\x7f\x1b"
      "1\x1b\x08\x1b\xc3\xa9.voc\r"},
     "src.voc",
     "src.voc\r\n"},
    // An Alt combination takes the bytes of its own character and no more: a continuation byte
    // right after it is a character of the name.
    {"ContinuationByteAfterAnAltCombinationIsKept",
     {"\x1b-\x80\x1b\xc3\xa9\x80\r"},
     "\x80\x80",
     "??\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Keys, ReadLineTest, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& row) {
                           return std::string(row.param.Name);
                         });

// In a locale that is not UTF-8 the bytes of a UTF-8 sequence are one column each: the two bytes
// of "\xc3\xa4", not printable in the C locale, are shown as two "?" and erased as two columns.
TEST(ReadLineLocale, WithoutUtf8EveryByteIsOneColumn) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows console has no encoding but UTF-16: every text is taken as UTF-8";
#endif
  const std::string utf8 = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C");
  const LineResult result = TypeLine("a\xc3\xa4\x7f\r");
  std::setlocale(LC_CTYPE, utf8.c_str());
  EXPECT_EQ(result.Text, "a");
  EXPECT_EQ(result.Echo, "a??\b\b  \b\b\r\n");
}

// The highest lead bytes of two and four bytes (U+07C0 and U+100000) open one character each,
// which one Backspace takes back whole.
TEST(ReadLineUtf8, HighestLeadBytesOpenOneCharacter) {
  for (const std::string character : {"\xdf\x80", "\xf4\x80\x80\x80"}) {
    EXPECT_EQ(TypeLine("a" + character + "\r").Text, "a" + character);
    EXPECT_EQ(TypeLine("a" + character + "\x7f\r").Text, "a");
  }
}

TEST(ReadLineLimit, StopsAt126Characters) {
  const LineResult result = TypeLine(std::string(127, 'x') + "\r");
  EXPECT_EQ(result.Text, std::string(126, 'x'));
  EXPECT_EQ(result.Echo, std::string(126, 'x') + "\r\n");
}

TEST(ReadLineLimit, CountsUtf8CharactersAndKeepsWithinTheCapacity) {
  const LineResult narrow = TypeLine(std::string(125, 'x') + "\xc3\xa4y\r");
  EXPECT_EQ(narrow.Text, std::string(125, 'x') + "\xc3\xa4");
  std::string wide;
  for (int i = 0; i < 90; ++i) {
    wide += "\xe6\x97\xa5";  // 3 bytes each: the 255-byte capacity ends the line first
  }
  EXPECT_EQ(TypeLine(wide + "\r").Text.size(), 255u);
}

// Continued in the foreground after a stop, the screen holds the shell's lines: line input draws
// the prompt and what was typed again on a new line, and erases from there.
TEST(ReadLineContinued, DrawsThePromptAndTheLineAgainOnANewLine) {
  if (!testsupport::Utf8LocaleAvailable()) {
    GTEST_SKIP() << testsupport::kNoUtf8Locale;
  }
  FakeConsole console(std::vector<std::string>{"a\xe6\x97\xa5",
                                               "\x7f"
                                               "b\r"});
  console.continuedBefore = {1};
  AttachConsole(console);
  WriteText("Name: ");
  EXPECT_EQ(ReadLine(255), "ab");
  EXPECT_EQ(console.output, "Name: a\xe6\x97\xa5\r\nName: a\xe6\x97\xa5\b\b  \b\bb\r\n");
}

// A resize to another width draws the prompt and the line again on a new line, the cursor back
// where it stood; a size told again with the same width changes nothing, nor does a resize at
// the question.
TEST(ReadLineResized, DrawsThePromptAndTheLineAgainOnlyForANewWidth) {
  for (const int width : {80, 40}) {
    SCOPED_TRACE(width);
    FakeConsole console(std::vector<std::string>{"abc\x1b[D", "d\r", "y"});
    console.resizedBefore = {{1, width}, {2, 30}};
    AttachConsole(console);
    WriteText("Name: ");
    EXPECT_EQ(ReadLine(255), "abdc");
    WriteText("Sure? ");
    EXPECT_EQ(GetKey(), 'y');
    const std::string again = width == 80 ? "" : "c\r\nName: abc\b";
    EXPECT_EQ(console.output, "Name: abc\b" + again + "\x1b[Jdc\bc\r\nSure? ");
  }
}

TEST(GetKeyContinued, DrawsTheQuestionAgainOnANewLine) {
  FakeConsole console("y");
  console.continuedBefore = {0};
  AttachConsole(console);
  WriteText("Line\r\nQuestion? ");
  EXPECT_EQ(GetKey(), 'y');
  EXPECT_EQ(console.output, "Line\r\nQuestion? \r\nQuestion? ");
}

TEST(GetKey, ExtendedKeyGivesZeroThenScanCode) {
  FakeConsole console("\x1bOPy");
  AttachConsole(console);
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), 59);
  EXPECT_EQ(GetKey(), 'y');
  EXPECT_EQ(console.output, "");
}

TEST(GetKey, NulIsZeroWithNoScanCodePending) {
  FakeConsole console(std::string("\0y", 2));
  AttachConsole(console);
  EXPECT_EQ(GetKey(), 0);
  EXPECT_FALSE(ScanCodePending());
  EXPECT_EQ(GetKey(), 'y');
}

TEST(GetKey, AltLetterIsAnExtendedKeyNeverTheLetter) {
  FakeConsole console("\x1bn");
  AttachConsole(console);
  EXPECT_EQ(GetKey(), 0);
  EXPECT_TRUE(ScanCodePending());
  EXPECT_EQ(GetKey(), 49);  // Alt-N on the PC
}

struct WholeCase {
  const char* Name;
  std::string Keys;
  std::string Character;  // what WholeCharacter gives after the first GetKey
  int NextKey;            // what the GetKey after it returns
};

void PrintTo(const WholeCase& c, std::ostream* os) {
  *os << c.Name;
}

class WholeCharacterTest : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeCharacterTest, TakesTheWholeCharacterAndNothingMore) {
  FakeConsole console(GetParam().Keys);
  AttachConsole(console);
  EXPECT_EQ(WholeCharacter(GetKey()), GetParam().Character);
  EXPECT_EQ(GetKey(), GetParam().NextKey);
  EXPECT_EQ(console.output, "");
}

// The answer to the overwrite question is taken as GetKey and WholeCharacter: a line read after
// it must not find the scan code of Alt+8 (127) and store or echo it.
TEST(WholeCharacter, LeavesNoScanCodeForALineReadAfterIt) {
  FakeConsole console(std::vector<std::string>{std::string("\x1b\x38"), "ab\r"});
  AttachConsole(console);
  EXPECT_EQ(WholeCharacter(GetKey()), std::string(1, '\0'));
  EXPECT_FALSE(ScanCodePending());
  EXPECT_EQ(ReadLine(255), "ab");
  EXPECT_EQ(console.output, "ab\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WholeCharacterTest,
    testing::Values(WholeCase{"Ascii", "yz", "y", 'z'},
                    WholeCase{"TwoByteUtf8", "\xc3\xa9z", "\xc3\xa9", 'z'},
                    WholeCase{"ThreeByteUtf8", "\xe6\x97\xa5z", "\xe6\x97\xa5", 'z'},
                    WholeCase{"UnfinishedUtf8", "\xe6\x97z", "\xe6\x97", 'z'},
                    WholeCase{"StrayByte", "\xe9z", "\xe9", 'z'},
                    WholeCase{"ExtendedKey", "\x1bOPz", std::string(1, '\0'), 'z'},
                    WholeCase{"AltDigit", "\x1b\x38z", std::string(1, '\0'), 'z'},
                    WholeCase{"Nul", std::string("\0z", 2), std::string(1, '\0'), 'z'}),
    [](const testing::TestParamInfo<WholeCase>& row) { return std::string(row.param.Name); });

TEST(ConsoleOutput, WritesTextNumbersAndLineEnds) {
  FakeConsole console("", true);
  AttachConsole(console);
  ClearScreen();
  WriteText("Frequency:  ");
  WriteInteger(-5);
  WriteInteger(0);
  WriteInteger(-2147483647 - 1);
  WriteChar('N');
  WriteChar(0);
  WriteChar(27);
  WriteLineEnd();
  EXPECT_EQ(console.output, "\x1b[H\x1b[2JFrequency:  -50-2147483648N  \r\n");
}

struct CharCase {
  const char* Name;
  std::uint8_t Character;
  std::string Shown;
};

void PrintTo(const CharCase& c, std::ostream* os) {
  *os << c.Name;
}

class WriteCharTest : public testing::TestWithParam<CharCase> {};

// The four controls the screen acts on pass; any other control code, which a terminal could
// take for the start of a sequence or act on, is shown as a blank cell.
TEST_P(WriteCharTest, ShowsOtherControlCodesAsBlanks) {
  FakeConsole console("", true);
  AttachConsole(console);
  WriteChar(GetParam().Character);
  EXPECT_EQ(console.output, GetParam().Shown);
}

const CharCase kCharCases[] = {
    {"Delete", 0x7F, " "},    {"UnitSeparator", 0x1F, " "}, {"CarriageReturn", '\r', "\r"},
    {"LineFeed", '\n', "\n"}, {"Backspace", '\b', "\b"},    {"Bell", '\a', "\a"},
    {"Tilde", '~', "~"},      {"HighByte", 0x80, "\x80"},
};

INSTANTIATE_TEST_SUITE_P(Characters, WriteCharTest, testing::ValuesIn(kCharCases),
                         [](const testing::TestParamInfo<CharCase>& row) {
                           return std::string(row.param.Name);
                         });

TEST(ConsoleOutput, ClearScreenWritesNothingWithoutTerminal) {
  FakeConsole console("", false);
  AttachConsole(console);
  ClearScreen();
  EXPECT_EQ(console.output, "");
}

TEST(UpperAsciiTest, MapsOnlyAsciiLetters) {
  EXPECT_EQ(UpperAscii('n'), 'N');
  EXPECT_EQ(UpperAscii('z'), 'Z');
  EXPECT_EQ(UpperAscii('N'), 'N');
  EXPECT_EQ(UpperAscii('1'), '1');
  EXPECT_EQ(UpperAscii(132), 132);
  EXPECT_EQ(UpperAscii(0), 0);
}

using ConsoleBreakDeathTest = testing::Test;

TEST(ConsoleBreakDeathTest, ClosedInputEndsWithBreakCode) {
  EXPECT_EXIT(
      {
        FakeConsole console("ab");
        AttachConsole(console);
        ReadLine(255);
      },
      testing::ExitedWithCode(255), "");
}

TEST(ConsoleBreakDeathTest, BreakRequestIsActedOnAtTheNextOutput) {
  EXPECT_EXIT(
      {
        FakeConsole console("");
        AttachConsole(console);
        BreakRequest = 1;
        WriteText("x");
        std::_Exit(0);  // not reached
      },
      testing::ExitedWithCode(255), "");
}

}  // namespace
