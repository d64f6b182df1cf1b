// Tab at a name prompt, on a folder listing built in the test: what the shell's Tab inserts,
// when it rings, the list of candidates, and the Windows console's cycle.
#include "name_completion.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "utf8_locale.h"

namespace {

// Folders by name ("" the current one); any other folder cannot be listed.
const std::map<std::string, std::vector<FolderEntry>> kFolders = {
    {"",
     {{"music", true},
      {"notes.txt", false},
      {"noise.voc", false},
      {"noise.qob", false},
      {"Nova", false},
      {".hidden", false},
      {".config", true},
      {".", true},
      {"..", true},
      {"\xc3\xa9t\xc3\xa9.voc", false},
      {"\xc3\xa9t\xc3\xa8.voc", false}}},
    {"music/", {{"old", true}, {"take1.voc", false}, {"link-to-old", true}}},
    {"/", {{"tmp", true}}},
    {"music/old/", {}},
    {"C:", {{"notes", false}}},
    {"music\\", {{"take1.voc", false}}},
};

// A folder is found only by its exact key, so the separator that ends it is part of the name:
// "music/" is listed and "music" is not. No value means the folder cannot be listed, while
// "music/old/" gives an empty list.
std::optional<std::vector<FolderEntry>> FakeListing(const std::string& folder) {
  const auto found = kFolders.find(folder);
  if (found == kFolders.end()) {
    return std::nullopt;
  }
  return found->second;
}

// More room than any completion in these tables needs, so only the rows that name their own
// LineRoom test the caps.
constexpr LineRoom kRoomy{126, 255};

struct ShellCase {
  const char* Name;
  std::string Before;
  // What may still be added after Before, in characters and then in bytes. Text already typed does
  // not count: "not" with {6, 6} still takes the six of "es.txt".
  LineRoom Room;
  std::string Insert;
  bool Bell;
  // Filled only in rows that ring with several matches. A ring with none listed means nothing
  // matched, the folder gave no listing, or the completion did not fit.
  std::vector<std::string> Candidates;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name in place
// of its raw bytes.
void PrintTo(const ShellCase& c, std::ostream* os) {
  *os << c.Name;
}

class ShellCompletionTest : public testing::TestWithParam<ShellCase> {};

TEST_P(ShellCompletionTest, InsertsRingsOrOffersTheCandidates) {
  const ShellCompletion completion =
      CompleteAsShell(GetParam().Before, GetParam().Room, FakeListing);
  EXPECT_EQ(completion.Insert, GetParam().Insert);
  EXPECT_EQ(completion.Bell, GetParam().Bell);
  EXPECT_EQ(completion.Candidates, GetParam().Candidates);
}

// Matching here heeds case, so "no" does not offer "Nova", and candidates come in byte order,
// which puts "Nova" before "music/". The two accented names share the bytes "t\xc3" after the
// typed character, but \xc3 is only half of the next one, so just "t" goes in.
const ShellCase kShellCases[] = {
    {"OneFileGetsItsRest", "not", kRoomy, "es.txt", false, {}},
    {"OneFolderGetsASlash", "mu", kRoomy, "sic/", false, {}},
    {"ALinkToAFolderGetsASlash", "music/li", kRoomy, "nk-to-old/", false, {}},
    {"AFolderNamedInFullGetsItsSlash", "music", kRoomy, "/", false, {}},
    {"AFileNamedInFullGetsNothing", "notes.txt", kRoomy, "", false, {}},
    {"SeveralGetTheirCommonStart", "noi", kRoomy, "se.", false, {}},
    {"SeveralSharingNothingMoreRingAndAreOffered",
     "no",
     kRoomy,
     "",
     true,
     {"noise.qob", "noise.voc", "notes.txt"}},
    {"AnEmptyPartOffersAllButDotNames",
     "",
     kRoomy,
     "",
     true,
     {"Nova", "music/", "noise.qob", "noise.voc", "notes.txt", "\xc3\xa9t\xc3\xa8.voc",
      "\xc3\xa9t\xc3\xa9.voc"}},
    {"ADotPartOffersDotNamesButNeverDotAndDotDot", ".", kRoomy, "", true, {".config/", ".hidden"}},
    {"ADotNameIsCompletedWhenThePartStartsWithADot", ".h", kRoomy, "idden", false, {}},
    {"TheFolderIsTheTextUpToTheLastSlash", "music/ta", kRoomy, "ke1.voc", false, {}},
    {"TheRootFolder", "/t", kRoomy, "mp/", false, {}},
    {"NoCandidateRings", "zz", kRoomy, "", true, {}},
    {"AnEmptyFolderRings", "music/old/", kRoomy, "", true, {}},
    {"AFolderThatCannotBeListedRings", "nowhere/a", kRoomy, "", true, {}},
    {"ACommonStartEndsWithAWholeCharacter", "\xc3\xa9", kRoomy, "t", false, {}},
    {"ACompletionPastTheCharacterCapRings", "not", LineRoom{5, 255}, "", true, {}},
    {"ACompletionPastTheByteCapRings", "not", LineRoom{126, 5}, "", true, {}},
    {"ACompletionThatJustFits", "not", LineRoom{6, 6}, "es.txt", false, {}},
    {"TheSlashCountsAgainstTheCap", "mu", LineRoom{3, 255}, "", true, {}},
};

INSTANTIATE_TEST_SUITE_P(Paths, ShellCompletionTest, testing::ValuesIn(kShellCases),
                         [](const testing::TestParamInfo<ShellCase>& row) {
                           // GoogleTest builds the test's name from this, so each Name in a table
                           // must be unique and hold only letters, digits or underscores.
                           return std::string(row.param.Name);
                         });

struct ListCase {
  const char* Name;
  std::vector<std::string> Candidates;
  int Width;
  // Limits the rows of names only; the line that counts the rest comes on top of it, so a limit of
  // 3 can give four rows.
  int MaxRows;
  std::vector<std::string> Rows;
};

void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.Name;
}

class CandidateListTest : public testing::TestWithParam<ListCase> {};

TEST_P(CandidateListTest, LaysTheCandidatesOutInColumns) {
  for (const std::string& candidate : GetParam().Candidates) {
    // How such bytes are shown depends on the locale, so the row is skipped where no UTF-8 one is
    // available. The skip returns from the function it stands in, so it has to be in the test body
    // itself.
    if (testsupport::HasNonAscii(candidate) && !testsupport::Utf8LocaleAvailable()) {
      GTEST_SKIP() << testsupport::kNoUtf8Locale;
    }
  }
  EXPECT_EQ(CandidateListRows(GetParam().Candidates, GetParam().Width, GetParam().MaxRows),
            GetParam().Rows);
}

// Columns are two spaces apart. In DownEachColumn, three columns would need 4+2+1+2+1 = 10 cells,
// one more than the 9 given, so the five names take two columns and three rows. In
// TooManyForTheRowsCountTheRest, two columns of three rows hold six of the seven names, leaving
// "(1 more)".
const ListCase kListCases[] = {
    {"AllOnOneRow", {"a", "bb", "ccc"}, 80, 22, {"a  bb  ccc"}},
    // Filled down each column; each column as wide as its widest name.
    {"DownEachColumn", {"a", "bbbb", "c", "d", "e"}, 9, 22, {"a     d", "bbbb  e", "c"}},
    {"ExactlyTheWidth", {"aaaa", "bbbb"}, 10, 22, {"aaaa  bbbb"}},
    {"OneTooWide", {"aaaa", "bbbb"}, 9, 22, {"aaaa", "bbbb"}},
    {"ANameWiderThanTheScreenStandsAlone", {"abcdefghij", "b"}, 6, 22, {"abcdefghij", "b"}},
    {"BytesTheEchoCannotShowAreShownAsItShowsThem", {"a\xff", "b"}, 80, 22, {"a?  b"}},
    {"TooManyForTheRowsCountTheRest",
     {"a1", "a2", "a3", "a4", "a5", "a6", "a7"},
     6,
     3,
     {"a1  a4", "a2  a5", "a3  a6", "(1 more)"}},
    {"WideNamesCountTheRest",
     {"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff", "gggg"},
     10,
     2,
     {"aaaa  cccc", "bbbb  dddd", "(3 more)"}},
    {"OneColumnCut", {"aaa", "bbb", "ccc", "ddd"}, 3, 2, {"aaa", "bbb", "(2 more)"}},
};

INSTANTIATE_TEST_SUITE_P(Layouts, CandidateListTest, testing::ValuesIn(kListCases),
                         [](const testing::TestParamInfo<ListCase>& row) {
                           return std::string(row.param.Name);
                         });

// Tabs and Shift+Tabs in a row, and what each puts in place of the last part.
struct CycleCase {
  const char* Name;
  std::string Before;
  LineRoom Room;
  std::string Keys;  // T for Tab, S for Shift+Tab
  // Offset in Before where the replaced part begins, just after the last separator: 6 for
  // "music/O", 2 for "C:no". Not compared in rows where no run starts.
  std::size_t PartStart;
  std::vector<std::string> InPlace;  // empty: no run starts
};

void PrintTo(const CycleCase& c, std::ostream* os) {
  *os << c.Name;
}

class CompletionCycleTest : public testing::TestWithParam<CycleCase> {};

TEST_P(CompletionCycleTest, PutsEachCandidateInPlaceOfTheLastPart) {
  CompletionCycle cycle;
  const bool started = cycle.Start(GetParam().Before, GetParam().Room, FakeListing);
  // An ASSERT, so that a wrong answer from Start ends the test before Step is called on a run that
  // is not there.
  ASSERT_EQ(started, !GetParam().InPlace.empty());
  EXPECT_EQ(cycle.Active(), started);
  if (!started) {
    return;
  }
  EXPECT_EQ(cycle.PartStart(), GetParam().PartStart);
  std::vector<std::string> inPlace;
  for (const char key : GetParam().Keys) {
    // True steps backwards. On a fresh run that gives the last candidate, so "SST" yields "Nova",
    // "notes.txt" and "Nova" again.
    inPlace.push_back(cycle.Step(key == 'S'));
  }
  EXPECT_EQ(inPlace, GetParam().InPlace);
}

// Unlike the shell's Tab, "NO" matches names in either case, "Nova" sorts after "notes.txt", and
// folders get no slash. With room for 9 characters, "take1.voc" just fits and "link-to-old", at
// 11, is passed over.
const CycleCase kCycleCases[] = {
    {"TabsGoRoundWithoutRegardToCase",
     "NO",
     kRoomy,
     "TTTTT",
     0,
     {"noise.qob", "noise.voc", "notes.txt", "Nova", "noise.qob"}},
    {"ShiftTabGoesBack", "no", kRoomy, "SST", 0, {"Nova", "notes.txt", "Nova"}},
    {"BackslashIsASeparatorToo", "music\\T", kRoomy, "T", 6, {"take1.voc"}},
    {"AfterASlash", "music/O", kRoomy, "T", 6, {"old"}},
    {"ADriveAlone", "C:no", kRoomy, "T", 2, {"notes"}},
    {"DotNamesOnlyForADotPart", "", kRoomy, "T", 0, {"music"}},
    {"CandidatesThatDoNotFitAreLeftOut",
     "music/",
     LineRoom{9, 255},
     "TTT",
     6,
     {"old", "take1.voc", "old"}},
    {"NoCandidateStartsNoRun", "zz", kRoomy, "T", 0, {}},
    {"AFolderThatCannotBeListedStartsNoRun", "nowhere\\a", kRoomy, "T", 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Runs, CompletionCycleTest, testing::ValuesIn(kCycleCases),
                         [](const testing::TestParamInfo<CycleCase>& row) {
                           return std::string(row.param.Name);
                         });

}  // namespace
