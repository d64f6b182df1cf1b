#include "terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "temp_directory.h"

namespace testsupport {
namespace {

using std::chrono::milliseconds;

SessionOptions Shell(const std::string& script) {
  SessionOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", script};
  return options;
}

SessionOptions ShellWithoutTerminal(const std::string& script) {
  SessionOptions options = Shell(script);
  options.controllingTerminal = false;
  return options;
}

bool IsReaped(pid_t pid) {
  return waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

// Makes the test program look like one started in the background or under nohup: the children
// must still get the default handling of these signals.
class RunnerIgnoringSignals {
 public:
  RunnerIgnoringSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInterrupt_);
    sigaction(SIGHUP, &ignore, &savedHangUp_);
    sigaction(SIGPIPE, &ignore, &savedPipe_);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &savedMask_);
  }
  ~RunnerIgnoringSignals() {
    sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
    sigaction(SIGINT, &savedInterrupt_, nullptr);
    sigaction(SIGHUP, &savedHangUp_, nullptr);
    sigaction(SIGPIPE, &savedPipe_, nullptr);
  }

 private:
  struct sigaction savedInterrupt_ {};
  struct sigaction savedHangUp_ {};
  struct sigaction savedPipe_ {};
  sigset_t savedMask_{};
};

TEST(TerminalSessionTest, TypedLineIsEchoedAndReadInCookedMode) {
  TerminalSession session(Shell("printf hi; read x; echo \"[$x]\"; exit 3"));
  ASSERT_TRUE(session.WaitFor("hi"));
  session.Type("abc\r");
  EXPECT_EQ(session.WaitExit(), 3);
  // The pty echoes the line, turns the typed CR into NL and writes NL as CR NL.
  EXPECT_EQ(session.Output(), "hiabc\r\n[abc]\r\n");
}

// The bracketed-paste requests are kept apart from the output, also one cut in two by the
// child's writes (the second part is written only once the test has typed a line), while any
// other sequence stays.
TEST(TerminalSessionTest, BracketedPasteRequestsAreKeptApart) {
  TerminalSession session(Shell(
      R"(stty -echo; printf 'a\033[?2004hb\033[?20'; read x; printf '04lc\033[?2004\033[Ad')"));
  ASSERT_TRUE(session.WaitFor("ab"));
  EXPECT_TRUE(session.PastesMarked());
  session.Type("\r");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(session.Output(), "abc\x1b[?2004\x1b[Ad");
  EXPECT_EQ(session.PasteModeRequests(), "hl");
  EXPECT_FALSE(session.PastesMarked());
}

TEST(TerminalSessionTest, WaitForSearchesFromTheGivenOffset) {
  TerminalSession session(Shell("printf '> '; read a; printf '> '; read b; echo \"$a$b\""));
  ASSERT_TRUE(session.WaitFor("> "));
  std::size_t afterFirstPrompt = session.Output().size();
  EXPECT_FALSE(session.WaitFor("> ", milliseconds(200), afterFirstPrompt));
  session.Type("1\r");
  ASSERT_TRUE(session.WaitFor("> ", std::chrono::seconds(5), afterFirstPrompt));
  session.Type("2\r");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(session.Output(), "> 1\r\n> 2\r\n12\r\n");
  EXPECT_FALSE(session.WaitFor("never written"));
}

TEST(TerminalSessionTest, PtyStartsLikeALoginTerminalOfTheGivenSize) {
  SessionOptions options = Shell("stty size; stty -a; echo \"$TERM/$QOB_EXTRA\"");
  options.rows = 30;
  options.columns = 100;
  options.environment = {{"QOB_EXTRA", "set"}};
  TerminalSession session(options);
  ASSERT_EQ(session.WaitExit(), 0);
  std::string output = session.Output();
  EXPECT_EQ(output.substr(0, 8), "30 100\r\n");
  EXPECT_NE(output.find("xterm/set\r\n"), std::string::npos);
  EXPECT_NE(output.find("intr = ^C;"), std::string::npos);
  std::istringstream words(output);
  std::set<std::string> modes;
  for (std::string word; words >> word;) {
    modes.insert(word);
  }
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost", "onlcr", "cs8"}) {
    EXPECT_TRUE(modes.count(mode)) << mode;
  }
}

