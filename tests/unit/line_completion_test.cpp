// Tab and pastes at a name prompt, key by key: what the line holds and what the screen shows
// after each key, on a model of an xterm screen, with a folder listing built in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "fake_console.h"
#include "screen_model.h"

namespace {

using testsupport::ScreenModel;

struct TabCase {
  const char* Name;
  TabCompletion Completion;
  int Columns;
  int Rows;
  // Bursts of keys, each with the bytes that, written on a fresh screen, show what the screen
  // must show after it (the prompt "> " included). After the last burst, Enter.
  std::vector<std::pair<std::string, std::string>> Keys;
  std::string Line;  // the line Enter returns
  int Bells;
};

void PrintTo(const TabCase& c, std::ostream* os) {
  *os << c.Name;
}

const std::map<std::string, std::vector<FolderEntry>> kFolders = {
    {"",
     {{"notes.txt", false},
      {"noise.voc", false},
      {"noise.qob", false},
      {"music", true},
      {".hidden", false},
      {"bad\xffname", false}}},
    {"long/",
     {{"name-long1", false},
      {"name-long2", false},
      {"name-long3", false},
      {"name-long4", false},
      {"name-long5", false}}},
};

class LineCompletionTest : public testing::TestWithParam<TabCase> {};

TEST_P(LineCompletionTest, LineAndScreenAfterEachKey) {
  const TabCase& c = GetParam();
  std::vector<std::string> bursts;
  for (const auto& key : c.Keys) {
    bursts.push_back(key.first);
  }
  bursts.push_back("\r");
  FakeConsole console(bursts);
  console.columns = c.Columns;
  console.rows = c.Rows;
  console.completion = c.Completion;
  console.folders = kFolders;
  AttachConsole(console);
  WriteText("> ");
  EXPECT_EQ(ReadLine(255), c.Line);
  ASSERT_EQ(console.screenBeforeBurst.size(), bursts.size());
  for (std::size_t i = 0; i < c.Keys.size(); ++i) {
    SCOPED_TRACE("after keys " + std::to_string(i + 1));
    ScreenModel screen(c.Rows, c.Columns);
    screen.Feed(console.output.substr(0, console.screenBeforeBurst[i + 1]));
    ScreenModel fresh(c.Rows, c.Columns);
    fresh.Feed(c.Keys[i].second);
    EXPECT_EQ(screen.Picture(), fresh.Picture());
    EXPECT_TRUE(screen.Problems().empty()) << screen.Problems().front();
  }
  EXPECT_EQ(std::count(console.output.begin(), console.output.end(), '\a'), c.Bells);
}

const std::string kNoList = "noise.qob  noise.voc  notes.txt";

const TabCase kTabCases[] = {
    {"OneCandidateIsCompleted",
     TabCompletion::kShell,
     40,
     8,
     {{"mu", "> mu"}, {"\t", "> music/"}, {"t\t", "> music/t"}},
     "music/t",
     1},
    // A byte the echo cannot show goes in as it is, shown as typing it shows it.
    {"ANameWithAByteTheEchoCannotShow",
     TabCompletion::kShell,
     40,
     8,
     {{"ba\t", "> bad?name"}},
     "bad\xffname",
     0},
    {"CommonStartThenBellThenList",
     TabCompletion::kShell,
     40,
     8,
     {{"no", "> no"}, {"\t", "> no"}, {"\t", "> no\r\n" + kNoList + "\r\n> no"}},
     "no",
     1},
    {"TheListLeavesTheCursorWhereItWas",
     TabCompletion::kShell,
     40,
     8,
     {{"nox\x1b[D", "> nox\b"},
      {"\t", "> nox\b"},
      {"\t", "> nox\r\n" + kNoList + "\r\n> nox\b"},
      {"i", "> nox\r\n" + kNoList + "\r\n> noix\b"}},
     "noix",
     1},
    {"TheListGoesBelowAllRowsOfTheLine",
     TabCompletion::kShell,
     12,
     10,
     {{"noxxxxxxxxxx\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D",
       "> noxxxxxxxxxx\x1b[A\x1b[5G"},
      {"\t", "> noxxxxxxxxxx\x1b[A\x1b[5G"},
      {"\t",
       "> noxxxxxxxxxx\r\nnoise.qob\r\nnoise.voc\r\nnotes.txt\r\n> noxxxxxxxxxx\x1b[A\x1b[5G"}},
     "noxxxxxxxxxx",
     1},
    {"AKeyBetweenTwoTabsListsNothing",
     TabCompletion::kShell,
     40,
     8,
     {{"no\t", "> no"}, {"x\x7f", "> no"}, {"\t", "> no"}},
     "no",
     2},
    {"TheListTakesAtMostTheScreensRowsLessThree",
     TabCompletion::kShell,
     12,
     6,
     {{"long/n\t", "> long/name-long"},
      {"\t", "> long/name-long"},
      {"\t",
       "> long/name-long\r\nname-long1\r\nname-long2\r\nname-long3\r\n(2 more)\r\n> "
       "long/name-long"}},
     "long/name-long",
     1},
    {"NoCandidateRingsAndInsertsNothing",
     TabCompletion::kShell,
     40,
     8,
     {{"zz\t", "> zz"}, {"\t", "> zz"}},
     "zz",
     2},
    {"ShiftTabIsNoKeyInTheShellsWay",
     TabCompletion::kShell,
     40,
     8,
     {{"mu\x1b[Z", "> mu"}},
     "mu",
     0},
    {"CyclingPutsEachCandidateInPlaceOfThePart",
     TabCompletion::kCycling,
     40,
     8,
     {{"NO", "> NO"},
      {"\t", "> noise.qob"},
      {"\t", "> noise.voc"},
      {"\x1b[Z", "> noise.qob"},
      {"x", "> noise.qobx"},
      {"\t", "> noise.qobx"}},
     "noise.qobx",
     0},
    {"CyclingBeforeTheCursorKeepsTheRest",
     TabCompletion::kCycling,
     40,
     8,
     {{"mu.bak\x1b[D\x1b[D\x1b[D\x1b[D", "> mu.bak\b\b\b\b"}, {"\t", "> music.bak\b\b\b\b"}},
     "music.bak",
     0},
    {"CyclingInAFolder",
     TabCompletion::kCycling,
     40,
     8,
     {{"long/N\t", "> long/name-long1"}, {"\t", "> long/name-long2"}},
     "long/name-long2",
     0},
    {"CyclingWithoutACandidateChangesNothing",
     TabCompletion::kCycling,
     40,
     8,
     {{"zz\t", "> zz"}},
     "zz",
     0},
    // A paste goes in at the cursor as if typed, its control codes dropped: its line end is no
    // Enter.
    {"PasteAtTheCursor",
     TabCompletion::kShell,
     40,
     8,
     {{"ae\x1b[D", "> ae\b"}, {"\x1b[200~b\r\nc\x1b[201~", "> abce\b"}, {"d", "> abcde\b"}},
     "abcde",
     0},
    {"DroppedFile",
     TabCompletion::kShell,
     40,
     8,
     {{"\x1b[200~'/tmp/my take.voc' \x1b[201~", "> /tmp/my take.voc"}},
     "/tmp/my take.voc",
     0},
    {"PasteInTheCyclingWay",
     TabCompletion::kCycling,
     40,
     8,
     {{"\x1b[200~in.voc\r\x1b[201~", "> in.voc"}},
     "in.voc",
     0},
};

INSTANTIATE_TEST_SUITE_P(Keys, LineCompletionTest, testing::ValuesIn(kTabCases),
                         [](const testing::TestParamInfo<TabCase>& row) {
                           return std::string(row.param.Name);
                         });

// A paste at the overwrite question is no answer: it is dropped whole, and the key after it is
// the answer.
TEST(GetKeyPaste, APasteIsNoAnswer) {
  FakeConsole console("\x1b[200~y\r\x1b[201~n");
  AttachConsole(console);
  EXPECT_EQ(GetKey(), 'n');
  EXPECT_EQ(console.output, "");
}

}  // namespace
