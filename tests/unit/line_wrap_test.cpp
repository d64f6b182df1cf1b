// Line input on a screen narrower than the name: after every edit the screen must show exactly
// the prompt and the line, with the cursor where the next character will go, as if the line had
// been typed fresh on xterm. Checked on a model of an xterm screen, which has no reverse wrap,
// and on one of the Linux console, which cuts a two-column character at the last column.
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

struct WrapCase {
  const char* Name;
  int Columns;
  std::string Prompt;
  // Bursts of keys, and the line each leaves (an ESC that ends a burst is the Escape key). After
  // the last burst, Enter.
  std::vector<std::pair<std::string, std::string>> Edits;
};

void PrintTo(const WrapCase& c, std::ostream* os) {
  *os << c.Name;
}

// The screen as it is right after typing `line` behind the prompt. One exception: with the whole
// line taken back behind a prompt that ends in the last column, the cursor is left at the start
// of the next row, where the next character goes, instead of holding the wrap on the prompt's
// last character, which line input does not draw.
std::string Fresh(const WrapCase& c, const std::string& line) {
  ScreenModel screen(kRows, c.Columns);
  screen.Feed(c.Prompt + line);
  if (line.empty() && screen.Picture().find("wrap pending") != std::string::npos) {
    screen.Feed("\r\n");
  }
  return screen.Picture();
}

class LineWrapTest : public testing::TestWithParam<std::tuple<WrapCase, Terminal>> {};