TEST(TerminalSessionTest, EnvironmentCanReplaceTerm) {
  SessionOptions options = Shell("echo \"$TERM\"");
  options.environment = {{"TERM", "vt100"}};
  TerminalSession session(options);
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(session.Output(), "vt100\r\n");
}

TEST(TerminalSessionTest, ChildStartsInTheWorkingDirectoryWithOnlyStandardDescriptors) {
  // A descriptor the test program leaves open across exec must not reach the child.
  int stray = open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 0);
  SessionOptions options = Shell("pwd; ls -m /proc/$$/fd");
  options.workingDirectory = "/usr";
  TerminalSession session(options);
  EXPECT_EQ(session.WaitExit(), 0);
  close(stray);
  EXPECT_EQ(session.Output(), "/usr\r\n0, 1, 2\r\n");
}

TEST(TerminalSessionTest, ReportsExitCodesAndEndingSignals) {
  EXPECT_EQ(TerminalSession(Shell("exit 7")).WaitExit(), 7);
  EXPECT_EQ(TerminalSession(Shell("kill -TERM $$")).WaitExit(), 128 + SIGTERM);

  SessionOptions sleeper;
  sleeper.program = "/bin/sleep";
  sleeper.arguments = {"5"};
  TerminalSession session(sleeper);
  session.Signal(SIGKILL);
  EXPECT_EQ(session.WaitExit(), 128 + SIGKILL);
  EXPECT_EQ(session.WaitExit(), 128 + SIGKILL);
}

TEST(TerminalSessionTest, FailureToStartIsThrownWithTheReason) {
  SessionOptions missing;
  missing.program = "/nonexistent/program";
  try {
    TerminalSession session(missing);
    ADD_FAILURE() << "started a missing program";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("cannot execute /nonexistent/program: No such file"),
              std::string::npos)
        << error.what();
  }

  SessionOptions badDirectory = Shell("exit 0");
  badDirectory.workingDirectory = "/nonexistent/directory";
  badDirectory.controllingTerminal = false;
  try {
    TerminalSession session(badDirectory);
    ADD_FAILURE() << "started in a missing directory";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("/nonexistent/directory"), std::string::npos)
        << error.what();
  }
}

TEST(TerminalSessionTest, ChildGetsDefaultSignalHandlingWhateverTheRunnerHas) {
  RunnerIgnoringSignals runner;
  SessionOptions status;
  status.program = "/bin/grep";
  status.arguments = {"-E", "^Sig(Blk|Ign)", "/proc/self/status"};
  TerminalSession session(status);
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(session.Output(), "SigBlk:\t0000000000000000\r\nSigIgn:\t0000000000000000\r\n");
}

// Fields 5 to 8 of /proc/PID/stat: process group, session, terminal device, foreground process
// group of that terminal.
const char* const kShowSession =
    "read -r pid comm state ppid pgrp session tty tpgid rest </proc/$$/stat;"
    " echo \"$((pgrp == $$)) $((session == $$)) $((tty != 0)) $((tpgid == $$))\"";

TEST(TerminalSessionTest, ChildLeadsItsSessionInTheForegroundOfThePty) {
  TerminalSession session(Shell(kShowSession));
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(session.Output(), "1 1 1 1\r\n");
}

TEST(TerminalSessionTest, CtrlCInterruptsTheChild) {
  // cat, run directly, has the default SIGINT action from the start. (A shell script would race:
  // sh -c catches SIGINT itself, and one arriving while it forks can be lost.)
  RunnerIgnoringSignals runner;
  SessionOptions cat;
  cat.program = "/bin/cat";
  TerminalSession session(cat);
  session.Type("\x03");
  EXPECT_EQ(session.WaitExit(), 128 + SIGINT);
  EXPECT_EQ(session.Output(), "^C");
}

TEST(TerminalSessionTest, HangUpSendsSigHupToTheChild) {
  RunnerIgnoringSignals runner;
  TerminalSession session(Shell("echo ready; read x"));
  ASSERT_TRUE(session.WaitFor("ready"));
  session.HangUp();
  EXPECT_EQ(session.WaitExit(), 128 + SIGHUP);
  EXPECT_THROW(session.Type("x"), std::runtime_error);
  EXPECT_THROW(session.TerminalSettings(), std::runtime_error);
}

