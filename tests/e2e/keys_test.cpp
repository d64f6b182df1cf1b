// Keys as a terminal sends them, through kestrin: Enter sent as two bytes, and keys typed before
// the program put the terminal in raw mode, while the terminal still took whole lines.
#include <gtest/gtest.h>

#include <string>

#include "converter_session.h"
#include "emulator.h"
#include "sound_files.h"

namespace {

using testsupport::kQuestion;

const ConverterTexts kKestrin = TextsOf(PROGRAM_PATH, testsupport::kKestrinTexts);

class KestrinKeysTest : public ConverterTest {
 protected:
  KestrinKeysTest() : ConverterTest(kKestrin) {}

  void PutSource() {
    Put("in.voc", VocFileHeader() + VocSoundData(131, 0, Ramp(10)) + kVocTerminator);
  }

  // kestrin started by a shell once the file "go" exists: what the test types before that waits
  // in the terminal, in the cooked mode the shell leaves it in.
  SessionOptions StartedOnGo() const {
    SessionOptions options = Options();
    options.program = "/bin/sh";
    options.arguments = {"-c", R"(while [ ! -e go ]; do sleep 0.05; done; exec "$0")",
                         PROGRAM_PATH};
    return options;
  }
};

// A terminal in new-line mode sends Enter as CR LF, a telnet-style link as CR NUL: the second
// byte belongs to the Enter and never answers the overwrite question.
class KestrinEnterTest : public KestrinKeysTest, public testing::WithParamInterface<std::string> {};

TEST_P(KestrinEnterTest, SecondByteOfEnterAnswersNothing) {
  PutSource();
  Put("old.qob", "kept");
  TerminalSession session(Options());
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.Type("in.voc\r" + GetParam());
  ASSERT_TRUE(session.WaitFor(kKestrin.TargetPrompt)) << session.Output();
  session.Type("old.qob\r" + GetParam());
  ASSERT_TRUE(session.WaitFor(kQuestion)) << session.Output();
  session.Type("n");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_TRUE(session.WaitFor(kQuestion + "N\r\n")) << session.Output();
  EXPECT_EQ(Get("old.qob"), "kept");
  ExpectTerminalRestored(session);
}

// A run that ends right after such an Enter takes its second byte along: the next program to
// read the terminal (here dd, under the shell) gets what is typed next, not a stray LF or NUL.
TEST_P(KestrinEnterTest, RunEndingAfterEnterLeavesNothingOfItForTheShell) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  SessionOptions options = Options();
  options.program = "/bin/sh";
  options.arguments = {"-c", R"("$0"; echo ended; dd bs=1 count=1 2>/dev/null | od -An -tx1)",
                       PROGRAM_PATH};
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.Type("none.voc\r" + GetParam());
  ASSERT_TRUE(session.WaitFor("ended\r\n")) << session.Output();
  session.Type("after\r");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_TRUE(session.WaitFor(" 61")) << session.Output();  // the "a" of "after"
}

INSTANTIATE_TEST_SUITE_P(Terminal, KestrinEnterTest,
                         testing::Values(std::string("\n"), std::string(1, '\0')),
                         [](const testing::TestParamInfo<std::string>& row) {
                           return row.param == "\n" ? "CarriageReturnLineFeed"
                                                    : "CarriageReturnNul";
                         });

// Escape typed ahead, then the right name: the Escape takes back the wrong one, and the letter
// after it is the name's first.
TEST_F(KestrinKeysTest, EscapeTypedAheadIsTheEscapeKey) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  PutSource();
  TerminalSession session(StartedOnGo());
  session.Type("wrong\x1bin.voc\rta.qob\r");
  ASSERT_TRUE(session.WaitFor("ta.qob\r\n")) << session.Output();  // the terminal's own echo
  Put("go", "");
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
  EXPECT_TRUE(Exists("ta.qob")) << session.Output();
  EXPECT_EQ(session.Output().find(testsupport::kMissing), std::string::npos) << session.Output();
  ExpectTerminalRestored(session);
}

// A NUL among the keys typed ahead is one of them: the LF typed after them all is no Enter, as
// any LF typed once the program runs.
TEST_F(KestrinKeysTest, NulTypedAheadIsCounted) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  PutSource();
  TerminalSession session(StartedOnGo());
  session.Type(std::string("in.voc\rou\0t", 11));
  ASSERT_TRUE(session.WaitFor("in.voc\r\nou^@t")) << session.Output();  // the terminal's own echo
  Put("go", "");
  ASSERT_TRUE(session.WaitFor(kKestrin.TargetPrompt + "out")) << session.Output();
  session.Type("\n.qob\r");
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
  EXPECT_TRUE(Exists("out.qob")) << session.Output();
  EXPECT_FALSE(Exists("out"));
  ExpectTerminalRestored(session);
}

}  // namespace