TEST_P(LineWrapTest, ScreenShowsPromptAndLineAfterEveryEdit) {
  const auto& [c, terminal] = GetParam();
  for (const auto& edit : c.Edits) {
    if (testsupport::HasNonAscii(edit.first) && !testsupport::Utf8LocaleAvailable()) {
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
  const std::string line = ReadLine(255);
  EXPECT_EQ(line, c.Edits.back().second);
  ASSERT_EQ(console.screenBeforeBurst.size(), bursts.size());
  for (std::size_t i = 0; i < c.Edits.size(); ++i) {
    SCOPED_TRACE("after keys " + std::to_string(i + 1));
    ScreenModel screen(kRows, c.Columns, terminal);
    screen.Feed(console.output.substr(0, console.screenBeforeBurst[i + 1]));
    EXPECT_EQ(screen.Picture(), Fresh(c, c.Edits[i].second));
    EXPECT_TRUE(screen.Problems().empty()) << screen.Problems().front();
  }
}

const std::string kSourcePrompt = testsupport::kKestrinTexts.SourcePrompt;
const std::string k44 = std::string(44, 'a');
const std::string kWide = "\xe6\x97\xa5";        // two columns
const std::string kAcute = "\xcc\x81";           // a combining mark
const std::string kRocket = "\xf0\x9f\x9a\x80";  // U+1F680, two columns
const std::string kMark = "\xe1\xb7\x80";        // U+1DC0, a combining mark
const std::string kBackspace = "\x7f";
const std::string kEscape = "\x1b";

// Types `text` one character a burst, then takes it all back with Backspace, one a burst.
std::vector<std::pair<std::string, std::string>> TypeAndTakeBack(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> edits;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    edits.emplace_back(text.substr(i - 1, 1), text.substr(0, i));
  }
  for (std::size_t i = text.size(); i > 0; --i) {
    edits.emplace_back(kBackspace, text.substr(0, i - 1));
  }
  edits.emplace_back(kBackspace, "");
  return edits;
}

const WrapCase kWrapCases[] = {
    {"NameEndingInTheLastColumnThenBackspace",
     80,
     kSourcePrompt,
     {{k44 + "Z", k44 + "Z"}, {kBackspace, k44}, {"b", k44 + "b"}, {kBackspace, k44}}},
    {"EscapeOnANameOverTwoRowsThenANewName",
     80,
     kSourcePrompt,
     {{k44 + "ZYX", k44 + "ZYX"}, {kEscape, ""}, {"src.voc", "src.voc"}}},
    {"BackspaceAcrossThreeRows", 10, "> ", TypeAndTakeBack("abcdefghijklmnopqrst")},
    {"PromptEndingInTheLastColumn", 10, "123456789>", TypeAndTakeBack("abcdefghijk")},
    {"WideCharactersEndingInTheLastColumn",
     10,
     "> ",
     {{kWide + kWide + kWide + kWide, kWide + kWide + kWide + kWide},
      {kWide, kWide + kWide + kWide + kWide + kWide},
      {kBackspace, kWide + kWide + kWide + kWide},
      {"x", kWide + kWide + kWide + kWide + "x"},
      {kBackspace, kWide + kWide + kWide + kWide},
      {kBackspace, kWide + kWide + kWide},
      {kEscape, ""}}},
    {"WideCharacterThatDoesNotFitInTheLastColumn",
     10,
     "ab>",
     {{kWide + kWide + kWide, kWide + kWide + kWide},
      {kWide, kWide + kWide + kWide + kWide},
      {kBackspace, kWide + kWide + kWide},
      {"x", kWide + kWide + kWide + "x"},
      {kWide, kWide + kWide + kWide + "x" + kWide},
      {kBackspace, kWide + kWide + kWide + "x"},
      {kBackspace, kWide + kWide + kWide},
      {kWide + "y", kWide + kWide + kWide + kWide + "y"},
      {kEscape, ""}}},
    {"ThreeRocketsThenThreeBackspaces",
     80,
     kSourcePrompt,
     {{kRocket + kRocket + kRocket, kRocket + kRocket + kRocket},
      {kBackspace, kRocket + kRocket},
      {kBackspace, kRocket},
      {kBackspace, ""}}},
    {"TwoMarkedLettersThenFourBackspaces",
     80,
     kSourcePrompt,
     {{"e" + kMark + "e" + kMark, "e" + kMark + "e" + kMark},
      {kBackspace, "e" + kMark + "e"},
      {kBackspace, "e" + kMark},
      {kBackspace, "e"},
      {kBackspace, ""}}},
    // The prompt fills the row: the name starts the next one and runs over two rows.
    {"EscapeOverTwoRowsBehindAPromptEndingInTheLastColumn",
     35,
     kSourcePrompt,
     {{std::string(40, 'n'), std::string(40, 'n')}, {kEscape, ""}, {"x", "x"}}},
    // The two-column character does not fit in the last column and starts the next row; Backspace
    // takes its mark off and draws it again there.
    {"CombiningMarkOnATwoColumnCharacterWrappedFromTheLastColumn",
     10,
     "12345678>",
     {{kWide, kWide},
      {kAcute, kWide + kAcute},
      {kBackspace, kWide},
      {"x", kWide + "x"},
      {kBackspace, kWide},
      {kAcute, kWide + kAcute},
      {kBackspace, kWide},
      {kBackspace, ""}}},
    {"CombiningMarkInTheLastColumn",
     10,
     "> ",
     {{"abcdefge" + kAcute, "abcdefge" + kAcute},
      {kBackspace, "abcdefge"},
      {"h", "abcdefgeh"},
      {kBackspace, "abcdefge"},
      {kBackspace, "abcdefg"}}},
};

INSTANTIATE_TEST_SUITE_P(Screens, LineWrapTest,
                         testing::Combine(testing::ValuesIn(kWrapCases),
                                          testing::Values(Terminal::kXterm,
                                                          Terminal::kLinuxConsole)),
                         [](const testing::TestParamInfo<std::tuple<WrapCase, Terminal>>& row) {
                           return std::string(std::get<0>(row.param).Name) +
                                  (std::get<1>(row.param) == Terminal::kXterm ? "_Xterm"
                                                                              : "_LinuxConsole");
                         });

// The model itself, on a screen of 3 rows and 5 columns, where the erase depends on xterm's ways.
struct ModelCase {
  const char* Name;
  std::string Bytes;
  std::string Picture;
};

void PrintTo(const ModelCase& c, std::ostream* os) {
  *os << c.Name;
}

class ScreenModelTest : public testing::TestWithParam<ModelCase> {};

TEST_P(ScreenModelTest, FollowsXterm) {
  ScreenModel screen(3, 5);
  screen.Feed(GetParam().Bytes);
  EXPECT_EQ(screen.Picture(), GetParam().Picture);
  EXPECT_TRUE(screen.Problems().empty());
}

const ModelCase kModelCases[] = {
    {"LastColumnHoldsThePendingWrap", "abcde", "abcde|\n|\n|\ncursor 1,5 wrap pending\n"},
    {"PendingWrapThenCharacter", "abcdef", "abcde|\nf|\n|\ncursor 2,2\n"},
    // Backspace from the pending wrap lands on the second-to-last column: the fault of a plain
    // BS SP BS there.
    {"BackspaceAtPendingWrap", "abcde\b \b", "abc e|\n|\n|\ncursor 1,4\n"},
    {"BackspaceStopsAtTheFirstColumn", "abcdef\b\b", "abcde|\nf|\n|\ncursor 2,1\n"},
    {"WideCharacterThatDoesNotFitGoesToTheNextRow", "abcd" + kWide,
     "abcd|\n" + kWide + "|\n|\ncursor 2,3\n"},
    {"UpToAColumnAndEraseBelow", "abcdefgh\x1b[A\x1b[3G\x1b[J", "ab|\n|\n|\ncursor 1,3\n"},
    {"ForwardBackDownAndEraseLine", "abcde\x1b[2D\x1b[B\x1b[9Cx\x1b[4D\x1b[K",
     "abcde|\n|\n|\ncursor 2,1\n"},
    {"ScrollsAtTheBottom", "a\r\nb\r\nc\r\nd", "b|\nc|\nd|\ncursor 3,2\n"},
};

INSTANTIATE_TEST_SUITE_P(Bytes, ScreenModelTest, testing::ValuesIn(kModelCases),
                         [](const testing::TestParamInfo<ModelCase>& row) {
                           return std::string(row.param.Name);
                         });

// The Linux console's model: a two-column character is its glyph and a blank, and one that starts
// in the last column is cut in two.
TEST(ScreenModelTest, LinuxConsoleCutsATwoColumnCharacterAtTheLastColumn) {
  ScreenModel screen(3, 5, Terminal::kLinuxConsole);
  screen.Feed("ab" + kWide + kWide + "x");
  EXPECT_EQ(screen.Picture(), "ab" + kWide + kWide + "|\n x|\n|\ncursor 2,3\n");
  EXPECT_TRUE(screen.Problems().empty());
  ScreenModel fits(3, 5, Terminal::kLinuxConsole);
  fits.Feed("abc" + kWide + "x");
  EXPECT_EQ(fits.Picture(), "abc" + kWide + "|\nx|\n|\ncursor 2,2\n");
}

// Without a terminal there is no screen width, and no byte of a line is a key that edits it:
// Backspace and Escape are control codes the line holds, and the echo runs on unwrapped.
TEST(LineWrapWithoutTerminal, LongLineIsTakenAsWrittenWithoutARightEdge) {
  FakeConsole console(std::vector<std::string>{std::string(100, 'x') + kBackspace, kEscape, "\n"},
                      false);
  console.columns = 10;
  AttachConsole(console);
  EXPECT_EQ(ReadLine(255), std::string(100, 'x'));
  EXPECT_TRUE(LineInputHeldControl());
  EXPECT_EQ(console.output, std::string(100, 'x') + "??\r\n");
}

}  // namespace