TEST(TerminalSessionTest, SettingsStayReadableAfterExit) {
  TerminalSession changed(Shell("stty raw -echo"));
  ASSERT_EQ(changed.WaitExit(), 0);
  termios before = changed.InitialSettings();
  termios after = changed.TerminalSettings();
  EXPECT_EQ(before.c_lflag & (ICANON | ECHO), ICANON | ECHO);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(after.c_oflag & OPOST, 0u);

  TerminalSession restored(Shell("saved=$(stty -g); stty raw -echo; stty \"$saved\""));
  ASSERT_EQ(restored.WaitExit(), 0);
  before = restored.InitialSettings();
  after = restored.TerminalSettings();
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(std::string(std::begin(after.c_cc), std::end(after.c_cc)),
            std::string(std::begin(before.c_cc), std::end(before.c_cc)));
}

TEST(TerminalSessionTest, StdoutPathTakesOnlyStandardOutput) {
  TempDirectory directory;
  std::string file = directory / "stdout";
  WriteFile(file, "old contents that must be truncated\n");
  SessionOptions options = Shell(
      "read x; echo \"out:$x\"; echo \"err:$x\" >&2; [ -t 1 ] || echo piped >&2;"
      " [ -t 0 ] && [ -t 2 ] && ( exec 3</dev/tty ) && echo terminal >&2");
  options.stdoutPath = file;
  TerminalSession session(options);
  session.Type("abc\r");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(session.Output(), "abc\r\nerr:abc\r\npiped\r\nterminal\r\n");
  EXPECT_EQ(ReadFile(file), "out:abc\n");
}

TEST(TerminalSessionTest, AdjustedSettingsAreThoseTheChildStartsWith) {
  SessionOptions options = Shell("stty -a");
  options.adjustSettings = [](termios& settings) {
    settings.c_iflag |= ISTRIP | IXOFF;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  };
  TerminalSession session(options);
  ASSERT_EQ(session.WaitExit(), 0);
  std::istringstream words(session.Output());
  std::set<std::string> modes;
  for (std::string word; words >> word;) {
    modes.insert(word);
  }
  for (const char* mode : {"istrip", "ixoff", "-echo", "icanon", "ixon"}) {
    EXPECT_TRUE(modes.count(mode)) << mode;
  }
  EXPECT_EQ(session.InitialSettings().c_iflag & (ISTRIP | IXOFF), ISTRIP | IXOFF);
}

TEST(TerminalSessionTest, StdinPathFeedsStandardInput) {
  TempDirectory directory;
  std::string file = directory / "stdin";
  WriteFile(file, "from file\n");
  SessionOptions options = Shell(
      "read x; echo \"in:$x\"; [ -t 0 ] || echo piped; [ -t 1 ] && [ -t 2 ] && echo terminal");
  options.stdinPath = file;
  TerminalSession session(options);
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(session.Output(), "in:from file\r\npiped\r\nterminal\r\n");
}

TEST(TerminalSessionTest, StdinPipeFeedsStandardInputWhileThePtyStaysTheTerminal) {
  SessionOptions options = Shell(
      "read x; echo \"in:$x\"; [ -t 0 ] || echo piped; [ -t 1 ] && [ -t 2 ] &&"
      " ( exec 3</dev/tty ) && echo terminal; cat; echo end");
  options.stdinPipe = true;
  TerminalSession session(options);
  session.Type("abc\n");
  ASSERT_TRUE(session.WaitFor("terminal\r\n"));
  session.Type("rest\n");
  ASSERT_TRUE(session.WaitFor("rest\r\n"));
  session.CloseInput();
  EXPECT_EQ(session.WaitExit(), 0);
  // The pty echoes nothing: what is typed goes past it.
  EXPECT_EQ(session.Output(), "in:abc\r\npiped\r\nterminal\r\nrest\r\nend\r\n");
  EXPECT_THROW(session.Type("late\n"), std::runtime_error);
}

TEST(TerminalSessionTest, LargeOutputWrittenRightBeforeExitIsComplete) {
  TerminalSession session(Shell("head -c 300000 /dev/zero | tr '\\0' x; exit 5"));
  EXPECT_EQ(session.WaitExit(), 5);
  EXPECT_TRUE(session.Output() == std::string(300000, 'x'))
      << session.Output().size() << " bytes read";
}

