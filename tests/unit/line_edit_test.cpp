// Editing a name at the prompt, key by key: after every burst of keys the line must hold what
// the keys made of it, and the screen must show exactly the prompt and that line, with the
// cursor before the character it stands at, as if the line had been typed fresh on xterm and the
// cursor moved there. Checked on a model of an xterm screen and on one of the Linux console, on
// screens narrow enough that the line wraps.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "console.h"
#include "fake_console.h"
#include "program_texts.h"
#include "screen_model.h"
#include "utf8_locale.h"

namespace {

using testsupport::ScreenModel;
using testsupport::Terminal;

constexpr int kRows = 8;

const std::string kLeft = "\x1b[D";
const std::string kRight = "\x1b[C";
const std::string kUp = "\x1b[A";
const std::string kDown = "\x1b[B";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kDelete = "\x1b[3~";
const std::string kCtrlLeft = "\x1b[1;5D";
const std::string kCtrlRight = "\x1b[1;5C";
const std::string kAltB =
    "\x1b"
    "b";
const std::string kAltF =
    "\x1b"
    "f";
const std::string kBackspace = "\x7f";
const std::string kEscape = "\x1b";
const std::string kCtrlA = "\x01";
const std::string kCtrlE = "\x05";
const std::string kCtrlK = "\x0b";
const std::string kCtrlU = "\x15";
const std::string kCtrlW = "\x17";
const std::string kWide = "\xe6\x97\xa5";  // two columns
const std::string kAcute = "\xcc\x81";     // a combining mark

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) {
    repeated += text;
  }
  return repeated;
}

struct EditCase {
  const char* Name;
  int Columns;
  std::string Prompt;
  std::string Recalled;  // what Up brings
  // Bursts of keys, and the line each leaves, "|" standing for the cursor (an ESC that ends a
  // burst is the Escape key). After the last burst, Enter.
  std::vector<std::pair<std::string, std::string>> Edits;
};

void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.Name;
}

std::string WithoutCursor(const std::string& marked) {
  return marked.substr(0, marked.find('|')) + marked.substr(marked.find('|') + 1);
}

// The screen right after typing the line behind the prompt, with the cursor where typing the
// part before "|" leaves it; before a line's first character behind a prompt that ends in the
// last column, at the start of the next row, where that character stands.
std::string Fresh(const EditCase& c, const std::string& marked) {
  ScreenModel whole(kRows, c.Columns);
  whole.Feed(c.Prompt + WithoutCursor(marked));
  ScreenModel upToCursor(kRows, c.Columns);
  const std::string before = marked.substr(0, marked.find('|'));
  upToCursor.Feed(c.Prompt + before);
  if (before.empty() && upToCursor.Picture().find("wrap pending") != std::string::npos) {
    upToCursor.Feed("\r\n");
  }
  const std::string cells = whole.Picture();
  const std::string cursor = upToCursor.Picture();
  const auto lastLine = [](const std::string& picture) { return picture.rfind("cursor "); };
  return cells.substr(0, lastLine(cells)) + cursor.substr(lastLine(cursor));
}

class LineEditTest : public testing::TestWithParam<std::tuple<EditCase, Terminal>> {};

TEST_P(LineEditTest, LineAndScreenAfterEveryEdit) {
  const auto& [c, terminal] = GetParam();
  for (const auto& edit : c.Edits) {
    if (testsupport::HasNonAscii(edit.first + edit.second) && !testsupport::Utf8LocaleAvailable()) {
      GTEST_SKIP() << testsupport::kNoUtf8Locale;
    }
  }
  std::vector<std::string> bursts;
  for (const auto& edit : c.Edits) {
    bursts.push_back(edit.first);
  }
  bursts.push_back("\r");
  FakeConsole console(bursts);
  console.columns = c.Columns;
  AttachConsole(console);
  WriteText(c.Prompt);
  const std::string line = ReadLine(255, c.Recalled);
  EXPECT_EQ(line, WithoutCursor(c.Edits.back().second));
  ASSERT_EQ(console.screenBeforeBurst.size(), bursts.size());
  for (std::size_t i = 0; i < c.Edits.size(); ++i) {
    SCOPED_TRACE("after keys " + std::to_string(i + 1) + ", " + c.Edits[i].second);
    ScreenModel screen(kRows, c.Columns, terminal);
    screen.Feed(console.output.substr(0, console.screenBeforeBurst[i + 1]));
    EXPECT_EQ(screen.Picture(), Fresh(c, c.Edits[i].second));
    EXPECT_TRUE(screen.Problems().empty()) << screen.Problems().front();
  }
  // Enter puts the line end after the whole line, wherever the cursor stood.
  ScreenModel screen(kRows, c.Columns, terminal);
  screen.Feed(console.output);
  ScreenModel fresh(kRows, c.Columns);
  fresh.Feed(c.Prompt + line);
  if (line.empty() && fresh.Picture().find("wrap pending") != std::string::npos) {
    fresh.Feed("\r\n");  // an empty line starts at the next row, as in Fresh
  }
  fresh.Feed("\r\n");
  EXPECT_EQ(screen.Picture(), fresh.Picture());
}

