// The programs' two arguments, --help and --version, end to end: each program run with no
// terminal, its standard output read through a pipe. Any other argument leaves the dialogue as
// it is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_texts.h"
#include "temp_directory.h"
#include "terminal_session.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using testsupport::SessionOptions;
using testsupport::TerminalSession;

using testsupport::ProgramTexts;

struct Program {
  const char* Name;
  const char* Path;
  const char* Converts;  // what --help says it converts
  const ProgramTexts& Texts;
};

const Program kTulsema = {"tulsema", TULSEMA_PATH, "converts a WAV file into a QOB file",
                          testsupport::kTulsemaTexts};
const Program kKestrin = {"kestrin", KESTRIN_PATH, "converts a VOC file",
                          testsupport::kKestrinTexts};
const Program kMobrane = {"mobrane", MOBRANE_PATH, "converts a QOB file into a VOC file",
                          testsupport::kMobraneTexts};

struct Finished {
  int ExitCode = -1;
  std::string Output;
};

// Runs the program without a terminal, with `input` on standard input and then its end.
Finished RunWithoutTerminal(const Program& program, const std::vector<std::string>& arguments,
                            const std::string& input = "") {
  TempDirectory dir;
  SessionOptions options;
  options.program = program.Path;
  options.arguments = arguments;
  options.workingDirectory = dir.Path().string();
  options.controllingTerminal = false;
  TerminalSession session(options);
  session.Type(input);
  session.CloseInput();
  Finished run;
  run.ExitCode = session.WaitExit();
  run.Output = session.Output();
  return run;
}

struct OptionCase {
  const char* Name;
  const Program* Of;
  std::vector<std::string> Arguments;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << c.Name;
}

std::string CaseName(const testing::TestParamInfo<OptionCase>& param) {
  return param.param.Name;
}

class VersionTest : public testing::TestWithParam<OptionCase> {};

TEST_P(VersionTest, PrintsNameAndVersionAndEnds) {
  const Program& program = *GetParam().Of;
  const Finished run = RunWithoutTerminal(program, GetParam().Arguments, "never read\n");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Output, std::string(program.Name) + " (QOB Sound Tools 1.0)\n");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, VersionTest,
    testing::Values(OptionCase{"Tulsema", &kTulsema, {"--version"}},
                    OptionCase{"Kestrin", &kKestrin, {"--version"}},
                    OptionCase{"Mobrane", &kMobrane, {"--version"}},
                    OptionCase{"AfterAnIgnoredArgument", &kTulsema, {"extra", "--version"}},
                    OptionCase{"FirstOfTheTwoCounts", &kMobrane, {"--version", "--help"}}),
    CaseName);

class HelpTest : public testing::TestWithParam<OptionCase> {};

// The usage says what the program converts, that it asks for the names, on the terminal or from
// a standard input that is not one, and where the manual is; it is plain output with "\n" line
// ends, not the dialogue.
TEST_P(HelpTest, PrintsUsageAndEnds) {
  const Program& program = *GetParam().Of;
  const Finished run = RunWithoutTerminal(program, GetParam().Arguments, "never read\n");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_THAT(run.Output, StartsWith("Usage: " + std::string(program.Name) + " "));
  EXPECT_THAT(run.Output, HasSubstr(std::string(program.Name) + " " + program.Converts));
  EXPECT_THAT(run.Output, HasSubstr("asks"));
  EXPECT_THAT(run.Output, HasSubstr("from standard input when that is not a terminal"));
  EXPECT_THAT(run.Output, EndsWith("man " + std::string(program.Name) + "\n"));
  EXPECT_THAT(run.Output, Not(HasSubstr("\r")));
  EXPECT_THAT(run.Output, Not(HasSubstr(program.Texts.SourcePrompt)));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, HelpTest,
    testing::Values(OptionCase{"Tulsema", &kTulsema, {"--help"}},
                    OptionCase{"Kestrin", &kKestrin, {"--help"}},
                    OptionCase{"Mobrane", &kMobrane, {"--help"}},
                    OptionCase{"FirstOfTheTwoCounts", &kKestrin, {"--help", "--version"}}),
    CaseName);

class IgnoredArgumentTest : public testing::TestWithParam<OptionCase> {};

// Anything but the two options exactly is ignored: the dialogue starts, and Enter alone at the
// source prompt ends it as usual.
TEST_P(IgnoredArgumentTest, StartsTheDialogue) {
  const Program& program = *GetParam().Of;
  const Finished run = RunWithoutTerminal(program, GetParam().Arguments, "\n");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Output, program.Texts.BannerLine1 + testsupport::kBannerLine2 +
                            program.Texts.SourcePrompt + "\r\n" + testsupport::kMissing);
}

INSTANTIATE_TEST_SUITE_P(Arguments, IgnoredArgumentTest,
                         testing::Values(OptionCase{"ShortOption", &kTulsema, {"-h"}},
                                         OptionCase{"OptionPrefix", &kKestrin, {"--help-me"}},
                                         OptionCase{"FileName", &kMobrane, {"voice.qob"}},
                                         OptionCase{"OptionInOtherCase", &kTulsema, {"--VERSION"}}),
                         CaseName);

}  // namespace