TEST(TerminalSessionTest, SessionsLeaveNoDescriptorsOrChildrenBehind) {
  int before = OpenDescriptors();
  std::vector<pid_t> children;
  struct Mode {
    bool terminal;
    bool stdinPipe;
  };
  for (const Mode mode : {Mode{true, false}, Mode{false, false}, Mode{true, true}}) {
    SessionOptions running = Shell("sleep 5");
    running.controllingTerminal = mode.terminal;
    running.stdinPipe = mode.stdinPipe;
    TerminalSession killedOnDestruction(running);
    children.push_back(killedOnDestruction.Pid());

    SessionOptions finished = Shell("echo done");
    finished.controllingTerminal = mode.terminal;
    finished.stdinPipe = mode.stdinPipe;
    TerminalSession waited(finished);
    children.push_back(waited.Pid());
    EXPECT_EQ(waited.WaitExit(), 0);

    SessionOptions timedOut = running;
    TerminalSession expired(timedOut);
    children.push_back(expired.Pid());
    EXPECT_EQ(expired.WaitExit(milliseconds(50)), -1);
    EXPECT_TRUE(IsReaped(expired.Pid()));
  }
  EXPECT_EQ(OpenDescriptors(), before);
  for (pid_t child : children) {
    EXPECT_TRUE(IsReaped(child)) << child;
  }
}

TEST(NoTerminalSessionTest, ChildLeadsASessionWithoutTerminal) {
  TerminalSession session(ShellWithoutTerminal(kShowSession));
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(session.Output(), "1 1 0 0\n");
}

TEST(NoTerminalSessionTest, ChildHasNoTerminalAndReadsEndOfInputOnCloseInput) {
  TerminalSession session(ShellWithoutTerminal(
      "( exec 3</dev/tty ) 2>/dev/null && echo tty || echo no-tty; [ -t 0 ] || echo pipe;"
      " cat; echo err >&2; exit 4"));
  ASSERT_TRUE(session.WaitFor("pipe\n"));
  std::size_t mark = session.Output().size();
  session.Type("abc\n");
  ASSERT_TRUE(session.WaitFor("abc\n", std::chrono::seconds(5), mark));
  session.CloseInput();
  EXPECT_EQ(session.WaitExit(), 4);
  EXPECT_EQ(session.Output(), "no-tty\npipe\nabc\nerr\n");
  EXPECT_THROW(session.InitialSettings(), std::runtime_error);
}

TEST(NoTerminalSessionTest, StdoutPathTakesOnlyStandardOutput) {
  TempDirectory directory;
  std::string file = directory / "stdout";
  WriteFile(file, "old contents that must be truncated\n");
  SessionOptions options = ShellWithoutTerminal("read x; echo \"out:$x\"; echo \"err:$x\" >&2");
  options.stdoutPath = file;
  TerminalSession session(options);
  session.Type("abc\n");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(session.Output(), "err:abc\n");
  EXPECT_EQ(ReadFile(file), "out:abc\n");
}

TEST(NoTerminalSessionTest, TerminalOnlyOptionsAreRefused) {
  SessionOptions options = ShellWithoutTerminal("exit 0");
  options.stdinPath = "/dev/null";
  EXPECT_THROW(TerminalSession{options}, std::runtime_error);
  options.stdinPath.clear();
  options.stdinPipe = true;
  EXPECT_THROW(TerminalSession{options}, std::runtime_error);
  options.stdinPipe = false;
  options.adjustSettings = [](termios&) {};
  EXPECT_THROW(TerminalSession{options}, std::runtime_error);
}

TEST(NoTerminalSessionTest, TypingMoreThanThePipesHoldKeepsTheOutputFlowing) {
  // cat answers while the rest is still being typed: unless Type() reads meanwhile, cat blocks
  // on the full output pipe, stops reading and the input pipe never takes the rest.
  std::string typed;
  for (int i = 0; i < 4000; ++i) {
    typed += std::string(50, 'k') + "\n";
  }
  SessionOptions cat;
  cat.program = "/bin/cat";
  cat.controllingTerminal = false;
  TerminalSession session(cat);
  session.Type(typed);
  session.CloseInput();
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_TRUE(session.Output() == typed) << session.Output().size() << " bytes read";
}

TEST(NoTerminalSessionTest, TypingAfterTheChildHasGoneDoesNotRaiseSigpipe) {
  // SIGPIPE keeps its default action here: were it raised, it would end the test program.
  TerminalSession session(ShellWithoutTerminal("exit 0"));
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_NO_THROW(session.Type("dropped\n"));
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

}  // namespace
}  // namespace testsupport