const std::string kSourcePrompt = testsupport::kKestrinTexts.SourcePrompt;
const std::string kTargetPrompt = testsupport::kKestrinTexts.TargetPrompt;
const std::string k126 = std::string(126, 'a');

const EditCase kEditCases[] = {
    {"InsertAndEraseInsideAWrappedLine",
     10,
     "> ",
     "",
     {{"abcdefghijklmnop", "abcdefghijklmnop|"},
      {kHome, "|abcdefghijklmnop"},
      {"X", "X|abcdefghijklmnop"},
      // The cursor before a character that starts the next row: on the last column, the wrap
      // pending, as typing leaves it.
      {Repeat(kRight, 7), "Xabcdefg|hijklmnop"},
      {"Y", "XabcdefgY|hijklmnop"},
      {kBackspace, "Xabcdefg|hijklmnop"},
      {kDelete, "Xabcdefg|ijklmnop"},
      {kLeft + kLeft + kLeft, "Xabcd|efgijklmnop"},
      {kEnd, "Xabcdefgijklmnop|"},
      {kLeft + kLeft, "Xabcdefgijklmn|op"},
      {kEscape, "|"},
      {"ok", "ok|"}}},
    {"HomeAndEndInEveryForm",
     80,
     kSourcePrompt,
     "",
     {{"abc", "abc|"},
      {"\x1bOH", "|abc"},
      {"\x1bOF", "abc|"},
      {"\x1b[1~", "|abc"},
      {"\x1b[4~", "abc|"},
      {"\x1b[7~", "|abc"},
      {"\x1b[8~", "abc|"},
      {kCtrlA, "|abc"},
      {kCtrlE, "abc|"},
      {kRight, "abc|"},
      {kHome + kLeft, "|abc"}}},
    {"WordMoves",
     80,
     kSourcePrompt,
     "",
     {{"ab cd/ef", "ab cd/ef|"},
      {kCtrlLeft, "ab cd/|ef"},
      {kAltB, "ab |cd/ef"},
      {kCtrlLeft + kCtrlLeft, "|ab cd/ef"},
      {kAltF, "ab| cd/ef"},
      {kCtrlRight, "ab cd|/ef"},
      {kCtrlRight + kCtrlRight, "ab cd/ef|"},
      // A character of a byte of 128 or more is a letter.
      {"-\xc3\xa4" + kWide + "1", "ab cd/ef-\xc3\xa4" + kWide + "1|"},
      {kCtrlLeft, "ab cd/ef-|\xc3\xa4" + kWide + "1"}}},
    {"KillKeys",
     80,
     kSourcePrompt,
     "",
     {{"music/old/tak", "music/old/tak|"},
      {kCtrlW, "music/old/|"},
      {kCtrlW, "music/|"},
      {"x", "music/x|"},
      {kLeft + kLeft, "music|/x"},
      {kCtrlK, "music|"},
      {kLeft + kLeft, "mus|ic"},
      {kCtrlU, "|ic"},
      {kCtrlE + " a  b  ", "ic a  b  |"},
      {kCtrlW, "ic a  |"},
      {kCtrlW, "ic |"},
      {kCtrlW, "|"}}},
    {"KillKeysAcrossRows",
     10,
     "> ",
     "",
     {{"abcdefghijklmnopqrstu", "abcdefghijklmnopqrstu|"},
      {Repeat(kLeft, 5), "abcdefghijklmnop|qrstu"},
      {kCtrlU, "|qrstu"},
      {"abcdefghijklmnop", "abcdefghijklmnop|qrstu"},
      {kCtrlA + kRight + kCtrlK, "a|"}}},
    {"WideCharactersAndMarksMoveWhole",
     10,
     "> ",
     "",
     {{Repeat(kWide, 5) + "e" + kAcute, Repeat(kWide, 5) + "e" + kAcute + "|"},
      {kLeft, Repeat(kWide, 5) + "|e" + kAcute},
      {kLeft, Repeat(kWide, 4) + "|" + kWide + "e" + kAcute},
      {"x", Repeat(kWide, 4) + "x|" + kWide + "e" + kAcute},
      {kDelete, Repeat(kWide, 4) + "x|e" + kAcute},
      {kDelete, Repeat(kWide, 4) + "x|"},
      {kLeft + kLeft + kBackspace, Repeat(kWide, 2) + "|" + kWide + "x"},
      {kHome + "e" + kAcute, "e" + kAcute + "|" + Repeat(kWide, 3) + "x"},
      {kBackspace, "e|" + Repeat(kWide, 3) + "x"},
      {kHome + kDelete, "|" + Repeat(kWide, 3) + "x"}}},
    {"PromptEndingInTheLastColumn",
     10,
     "123456789>",
     "",
     {{"abcdefghijk", "abcdefghijk|"},
      {kHome, "|abcdefghijk"},
      {kDelete, "|bcdefghijk"},
      {"Z", "Z|bcdefghijk"},
      {kCtrlU, "|bcdefghijk"},
      {kCtrlK, "|"}}},
    // A character that would break a cap is dropped wherever the cursor stands.
    {"CharacterCapHoldsAtTheCursor",
     80,
     kSourcePrompt,
     "",
     {{k126, k126 + "|"}, {kHome + "x", "|" + k126}, {kDelete + "xy", "x|" + k126.substr(1)}}},
    {"ByteCapHoldsAtTheCursor",
     80,
     kSourcePrompt,
     "",
     {{Repeat(kWide, 85), Repeat(kWide, 85) + "|"},
      {kHome + "a", "|" + Repeat(kWide, 85)},
      {kBackspace, "|" + Repeat(kWide, 85)},
      {kDelete + "abcd", "abc|" + Repeat(kWide, 84)}}},
    {"UpRecallsTheSourceNameAndDownGivesTheLineBack",
     40,
     kTargetPrompt,
     "in.voc",
     {{"o", "o|"},
      {kLeft + kUp, "in.voc|"},
      {kBackspace + kBackspace + kBackspace + "qob", "in.qob|"},
      {kUp, "in.qob|"},
      {kDown, "|o"},
      {kDown, "|o"},
      {kUp + kHome + "x", "x|in.voc"}}},
    {"UpAndDownChangeNothingWithoutARecalledName",
     80,
     kSourcePrompt,
     "",
     {{"ab" + kLeft, "a|b"}, {kUp, "a|b"}, {kDown, "a|b"}}},
    {"OtherKeysChangeNothing",
     80,
     kSourcePrompt,
     "",
     {{"ab" + kLeft, "a|b"},
      {"\x1bOP\x1b[15~\x1b[24~\x1b[5~\x1b[6~\x1b[2~\t\x1b[Z\x03\x02\x1a", "a|b"},
      {"c", "ac|b"}}},
};

INSTANTIATE_TEST_SUITE_P(Edits, LineEditTest,
                         testing::Combine(testing::ValuesIn(kEditCases),
                                          testing::Values(Terminal::kXterm,
                                                          Terminal::kLinuxConsole)),
                         [](const testing::TestParamInfo<std::tuple<EditCase, Terminal>>& row) {
                           return std::string(std::get<0>(row.param).Name) +
                                  (std::get<1>(row.param) == Terminal::kXterm ? "_Xterm"
                                                                              : "_LinuxConsole");
                         });

// An edit inside a wrapped line goes back, erases, draws the rest of the line and puts the cursor
// back: the terminal gets all of it in one write, so that it never shows half of the line.
TEST(LineEditOutput, EachEditReachesTheTerminalInOneWrite) {
  FakeConsole console(
      std::vector<std::string>{"abcdefghijklmnop", kHome, "X", kDelete, kEnd, "\r"});
  console.columns = 10;
  AttachConsole(console);
  WriteText("> ");
  EXPECT_EQ(ReadLine(255), "Xbcdefghijklmnop");
  ASSERT_EQ(console.writesBeforeBurst.size(), 6u);
  for (std::size_t i = 1; i + 1 < console.writesBeforeBurst.size(); ++i) {
    EXPECT_EQ(console.writesBeforeBurst[i + 1] - console.writesBeforeBurst[i], 1u) << "burst " << i;
  }
}

// The kill and word-erase characters are the terminal's: changed, the new one erases and the
// old one is an ignored control code; disabled, it is no key at all.
TEST(LineEditKillCharacters, FollowTheTerminal) {
  FakeConsole console(std::vector<std::string>{"junk\x18", "dir/in.v" + kCtrlW + kCtrlU, "oc\r"});
  console.killCharacters = KillCharacters{0x18, -1};
  AttachConsole(console);
  EXPECT_EQ(ReadLine(255), "dir/in.voc");
}

}  // namespace
