// How the three programs hold up to what a Unix host can do to them: a file-size limit that cuts
// a write short, pipes closed under them, a console that cannot write, a source that arrives in
// pieces, a close that fails, closed standard descriptors, and signals of every kind, each with
// the terminal given back as the user had it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "converter_session.h"
#include "emulator.h"
#include "sound_files.h"
#include "static_programs.h"

namespace {

const ConverterTexts kTulsema = TextsOf(TULSEMA_PATH, testsupport::kTulsemaTexts);
const ConverterTexts kKestrin = TextsOf(KESTRIN_PATH, testsupport::kKestrinTexts);
const ConverterTexts kMobrane = TextsOf(MOBRANE_PATH, testsupport::kMobraneTexts);

// Two chunks of samples: a full one of 65,535 bytes and a second one of 40,000.
constexpr std::size_t kFirstChunk = 65535;
constexpr std::size_t kSampleCount = kFirstChunk + 40000;

// One program with a source whose samples take two chunks, and where its target's samples start.
struct ProgramCase {
  const char* Name;
  const ConverterTexts* Texts;
  std::string SourceName;
  std::string Source;
  std::string Samples;          // the source's sample bytes, as the target holds them
  std::size_t TargetPrefix;     // bytes the target holds before its samples
  std::string FirstChunkShown;  // what the program shows once the first chunk is copied
  std::string SourceClosedAt;   // the report's location of the source's close
};

void PrintTo(const ProgramCase& program, std::ostream* out) {
  *out << program.Name;
}

std::vector<ProgramCase> ProgramCases() {
  const std::string samples = Ramp(kSampleCount);
  // tulsema copies everything after the fixed 32-byte start of the WAV file, the data chunk's
  // id and size included.
  const std::string wav = WavFile({1, 8000, 8}, samples.substr(12));
  return {
      {"Kestrin", &kKestrin, "in.voc",
       VocFileHeader() + VocSoundData(131, 0, samples) + kVocTerminator, samples, 47,
       "Converting Block Type 1..", "3A77:0040"},
      // 26-byte VOC header, then the sound block's type, 24-bit length and 12-byte fixed part.
      {"Mobrane", &kMobrane, "in.qob", QobHeaderBytes(0x14, 0, 8000, 1, kSampleCount) + samples,
       samples, 26 + 4 + 12, ".", "49FB:007F"},
      {"Tulsema", &kTulsema, "in.wav", wav, wav.substr(32), 47, "", "F32C:0057"},
  };
}

class HostTest : public ConverterTest, public testing::WithParamInterface<ProgramCase> {
 protected:
  HostTest() : ConverterTest(*GetParam().Texts) {}

  std::vector<Step> Names(const std::string& target) const {
    return {{texts_.SourcePrompt, GetParam().SourceName + "\r"},
            {texts_.TargetPrompt, target + "\r"}};
  }
};

std::string NameOf(const testing::TestParamInfo<ProgramCase>& row) {
  return row.param.Name;
}

// A write that crosses the file-size limit stores what fits; the one after it is refused
// (EFBIG) instead of raising SIGXFSZ. The limit cuts the second, last chunk in the middle, so
// the program must see the short write itself: once the chunk has been taken as whole, nothing
// that follows would fail at the chunk.
TEST_P(HostTest, FileSizeLimitEndsWithError101AtTheChunkItCuts) {
  const ProgramCase& program = GetParam();
  Put(program.SourceName, program.Source);
  const std::size_t limit = program.TargetPrefix + kFirstChunk + 20000;
  SessionOptions options = Options();
  options.fileSizeLimit = limit;
  const Outcome outcome = Converse(Names("out"), options);
  EXPECT_EQ(outcome.ExitCode, 101);
  EXPECT_THAT(outcome.Screen, EndsWithReport("101"));
  // The report comes right after the first chunk: the cut chunk shows nothing.
  EXPECT_THAT(outcome.Screen, testing::StartsWith(Dialogue(program.SourceName, "out") +
                                                  program.FirstChunkShown + "Runtime error"));
  const std::string target = Get("out");
  ASSERT_EQ(target.size(), limit);
  EXPECT_EQ(target.substr(program.TargetPrefix),
            program.Samples.substr(0, limit - program.TargetPrefix));
}

// An empty target name writes to standard output. Into a pipe whose reader has gone, the write
// fails (EPIPE) rather than raising SIGPIPE, and the run ends with the host's own number for it.
// The report itself goes to the same closed pipe and is lost; the exit code says it all.
TEST_P(HostTest, TargetOnAClosedPipeEndsWithError32) {
  Put(GetParam().SourceName, GetParam().Source);
  SessionOptions options = Options();
  options.stdoutToBrokenPipe = true;
  const Outcome outcome = Converse(Names(""), options);
  EXPECT_EQ(outcome.ExitCode, 32);
  EXPECT_THAT(outcome.Screen, testing::StartsWith(Dialogue(GetParam().SourceName, "")));
}

// Without a terminal the console writes to standard output. Console output never fails: what
// cannot be written, to a closed pipe (EPIPE) or a full device (ENOSPC), is dropped and the
// conversion goes on. (A wait of -1: the program hung and was killed.)
TEST_P(HostTest, ConsoleThatCannotWriteStillConverts) {
  Put(GetParam().SourceName, GetParam().Source);
  for (const bool fullDevice : {false, true}) {
    const std::string target = fullDevice ? "out-full" : "out-pipe";
    SCOPED_TRACE(target);
    SessionOptions options = Options();
    options.controllingTerminal = false;
    if (fullDevice) {
      options.stdoutPath = "/dev/full";
    } else {
      options.stdoutToBrokenPipe = true;
    }
    TerminalSession session(options);
    session.Type(GetParam().SourceName + "\n" + target + "\n");
    EXPECT_EQ(session.WaitExit(), 0) << session.Output();
    EXPECT_EQ(Get(target).substr(GetParam().TargetPrefix, GetParam().Samples.size()),
              GetParam().Samples);
  }
}

// Started with standard output closed, the program must not let a descriptor of its own (the
// break pipe, the terminal) take its place, and must not pretend to have written the samples of
// an empty target name: the closed handle is refused as invalid (error 6), and no sample byte
// reaches the screen.
TEST_P(HostTest, ClosedStandardOutputRefusesAnEmptyTargetName) {
  Put(GetParam().SourceName, GetParam().Source);
  SessionOptions options = Options();
  options.closedDescriptors = {1};
  const Outcome outcome = Converse(Names(""), options);
  EXPECT_EQ(outcome.ExitCode, 6);
  EXPECT_THAT(outcome.Screen, testing::StartsWith(Dialogue(GetParam().SourceName, "")));
  EXPECT_THAT(outcome.Screen, testing::Not(testing::HasSubstr(GetParam().Samples.substr(0, 16))));
}

// With no terminal and standard input closed, the first prompt meets the end of the input, which
// acts as a break; the program must not wait on a descriptor of its own instead.
TEST_P(HostTest, ClosedStandardInputWithoutTerminalActsAsABreak) {
  SessionOptions options = Options();
  options.controllingTerminal = false;
  options.closedDescriptors = {0};
  TerminalSession session(options);
  EXPECT_EQ(session.WaitExit(), 255);
  EXPECT_EQ(session.Output(), texts_.Banner + texts_.SourcePrompt + "^C\r\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, HostTest, testing::ValuesIn(ProgramCases()), NameOf);

using Environment = std::vector<std::pair<std::string, std::string>>;

// ASAN_OPTIONS as the test got them, with more settings after them; the setting is read only by
// a build with AddressSanitizer.
std::pair<std::string, std::string> SanitizerOptionsWith(const std::string& more) {
  const char* given = std::getenv("ASAN_OPTIONS");
  return {"ASAN_OPTIONS", std::string(given != nullptr ? given : "") + ":" + more};
}

// The environment that preloads the fault shim (fault_shim.cpp) with the given settings. The
// sanitizer's runtime would refuse a library loaded ahead of it.
Environment WithFaultShim(Environment settings) {
  settings.push_back(SanitizerOptionsWith("verify_asan_link_order=0"));
  settings.emplace_back("LD_PRELOAD", FAULT_SHIM_PATH);
  return settings;
}

// The report is one line on standard output; written one byte a call with an interrupted call
// between any two, it must still arrive whole. (Here after a write cut by the file-size limit.)
TEST_P(HostTest, ReportArrivesWholeThroughInterruptedWrites) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  Put(GetParam().SourceName, GetParam().Source);
  SessionOptions options = Options();
  options.fileSizeLimit = GetParam().TargetPrefix + kFirstChunk + 20000;
  options.environment = WithFaultShim({{"FAULT_SHIM_STDOUT", "interrupt"}});
  const Outcome outcome = Converse(Names("out"), options);
  EXPECT_EQ(outcome.ExitCode, 101);
  EXPECT_THAT(outcome.Screen, EndsWithReport("101"));
}

// The close of the target answers EIO after everything was written to it: the run ends with
// the host's error and the report, before kestrin's summary, and the target keeps its samples.
TEST_P(HostTest, FailingCloseOfTheTargetIsError162) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  Put(GetParam().SourceName, GetParam().Source);
  SessionOptions options = Options();
  options.environment = WithFaultShim({{"FAULT_SHIM_CLOSE", "out"}});
  const Outcome outcome = Converse(Names("out"), options);
  EXPECT_EQ(outcome.ExitCode, 162);
  EXPECT_THAT(outcome.Screen, EndsWithReport("162"));
  EXPECT_THAT(outcome.Screen, testing::Not(testing::HasSubstr("File conversion done")));
  EXPECT_EQ(Get("out").substr(GetParam().TargetPrefix, GetParam().Samples.size()),
            GetParam().Samples);
}

// The close of the named source answers EIO once everything was read from it (the probe's close
// answers the same, which the probe passes over: the file opened): the run ends with the host's
// error and the report at the source's close, and the target keeps its samples.
TEST_P(HostTest, FailingCloseOfTheSourceIsError162) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  Put(GetParam().SourceName, GetParam().Source);
  SessionOptions options = Options();
  options.environment = WithFaultShim({{"FAULT_SHIM_CLOSE", GetParam().SourceName}});
  const Outcome outcome = Converse(Names("out"), options);
  EXPECT_EQ(outcome.ExitCode, 162);
  EXPECT_THAT(outcome.Screen, EndsWithReport("162"));
  EXPECT_THAT(outcome.Screen,
              testing::HasSubstr("Runtime error 162 at " + GetParam().SourceClosedAt + "."));
  EXPECT_THAT(outcome.Screen, testing::Not(testing::HasSubstr("File conversion done")));
  EXPECT_EQ(Get("out").substr(GetParam().TargetPrefix, GetParam().Samples.size()),
            GetParam().Samples);
}

// A source read from a FIFO: a read may deliver fewer bytes than asked for, and the rest must be
// placed behind them. kestrin and mobrane read their source in one forward pass; tulsema asks
// for its length, which a FIFO does not have.
struct FifoCase {
  const char* Name;
  const ConverterTexts* Texts;
  std::string Source;
  std::string Target;
  std::vector<std::size_t> Cuts;  // where the source is cut into pieces
};

void PrintTo(const FifoCase& fifo, std::ostream* out) {
  *out << fifo.Name;
}

std::vector<FifoCase> FifoCases() {
  const std::string samples = Ramp(100);
  return {
      // Cut inside the sound block's length field and inside its samples.
      {"Kestrin",
       &kKestrin,
       VocFileHeader() + VocSoundData(131, 0, samples) + kVocTerminator,
       QobHeaderBytes(0x14, 0, 8000, 1, 100) + samples,
       {28, 60}},
      // Cut before the play command in the QOB header and inside the samples.
      {"Mobrane",
       &kMobrane,
       QobHeaderBytes(0x14, 0, 8000, 1, 100) + samples,
       VocFileHeader() + VocNewSoundData(8000, 1, 0, samples) + kVocTerminator,
       {5, 80}},
  };
}

class HostFifoTest : public ConverterTest, public testing::WithParamInterface<FifoCase> {
 protected:
  HostFifoTest() : ConverterTest(*GetParam().Texts) {}
};

// Each piece is written after a pause, so that the program's read of the header or of a chunk
// comes back with part of it. The sources are far smaller than a pipe holds: no write waits.
TEST_P(HostFifoTest, SourceArrivingInPiecesConvertsTheSame) {
  const std::string fifo = Path("in");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for reading and writing, so that the program's opens never wait for a writer and
  // its reads wait for the next piece.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  SessionOptions options = Options();
  options.controllingTerminal = false;
  TerminalSession session(options);
  session.Type("in\nout\n");
  const std::string& source = GetParam().Source;
  std::vector<std::size_t> ends = GetParam().Cuts;
  ends.push_back(source.size());
  std::size_t from = 0;
  for (const std::size_t end : ends) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(::write(writer, source.data() + from, end - from), static_cast<ssize_t>(end - from));
    from = end;
  }
  ::close(writer);
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
  EXPECT_EQ(Get("out"), GetParam().Target);
}

INSTANTIATE_TEST_SUITE_P(Programs, HostFifoTest, testing::ValuesIn(FifoCases()),
                         [](const testing::TestParamInfo<FifoCase>& row) {
                           return std::string(row.param.Name);
                         });

// A transfer that moves part of a chunk and is then refused (EIO) ends with the host's error,
// 162, not with the 100 or 101 of a file that ended or a disk that was full; nor may the
// counting forms take the part as a chunk and go on.
class HostPartialTransferTest
    : public ConverterTest,
      public testing::WithParamInterface<std::tuple<ProgramCase, std::string>> {
 protected:
  HostPartialTransferTest() : ConverterTest(*std::get<0>(GetParam()).Texts) {}
};

TEST_P(HostPartialTransferTest, ErrorAfterPartOfAChunkEndsWithTheHostsError) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  const auto& [program, kind] = GetParam();
  Put(program.SourceName, program.Source);
  SessionOptions options = Options();
  options.environment = WithFaultShim({{"FAULT_SHIM_PARTIAL", kind}});
  const Outcome outcome = Converse(
      {{texts_.SourcePrompt, program.SourceName + "\r"}, {texts_.TargetPrompt, "out\r"}}, options);
  EXPECT_EQ(outcome.ExitCode, 162);
  EXPECT_THAT(outcome.Screen, EndsWithReport("162"));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, HostPartialTransferTest,
    testing::Combine(testing::ValuesIn(ProgramCases()), testing::Values("read", "write")),
    [](const testing::TestParamInfo<std::tuple<ProgramCase, std::string>>& row) {
      return std::get<0>(row.param).Name + std::string("_") + std::get<1>(row.param);
    });

struct SignalCase {
  std::string Name;
  int Number;
};

// Every signal whose default action ends the process, but SIGINT (the break key), SIGPIPE and
// SIGXFSZ (ignored, so that the write fails instead), and SIGKILL, which cannot be caught. The
// real-time signals start where the C library says, which the tests share with the programs
// they run: glibc keeps 32 and 33 for itself (SIGRTMIN is 34), musl 32 to 34 (SIGRTMIN is 35).
std::vector<SignalCase> EndingSignals() {
  return {{"HUP", SIGHUP},          {"QUIT", SIGQUIT},   {"ILL", SIGILL},
          {"TRAP", SIGTRAP},        {"ABRT", SIGABRT},   {"BUS", SIGBUS},
          {"FPE", SIGFPE},          {"USR1", SIGUSR1},   {"SEGV", SIGSEGV},
          {"USR2", SIGUSR2},        {"ALRM", SIGALRM},   {"TERM", SIGTERM},
          {"STKFLT", SIGSTKFLT},    {"XCPU", SIGXCPU},   {"VTALRM", SIGVTALRM},
          {"PROF", SIGPROF},        {"IO", SIGIO},       {"PWR", SIGPWR},
          {"SYS", SIGSYS},          {"RTMIN", SIGRTMIN}, {"RTMIN1", SIGRTMIN + 1},
          {"RTMAX1", SIGRTMAX - 1}, {"RTMAX", SIGRTMAX}};
}

void PrintTo(const SignalCase& signal, std::ostream* out) {
  *out << "SIG" << signal.Name;
}

std::string SignalName(const testing::TestParamInfo<SignalCase>& row) {
  return row.param.Name;
}

class KestrinSignalTestBase : public ConverterTest {
 protected:
  KestrinSignalTestBase() : ConverterTest(kKestrin) {}

  // A session in a shell with job control (sh -m) that runs `script`, where "$0" is kestrin.
  SessionOptions InJobControlShell(const std::string& script) const {
    SessionOptions options = Options();
    options.program = "/bin/sh";
    options.arguments = {"-mc", script, KESTRIN_PATH};
    return options;
  }
};

class KestrinSignalTest : public KestrinSignalTestBase,
                          public testing::WithParamInterface<SignalCase> {};

// qemu-user carries the target's signals on the host's and has none left for the two highest
// real-time ones; it also keeps handlers of its own for SIGSEGV and SIGBUS, so the program
// cannot start with them ignored.
bool EmulatorCannotDeliver(int number) {
  return testsupport::kUnderEmulator && (number == SIGRTMAX - 1 || number == SIGRTMAX);
}
bool EmulatorCannotIgnoreAtStart(int number) {
  return testsupport::kUnderEmulator && (number == SIGSEGV || number == SIGBUS);
}

TEST_P(KestrinSignalTest, RestoresTheTerminalAndEndsByTheSignal) {
  if (EmulatorCannotDeliver(GetParam().Number)) {
    GTEST_SKIP() << "under the emulator: qemu-user cannot deliver signal " << GetParam().Number;
  }
  TerminalSession session(Options());
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.Signal(GetParam().Number);
  EXPECT_EQ(session.WaitExit(), 128 + GetParam().Number);
  ExpectTerminalRestored(session);
}

// A fault of a stack that has run out while raw mode is on (the recursion without end of a
// converter of the tests): its handler runs on the alternate stack, so the terminal is given back
// and the program ends by SIGSEGV all the same.
class StackOverflowTest : public ConverterTest {
 protected:
  StackOverflowTest()
      : ConverterTest({RECURSING_CONVERTER_PATH, "",
                       "Enter in file to be converted: ", "Enter in file to convert to: "}) {}
};

TEST_F(StackOverflowTest, GivesTheTerminalBackAndEndsBySigsegv) {
  Put("in", "x");
  TerminalSession session(Options());
  ASSERT_TRUE(session.WaitFor(texts_.SourcePrompt)) << session.Output();
  session.Type("in\r");
  ASSERT_TRUE(session.WaitFor(texts_.TargetPrompt)) << session.Output();
  ASSERT_EQ(session.TerminalSettings().c_lflag & ICANON, 0u) << "raw mode is not on";
  session.Type("out\r");
  EXPECT_EQ(session.WaitExit(), 128 + SIGSEGV) << session.Output();
  ExpectTerminalRestored(session);
}

// A signal the user's shell had ignored (nohup, for one) is no reason to end the program.
TEST_P(KestrinSignalTest, IgnoredAtStartStaysIgnored) {
  if (EmulatorCannotDeliver(GetParam().Number)) {
    GTEST_SKIP() << "under the emulator: qemu-user cannot deliver signal " << GetParam().Number;
  }
  if (EmulatorCannotIgnoreAtStart(GetParam().Number)) {
    GTEST_SKIP() << "under the emulator: qemu-user handles SIG" << GetParam().Name
                 << " itself, so the program cannot start with it ignored";
  }
  Put("in.voc", VocFileHeader() + VocSoundData(131, 0, Ramp(10)) + kVocTerminator);
  SessionOptions options = Options();
  options.ignoredSignals = {GetParam().Number};
  // The sanitizer's runtime would take over these three before the program starts.
  options.environment = {SanitizerOptionsWith("handle_segv=0:handle_sigbus=0:handle_sigfpe=0")};
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.Signal(GetParam().Number);
  session.Type("in.voc\r");
  ASSERT_TRUE(session.WaitFor(kKestrin.TargetPrompt));
  session.Type("out.qob\r");
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
  ExpectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(Ending, KestrinSignalTest, testing::ValuesIn(EndingSignals()), SignalName);

// kestrin as a job of `shell` with job control: the program ("$0"), then, once the job has stopped,
// the shell reports "[stopped N]", reads a line, continues the job in the background (bg), runs
// `inBackground`, reports "[in background]" and runs `then`.
SessionOptions StoppedThenInTheBackground(SessionOptions options, const char* shell,
                                          const std::string& inBackground,
                                          const std::string& then) {
  options.program = shell;
  options.arguments = {"-mc",
                       R"("$0"; echo "[stopped $?]"; read -r go; bg; )" + inBackground +
                           R"( echo "[in background]"; )" + then,
                       KESTRIN_PATH};
  return options;
}

// Stops the job of StoppedThenInTheBackground by `number` and has the shell continue it in the
// background.
void StopAndContinueInTheBackground(TerminalSession& session, int number) {
  session.SignalForeground(number);
  ASSERT_TRUE(
      session.WaitFor("[stopped " + std::to_string(128 + number) + "]", std::chrono::seconds(30)))
      << session.Output();
  session.Type("\n");
  ASSERT_TRUE(session.WaitFor("[in background]", std::chrono::seconds(30))) << session.Output();
}

bool WaitForSettings(const TerminalSession& session, bool raw, int tries = 500) {
  for (; tries > 0; --tries) {
    if (((session.TerminalSettings().c_lflag & ICANON) == 0) == raw) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A stop gives the terminal back to the shell for as long as the program is stopped, and raw
// mode comes back when the shell continues it. The program runs as a job of a shell with job
// control, as it would from a login shell; the shell reports the stop, reads a line (while the
// test looks at the terminal) and then continues the job.
class KestrinStopTest : public KestrinSignalTest {
 protected:
  // Once the job is in the foreground again: raw mode comes back, the name typed is echoed by
  // the program itself (a CR stays a CR), the dialogue goes on to its end and the terminal is
  // restored.
  static void ExpectRawAgainAndTheDialogueGoesOn(TerminalSession& session) {
    ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
    const std::size_t seen = session.Output().size();
    session.Type("nosuch.voc\r");
    EXPECT_TRUE(session.WaitFor("nosuch.voc\r\n" + kMissing, std::chrono::seconds(5), seen))
        << session.Output();
    EXPECT_EQ(session.WaitExit(), 0);
    ExpectTerminalRestored(session);
  }
};

TEST_P(KestrinStopTest, RestoresTheTerminalWhileStoppedAndRawModeOnContinue) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  const int number = GetParam().Number;
  TerminalSession session(InJobControlShell(R"("$0"; echo "[stopped $?]"; read -r go; fg)"));
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.SignalForeground(number);
  const std::string stopped = "[stopped " + std::to_string(128 + number) + "]";
  ASSERT_TRUE(session.WaitFor(stopped)) << session.Output();
  ExpectTerminalRestored(session);
  session.Type("\n");  // fg continues the job
  ExpectRawAgainAndTheDialogueGoesOn(session);
  // Bracketed paste off for the stop, on again with raw mode after fg.
  EXPECT_EQ(session.PasteModeRequests(), "hlhl");
}

// Continued in the background (bg), the program leaves the terminal to the shell in the
// foreground; it takes raw mode back only once it is the foreground job again (fg).
TEST_P(KestrinStopTest, LeavesTheTerminalAloneWhileContinuedInTheBackground) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  TerminalSession session(StoppedThenInTheBackground(Options(), "/bin/sh", "", "read -r go; fg"));
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  ASSERT_NO_FATAL_FAILURE(StopAndContinueInTheBackground(session, GetParam().Number));
  // A program that went raw on continue would have done so well within this second.
  EXPECT_FALSE(WaitForSettings(session, true, 100)) << session.Output();
  ExpectTerminalRestored(session);
  session.Type("\n");
  ExpectRawAgainAndTheDialogueGoesOn(session);
}

// bash brings a job it takes for running to the front without continuing it, so the program, in
// the background since bg and not reading the terminal meanwhile, is sent no signal at fg: it finds
// out by itself that it is in front, and raw mode comes back.
TEST_P(KestrinStopTest, TakesRawModeBackWhenBroughtToTheFrontWhileRunning) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  TerminalSession session(StoppedThenInTheBackground(Options(), "/bin/bash", "", "sleep 1; fg"));
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  ASSERT_NO_FATAL_FAILURE(StopAndContinueInTheBackground(session, GetParam().Number));
  ExpectRawAgainAndTheDialogueGoesOn(session);
}

// A program in the background that reads the terminal is stopped inside that read (SIGTTIN).
// Brought to the foreground, it draws the prompt again at once, without waiting for a key: the
// read the stop interrupted is not taken up again, so no key typed then is echoed before it.
TEST_F(KestrinSignalTestBase, StoppedInABackgroundReadDrawsThePromptAgainOnForeground) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  TerminalSession session(
      StoppedThenInTheBackground(Options(), "/bin/sh", "", "sleep 1; read -r go; fg"));
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  ASSERT_NO_FATAL_FAILURE(StopAndContinueInTheBackground(session, SIGTSTP));
  const std::size_t inBackground = session.Output().size();
  // Typed while the shell sleeps: the program, in the background, reads it and is stopped; the
  // shell then reads it and continues the job in the foreground.
  session.Type("\n");
  ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
  EXPECT_TRUE(
      session.WaitFor("\r\n" + kKestrin.SourcePrompt, std::chrono::seconds(5), inBackground))
      << session.Output();
  session.Type("nosuch.voc\r");
  EXPECT_TRUE(session.WaitFor("\r\n" + kKestrin.SourcePrompt + "nosuch.voc\r\n" + kMissing,
                              std::chrono::seconds(5), inBackground))
      << session.Output();
  EXPECT_EQ(session.WaitExit(), 0);
  ExpectTerminalRestored(session);
}

// Stopped by SIGSTOP under dash, which puts no settings back at a stop, the program still holds
// raw mode while stopped; continued in the background (bg), it gives the terminal back to the
// shell in front, and takes raw mode again at fg.
class KestrinStoppedInRawModeTest : public KestrinStopTest {};

TEST_F(KestrinStoppedInRawModeTest, GivesTheTerminalBackWhenContinuedInTheBackground) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  TerminalSession session(StoppedThenInTheBackground(Options(), "/bin/dash", "", "read -r go; fg"));
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  ASSERT_NO_FATAL_FAILURE(StopAndContinueInTheBackground(session, SIGSTOP));
  ASSERT_TRUE(WaitForSettings(session, false)) << session.Output();
  session.Type("\n");
  ExpectRawAgainAndTheDialogueGoesOn(session);
}

INSTANTIATE_TEST_SUITE_P(Stop, KestrinStopTest,
                         testing::Values(SignalCase{"TSTP", SIGTSTP}, SignalCase{"TTIN", SIGTTIN},
                                         SignalCase{"TTOU", SIGTTOU}),
                         SignalName);

// A change of the terminal's settings that a signal interrupts is made again: raw mode is on
// (CR ends the name) and the terminal is given back at the end.
TEST_F(KestrinSignalTestBase, InterruptedSettingsChangeIsMadeAgain) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  SessionOptions options = Options();
  options.environment = WithFaultShim({{"FAULT_SHIM_TCSETATTR", "interrupt"}});
  const Outcome outcome = Converse({{kKestrin.SourcePrompt, "nosuch.voc\r"}}, options);
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, kKestrin.Banner + kKestrin.SourcePrompt + "nosuch.voc\r\n" + kMissing);
}

// A continue that comes as a stop's handler starts (fg or bg right after the stop, before the
// handler has stopped the program) is not lost to the stop: the program runs on instead of
// staying stopped, raw mode back in front and its line drawn again. (The fault shim sends the
// continue as the handler gives the terminal back.)
TEST_F(KestrinSignalTestBase, ContinueAsTheStopStartsIsNotLost) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  SessionOptions options = InJobControlShell(R"(LD_PRELOAD="$1" "$0"; echo "[ended $?]")");
  options.arguments.push_back(FAULT_SHIM_PATH);
  options.environment = {SanitizerOptionsWith("verify_asan_link_order=0"),
                         {"FAULT_SHIM_TCSETATTR", "continue"}};
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt)) << session.Output();
  session.Type("no");
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt + "no")) << session.Output();
  const std::size_t before = session.Output().size();
  session.SignalForeground(SIGTSTP);
  ASSERT_TRUE(
      session.WaitFor("\r\n" + kKestrin.SourcePrompt + "no", std::chrono::seconds(5), before))
      << session.Output();
  ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
  session.Type("such.voc\r");
  EXPECT_TRUE(session.WaitFor("nosuch.voc\r\n" + kMissing + "[ended 0]")) << session.Output();
  EXPECT_EQ(session.WaitExit(), 0);
  ExpectTerminalRestored(session);
}

// A terminal that refuses raw mode is not taken for raw: the dialogue runs over standard input
// and output as without a terminal, where the terminal's own Enter (LF) ends the name.
TEST_F(KestrinSignalTestBase, TerminalThatRefusesRawModeRunsTheDialogueAsWithoutOne) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  SessionOptions options = Options();
  options.environment = WithFaultShim({{"FAULT_SHIM_TCSETATTR", "fail"}});
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt)) << session.Output();
  session.Type("nosuch.voc\r");
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
  EXPECT_THAT(session.Output(), testing::HasSubstr("Source File Doesn't Exist!"));
  EXPECT_THAT(session.Output(), testing::Not(testing::HasSubstr(kClear)));
  ExpectTerminalRestored(session);
}

// Stopped by SIGSTOP, which it cannot answer, the program leaves the terminal raw; the shell puts
// cooked settings back (bash does so at every stop) and later continues the job with fg. Raw
// mode must come back, and the prompt and what was typed are drawn again on a new line.
TEST_F(KestrinSignalTestBase, StopSignalThenCookedSettingsThenContinueBringsRawModeBack) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  TerminalSession session(InJobControlShell(
      R"("$0"; echo "[stopped $?]"; stty icanon echo icrnl opost; read -r go; fg)"));
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.Type("ab");
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt + "ab"));
  session.SignalForeground(SIGSTOP);
  ASSERT_TRUE(session.WaitFor("[stopped " + std::to_string(128 + SIGSTOP) + "]"))
      << session.Output();
  ASSERT_TRUE(WaitForSettings(session, false)) << session.Output();
  const std::size_t stopped = session.Output().size();
  session.Type("\n");  // fg continues the job
  ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
  EXPECT_TRUE(
      session.WaitFor("\r\n" + kKestrin.SourcePrompt + "ab", std::chrono::seconds(5), stopped))
      << session.Output();
  const std::size_t drawn = session.Output().size();
  session.Type("\x7f\x7fnosuch.voc\r");
  EXPECT_TRUE(
      session.WaitFor("\b \b\b \bnosuch.voc\r\n" + kMissing, std::chrono::seconds(5), drawn))
      << session.Output();
  EXPECT_EQ(session.WaitExit(), 0);
  ExpectTerminalRestored(session);
}

// An ending signal sent to a stopped program ends it, with the terminal given back: bash's
// kill %1 sends TERM, then CONT, to a stopped job, which stays in the background.
class KestrinStoppedTest : public KestrinSignalTest {};

TEST_P(KestrinStoppedTest, TermThenContinueEndsTheStoppedProgram) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  // The shell's wait returns as soon as the job is stopped: it is asked again until the job's
  // status is no longer that of the stop. The pause between two asks runs in the background: a
  // job in front would hold the terminal while the program ends, and the program gives no
  // settings back over another job.
  TerminalSession session(
      InJobControlShell(R"("$0"; stop=$?; echo "[stopped]"; kill -TERM %1; kill -CONT %1;)"
                        R"( for i in 1 2 3 4 5 6 7 8 9 10; do wait %1; s=$?;)"
                        R"( [ "$s" -ne "$stop" ] && break; sleep 0.1 & wait $!; done;)"
                        R"( echo "[ended $s]")"));
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.SignalForeground(GetParam().Number);
  EXPECT_TRUE(session.WaitFor("[ended " + std::to_string(128 + SIGTERM) + "]")) << session.Output();
  EXPECT_EQ(session.WaitExit(), 0);
  ExpectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(Stop, KestrinStoppedTest,
                         testing::Values(SignalCase{"TSTP", SIGTSTP}, SignalCase{"TTIN", SIGTTIN},
                                         SignalCase{"TTOU", SIGTTOU}, SignalCase{"STOP", SIGSTOP}),
                         SignalName);

// Continued in the background (bg) while it waits for its source, the program converts there and
// ends there: neither waiting at the end for its console output to be sent nor a break (kill -INT
// %1, which ends the program's wait for its source at once) is an access the terminal stops a
// background job for, so the shell sees the job end, not stop. The keys waiting in the terminal
// are the foreground job's then, and a break leaves them alone.
// Opens the FIFO for writing as soon as the program has it open for reading (an open that waits
// for its writer), within a generous limit; -1 when it never does.
int OpenWriterOfTheFifo(const std::string& fifo) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0 || std::chrono::steady_clock::now() > limit) {
      return writer;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct BackgroundEndCase {
  std::string Name;
  std::string ShellStep;  // run by the shell right after bg
  int ExitCode;
  std::string Shown;   // on the screen by the end
  bool SourceWritten;  // the source is written into the FIFO the program reads
};

void PrintTo(const BackgroundEndCase& ending, std::ostream* out) {
  *out << ending.Name;
}

class KestrinBackgroundEndTest : public KestrinSignalTestBase,
                                 public testing::WithParamInterface<BackgroundEndCase> {};

TEST_P(KestrinBackgroundEndTest, EndsThereWithoutStopping) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  const std::string fifo = Path("in");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The shell's wait returns when the job ends, and also when it is stopped again.
  TerminalSession session(StoppedThenInTheBackground(Options(), "/bin/sh", GetParam().ShellStep,
                                                     R"(wait %1; echo "[ended $?]")"));
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.Type("in\r");
  ASSERT_TRUE(session.WaitFor(kKestrin.TargetPrompt));
  session.Type("out.qob\r");
  // Past the dialogue: once the program has the FIFO open, it has no console output before the
  // first block, and waits in the read of the source's header. (Stopped before that open, on its
  // way from the dialogue, it could meet the break at a console output of the dialogue instead.)
  const int writer = OpenWriterOfTheFifo(fifo);
  ASSERT_GE(writer, 0) << session.Output();
  ASSERT_NO_FATAL_FAILURE(StopAndContinueInTheBackground(session, SIGTSTP));
  // The read that the stop interrupted is taken up again after the continue; a break ends it.
  if (GetParam().SourceWritten) {
    const std::string source = VocFileHeader() + VocSoundData(131, 0, Ramp(100)) + kVocTerminator;
    EXPECT_EQ(::write(writer, source.data(), source.size()), static_cast<ssize_t>(source.size()));
  }
  EXPECT_TRUE(session.WaitFor("[ended " + std::to_string(GetParam().ExitCode) + "]",
                              std::chrono::seconds(30)))
      << session.Output();
  ::close(writer);
  EXPECT_EQ(session.WaitExit(std::chrono::seconds(30)), 0);
  EXPECT_THAT(session.Output(), testing::HasSubstr(GetParam().Shown));
  ExpectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(
    Stop, KestrinBackgroundEndTest,
    testing::Values(BackgroundEndCase{"Converted", "", 0, "File conversion done...", true},
                    BackgroundEndCase{"Interrupted", "kill -INT %1;", 255, "\n^C\r", false}),
    [](const testing::TestParamInfo<BackgroundEndCase>& row) { return row.param.Name; });

// The process of the session led by `leader` whose command (/proc's comm) is `name`; -1 when
// there is none.
pid_t ProcessOfSession(pid_t leader, const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos ||
        line.substr(open + 1, close - open - 1) != name) {
      continue;
    }
    std::istringstream fields(line.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
    fields >> state >> parent >> group >> session;
    if (session == leader && state != "Z") {
      return static_cast<pid_t>(std::stol(pid));
    }
  }
  return -1;
}

// The state letter of the process (/proc), 'Z' also once it is gone.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
    return 'Z';
  }
  return line[line.rfind(')') + 2];
}

// Waits, within a generous limit, until the process is in `state` (T stopped, Z ended).
bool WaitForState(pid_t pid, char state) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ProcessState(pid) != state) {
    if (std::chrono::steady_clock::now() > limit) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// kestrin, stopped (Ctrl-Z) and continued in the background (bg), and then mobrane in front: the
// terminal's settings are given back only by the program that holds them, so kestrin, which gave
// them back at its stop, leaves mobrane's raw mode alone, though both made the same raw settings
// of the same user's settings. kestrin either ends in the background, having converted what its
// FIFO brought, or reads a key that waits in the terminal while mobrane converts (and is stopped
// for it, SIGTTIN). Under a shell that puts its own settings back at a stop (bash) and one that
// does not (dash).
struct OtherJobCase {
  std::string Name;
  const char* Shell;
  bool KeyWakesKestrin;  // else kestrin ends in the background
};

void PrintTo(const OtherJobCase& row, std::ostream* out) {
  *out << row.Name;
}

class KestrinBehindAnotherJobTest : public KestrinSignalTestBase,
                                    public testing::WithParamInterface<OtherJobCase> {};

TEST_P(KestrinBehindAnotherJobTest, LeavesTheJobInFrontItsRawMode) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  const OtherJobCase& row = GetParam();
  const std::string qob = QobHeaderBytes(0x14, 0, 8000, 1, 100) + Ramp(100);
  Put("in.qob", qob);
  ASSERT_EQ(::mkfifo(Path("k.voc").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(Path("m.qob").c_str(), 0600), 0);
  SessionOptions options = StoppedThenInTheBackground(
      Options(), row.Shell, "",
      R"("$1"; echo "[mobrane ended $?]"; kill -TERM %1; kill -CONT %1; wait; echo "[done]")");
  options.arguments.push_back(MOBRANE_PATH);
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt)) << session.Output();
  const pid_t kestrin = ProcessOfSession(session.Pid(), "kestrin");
  ASSERT_GT(kestrin, 0);
  int writer = -1;
  if (!row.KeyWakesKestrin) {
    session.Type("k.voc\r");
    ASSERT_TRUE(session.WaitFor(kKestrin.TargetPrompt));
    session.Type("k.qob\r");
    writer = OpenWriterOfTheFifo(Path("k.voc"));
    ASSERT_GE(writer, 0) << session.Output();
  }
  ASSERT_NO_FATAL_FAILURE(StopAndContinueInTheBackground(session, SIGTSTP));
  ASSERT_TRUE(session.WaitFor(kMobrane.SourcePrompt)) << session.Output();
  ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
  if (row.KeyWakesKestrin) {
    session.Type("m.qob\r");
    ASSERT_TRUE(session.WaitFor(kMobrane.TargetPrompt)) << session.Output();
    session.Type("m.voc\r");
    writer = OpenWriterOfTheFifo(Path("m.qob"));
    ASSERT_GE(writer, 0) << session.Output();
    session.Type("z");  // mobrane reads its FIFO, not the keys: kestrin finds the key
    ASSERT_TRUE(WaitForState(kestrin, 'T')) << session.Output();
    EXPECT_TRUE(WaitForSettings(session, true, 1)) << session.Output();
    EXPECT_EQ(::write(writer, qob.data(), qob.size()), static_cast<ssize_t>(qob.size()));
    ::close(writer);
  } else {
    const std::string voc = VocFileHeader() + VocSoundData(131, 0, Ramp(100)) + kVocTerminator;
    EXPECT_EQ(::write(writer, voc.data(), voc.size()), static_cast<ssize_t>(voc.size()));
    ::close(writer);
    ASSERT_TRUE(WaitForState(kestrin, 'Z')) << session.Output();
    EXPECT_TRUE(WaitForSettings(session, true, 1)) << session.Output();
    EXPECT_TRUE(Exists("k.qob"));
    session.Type("in.qob\r");
    ASSERT_TRUE(session.WaitFor(kMobrane.TargetPrompt)) << session.Output();
    session.Type("m.voc\r");
  }
  EXPECT_TRUE(session.WaitFor("[mobrane ended 0]", std::chrono::seconds(30))) << session.Output();
  EXPECT_TRUE(session.WaitFor("[done]", std::chrono::seconds(30))) << session.Output();
  EXPECT_THAT(Get("m.voc"), testing::HasSubstr(Ramp(100)));
  ExpectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(Jobs, KestrinBehindAnotherJobTest,
                         testing::Values(OtherJobCase{"EndsBehindBash", "/bin/bash", false},
                                         OtherJobCase{"EndsBehindDash", "/bin/dash", false},
                                         OtherJobCase{"KeyWakesItBehindBash", "/bin/bash", true},
                                         OtherJobCase{"KeyWakesItBehindDash", "/bin/dash", true}),
                         [](const testing::TestParamInfo<OtherJobCase>& row) {
                           return row.param.Name;
                         });

// Started in the background, the program waits until it is the foreground job before it takes
// the terminal's settings: the ones it restores at the end are the user's, not those the shell
// had while the program was in the background (here without echo, as a line editor has them).
TEST_F(KestrinSignalTestBase, StartedInTheBackgroundTakesTheSettingsOnceInFront) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  TerminalSession session(
      InJobControlShell(R"(stty -echo; "$0" & sleep 0.5; stty echo; fg >/dev/null)"));
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt)) << session.Output();
  ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
  session.Type("nosuch.voc\r");
  EXPECT_TRUE(session.WaitFor("nosuch.voc\r\n" + kMissing)) << session.Output();
  EXPECT_EQ(session.WaitExit(), 0);
  ExpectTerminalRestored(session);
}

// Started in the background under bash, the program waits stopped for the front; the continue of
// bash's fg is the end of that wait, not a continue after a stop at a prompt: the banner and the
// prompt are drawn once.
TEST_F(KestrinSignalTestBase, StartedInTheBackgroundDrawsThePromptOnceOnForeground) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  SessionOptions options = InJobControlShell(R"("$0" & wait %1; echo "[waited $?]"; fg)");
  options.program = "/bin/bash";
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor("[waited " + std::to_string(128 + SIGTTOU) + "]"))
      << session.Output();
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt)) << session.Output();
  session.Type("nosuch.voc\r");
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
  const std::string& output = session.Output();
  const std::size_t clear = output.find(kClear);
  ASSERT_NE(clear, std::string::npos) << output;
  EXPECT_EQ(output.substr(clear + kClear.size()),
            kKestrin.Banner + kKestrin.SourcePrompt + "nosuch.voc\r\n" + kMissing);
  ExpectTerminalRestored(session);
}

// With a terminal as standard input but no controlling terminal (setsid), the dialogue runs over
// standard input and output, and the terminal is put in raw mode all the same: what comes from
// it are keys, and Backspace takes the last character off the line and the screen with BS SP BS
// alone: no cursor movement that could reach into the prompt.
TEST_F(KestrinSignalTestBase, BackspaceErasesWithoutAControllingTerminal) {
  SessionOptions options = Options();
  options.program = "/usr/bin/setsid";
  options.arguments = {"-w"};
#ifdef QOB_PROGRAM_EMULATOR
  // setsid, a program of the build machine, starts kestrin itself: through the emulator.
  options.arguments.insert(options.arguments.end(), {QOB_PROGRAM_EMULATOR});
#endif
  options.arguments.push_back(KESTRIN_PATH);
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt)) << session.Output();
  session.Type("nosuch.vocx");
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt + "nosuch.vocx")) << session.Output();
  session.Type("\x7f\r");
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
  EXPECT_THAT(session.Output(),
              testing::EndsWith(kKestrin.SourcePrompt + "nosuch.vocx\b \b\r\n" + kMissing));
  ExpectTerminalRestored(session);
}

// Settings another program puts on the terminal while kestrin holds raw mode (stty from another
// terminal) are that program's: kestrin ends without putting the user's back over them, whatever
// field was changed.
struct OtherSettingsCase {
  std::string Name;
  std::function<void(termios&)> Change;
};

void PrintTo(const OtherSettingsCase& row, std::ostream* out) {
  *out << row.Name;
}

class KestrinOtherSettingsTest : public KestrinSignalTestBase,
                                 public testing::WithParamInterface<OtherSettingsCase> {};

TEST_P(KestrinOtherSettingsTest, EndsLeavingThem) {
  TerminalSession session(Options());
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt)) << session.Output();
  ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
  // The terminal opened apart, as another program outside the session opens it.
  const std::string terminal = "/proc/" + std::to_string(session.Pid()) + "/fd/0";
  const int other = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  termios settings{};
  ASSERT_EQ(::tcgetattr(other, &settings), 0);
  GetParam().Change(settings);
  ASSERT_EQ(::tcsetattr(other, TCSANOW, &settings), 0);
  termios changed{};
  ASSERT_EQ(::tcgetattr(other, &changed), 0);
  ::close(other);
  session.Type("nosuch.voc\r");
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
  const termios now = session.TerminalSettings();
  EXPECT_EQ(now.c_iflag, changed.c_iflag);
  EXPECT_EQ(now.c_oflag, changed.c_oflag);
  EXPECT_EQ(now.c_cflag, changed.c_cflag);
  EXPECT_EQ(now.c_lflag, changed.c_lflag);
  EXPECT_EQ(now.c_cc[VERASE], changed.c_cc[VERASE]);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, KestrinOtherSettingsTest,
    testing::Values(OtherSettingsCase{"Input", [](termios& s) { s.c_iflag ^= IMAXBEL; }},
                    OtherSettingsCase{"Output", [](termios& s) { s.c_oflag ^= ONLCR; }},
                    OtherSettingsCase{"Control", [](termios& s) { s.c_cflag ^= HUPCL; }},
                    OtherSettingsCase{"Local", [](termios& s) { s.c_lflag ^= ECHOCTL; }},
                    OtherSettingsCase{"EraseCharacter",
                                      [](termios& s) { s.c_cc[VERASE] = 'h' & 0x1f; }},
                    OtherSettingsCase{"Speed", [](termios& s) { ::cfsetospeed(&s, B1200); }}),
    [](const testing::TestParamInfo<OtherSettingsCase>& row) { return row.param.Name; });

// Names typed before raw mode begins: the terminal has turned each Enter into LF (ICRNL), and
// that LF is Enter. Typed afterwards, LF stays an ignored control code.
TEST_F(KestrinSignalTestBase, TypeAheadKeepsItsEnters) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  Put("in.voc", VocFileHeader() + VocSoundData(131, 0, Ramp(10)) + kVocTerminator);
  SessionOptions options = Options();
  options.program = "/bin/sh";
  options.arguments = {"-c", R"(sleep 0.5; exec "$0")", KESTRIN_PATH};
  TerminalSession session(options);
  session.Type("in.voc\rout");
  ASSERT_TRUE(session.WaitFor(kKestrin.TargetPrompt + "out")) << session.Output();
  session.Type("\n.qob\r");
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
  EXPECT_THAT(session.Output(), testing::HasSubstr(kKestrin.TargetPrompt + "out.qob\r\n"));
  EXPECT_TRUE(Exists("out.qob"));
  ExpectTerminalRestored(session);
}

}  // namespace

namespace {

// The terminal's signal keys as the user set them (stty): each does what its signal or the end of
// the input does, at a prompt and at the overwrite question alike, and none answers the question.
struct SignalKeyCase {
  std::string Name;
  std::function<void(termios&)> Settings;  // the user's keys, applied to the login settings
  bool AtTheQuestion;                      // else at the target prompt
  std::string Keys;
  int ExitCode;
  std::string ShownLast;  // at the end of the screen
};

void PrintTo(const SignalKeyCase& row, std::ostream* out) {
  *out << row.Name;
}

// The screen as the program left it: under the emulator, qemu itself writes a line on the terminal
// when a signal ends the program it runs.
std::string WithoutEmulatorLine(std::string screen) {
  const std::size_t line = screen.find("qemu: uncaught target signal");
  if (testsupport::kUnderEmulator && line != std::string::npos) {
    screen.erase(line);
  }
  return screen;
}

class KestrinSignalKeyTest : public KestrinSignalTestBase,
                             public testing::WithParamInterface<SignalKeyCase> {};

TEST_P(KestrinSignalKeyTest, EndsTheDialogueAndTouchesNoFile) {
  const SignalKeyCase& row = GetParam();
  Put("in.voc", VocFileHeader() + VocSoundData(131, 0, Ramp(10)) + kVocTerminator);
  Put("keep.qob", "previous");
  SessionOptions options = Options();
  options.adjustSettings = row.Settings;
  std::vector<Step> steps = {{kKestrin.SourcePrompt, "in.voc\r"}};
  if (row.AtTheQuestion) {
    steps.push_back({kKestrin.TargetPrompt, "keep.qob\r"});
    steps.push_back({kQuestion, row.Keys});
  } else {
    steps.push_back({kKestrin.TargetPrompt, row.Keys});
  }
  const Outcome outcome = Converse(steps, options);
  EXPECT_EQ(outcome.ExitCode, row.ExitCode) << outcome.Screen;
  EXPECT_THAT(WithoutEmulatorLine(outcome.Screen), testing::EndsWith(row.ShownLast));
  EXPECT_EQ(Get("keep.qob"), "previous");
  EXPECT_FALSE(Exists("new.qob"));
}

void LoginKeys(termios& /*settings*/) {}

// End of file on ^B and quit on ^], as a user's stty eof ^B quit ^] sets them; ^D and ^\ are
// then plain control codes.
void OwnKeys(termios& settings) {
  settings.c_cc[VEOF] = 0x02;
  settings.c_cc[VQUIT] = 0x1d;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KestrinSignalKeyTest,
    testing::Values(
        SignalKeyCase{"EndOfFileAtAPrompt", LoginKeys, false, "new\x04", 255,
                      kKestrin.TargetPrompt + "new^C\r\n"},
        SignalKeyCase{"EndOfFileAtTheQuestion", LoginKeys, true, "\x04", 255, kQuestion + "^C\r\n"},
        SignalKeyCase{"QuitAtAPrompt", LoginKeys, false, "\x1c", 128 + SIGQUIT,
                      kKestrin.TargetPrompt},
        SignalKeyCase{"QuitAtTheQuestion", LoginKeys, true, "\x1c", 128 + SIGQUIT, kQuestion},
        SignalKeyCase{"OwnEndOfFileAtAPrompt", OwnKeys, false, "new\x04\x1c\x02", 255,
                      kKestrin.TargetPrompt + "new^C\r\n"},
        SignalKeyCase{"OwnQuitAtTheQuestion", OwnKeys, true, "\x1d", 128 + SIGQUIT, kQuestion}),
    [](const testing::TestParamInfo<SignalKeyCase>& row) { return row.param.Name; });

// A stop at the overwrite question, by the suspend key or by SIGSTOP, which cannot be answered,
// and a continue in the foreground (fg) ask the question again; the target is touched neither
// meanwhile nor by the continue, and "N" then keeps it. The suspend key at a prompt stops the
// program as well, and what was typed is drawn again.
struct StopAtInputCase {
  std::string Name;
  bool AtTheQuestion;
  int Signal;        // sent to the job, or 0
  std::string Keys;  // typed, when no signal is sent
  int StopStatus;
};

void PrintTo(const StopAtInputCase& row, std::ostream* out) {
  *out << row.Name;
}

class KestrinStopAtInputTest : public KestrinSignalTestBase,
                               public testing::WithParamInterface<StopAtInputCase> {};

TEST_P(KestrinStopAtInputTest, AsksAgainOnContinueAndTouchesNothing) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  const StopAtInputCase& row = GetParam();
  Put("in.voc", VocFileHeader() + VocSoundData(131, 0, Ramp(10)) + kVocTerminator);
  Put("keep.qob", "previous");
  // dash puts no settings of its own back after a stop: cooked ones are set for its read.
  TerminalSession session(InJobControlShell(
      R"("$0"; echo "[stopped $?]"; stty icanon echo icrnl opost; read -r go; fg)"));
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.Type("in.voc\r");
  ASSERT_TRUE(session.WaitFor(kKestrin.TargetPrompt));
  std::string shown = kKestrin.TargetPrompt + "ke";
  session.Type("ke");
  if (row.AtTheQuestion) {
    session.Type("ep.qob\r");
    shown = kQuestion;
  }
  ASSERT_TRUE(session.WaitFor(shown)) << session.Output();
  if (row.Signal != 0) {
    session.SignalForeground(row.Signal);
  } else {
    session.Type(row.Keys);
  }
  ASSERT_TRUE(session.WaitFor("[stopped " + std::to_string(row.StopStatus) + "]"))
      << session.Output();
  const std::size_t stopped = session.Output().size();
  session.Type("\n");  // fg continues the job
  ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
  ASSERT_TRUE(session.WaitFor("\r\n" + shown, std::chrono::seconds(5), stopped))
      << session.Output();
  EXPECT_EQ(Get("keep.qob"), "previous");
  const std::size_t drawn = session.Output().size();
  if (!row.AtTheQuestion) {
    session.Type("ep.qob\r");
    ASSERT_TRUE(session.WaitFor(kQuestion, std::chrono::seconds(5), drawn)) << session.Output();
  }
  session.Type("n");
  EXPECT_TRUE(session.WaitFor("N\r\n", std::chrono::seconds(5), drawn)) << session.Output();
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(Get("keep.qob"), "previous");
  ExpectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(
    Stop, KestrinStopAtInputTest,
    testing::Values(StopAtInputCase{"StopSignalAtTheQuestion", true, SIGSTOP, "", 128 + SIGSTOP},
                    StopAtInputCase{"SuspendKeyAtTheQuestion", true, 0, "\x1a", 128 + SIGTSTP},
                    StopAtInputCase{"SuspendKeyAtAPrompt", false, 0, "\x1a", 128 + SIGTSTP}),
    [](const testing::TestParamInfo<StopAtInputCase>& row) { return row.param.Name; });

// A shell without job control starts its & jobs with SIGINT ignored: the interrupt key, meant for
// the foreground job, and a SIGINT sent to the program are then no break.
TEST_F(KestrinSignalTestBase, IgnoredInterruptStaysIgnored) {
  Put("in.voc", VocFileHeader() + VocSoundData(131, 0, Ramp(10)) + kVocTerminator);
  SessionOptions options = Options();
  options.ignoredSignals = {SIGINT};
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.Signal(SIGINT);
  session.Type(kInterrupt + "in.voc\r");
  ASSERT_TRUE(session.WaitFor(kKestrin.TargetPrompt)) << session.Output();
  session.Type(kInterrupt + "out.qob\r");
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
  EXPECT_TRUE(Exists("out.qob"));
  ExpectTerminalRestored(session);
}

// In an orphaned process group (here one whose shell has gone, as `(kestrin &)` makes it) the
// terminal discards a stop, so a program that is not in front cannot wait for the front: it ends
// at once with 255, having shown nothing and left the terminal's settings as they were.
TEST_F(KestrinSignalTestBase, OrphanedInTheBackgroundEndsAtOnce) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  // The job waits until the subshell that started it has gone, so that its parent is outside the
  // session: its group is orphaned by then.
  TerminalSession session(InJobControlShell(
      R"sh((sh -c 's=$(cut -d" " -f6 /proc/$$/stat); while p=$(cut -d" " -f4 /proc/$$/stat);)sh"
      R"sh( [ "$(cut -d" " -f6 /proc/$p/stat)" = "$s" ]; do sleep 0.05; done;)sh"
      R"sh( "$0" </dev/tty; echo "[ended $?]"' "$0" &); read -r go)sh"));
  EXPECT_TRUE(session.WaitFor("[ended 255]", std::chrono::seconds(30))) << session.Output();
  EXPECT_THAT(session.Output(), testing::Not(testing::HasSubstr(kKestrin.SourcePrompt)));
  ExpectTerminalRestored(session);
  session.Type("\n");
  EXPECT_EQ(session.WaitExit(), 0);
}

// A job whose first process ends while kestrin, started by it without job control, holds raw mode
// in front: the shell takes the terminal back, with no stop. kestrin finds its group no longer in
// front, gives the terminal back at once and then, its group orphaned, ends with 255 without
// showing anything more. The job (a subshell) ends once the test closes the FIFO it reads.
class KestrinFrontLostTest : public KestrinSignalTestBase,
                             public testing::WithParamInterface<const char*> {};

TEST_P(KestrinFrontLostTest, GivesTheTerminalBackAndEnds) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  ASSERT_EQ(::mkfifo(Path("go").c_str(), 0600), 0);
  SessionOptions options = InJobControlShell(
      R"((sh -c '"$0" </dev/tty; echo "[ended $?]"' "$0" & read -r go <go); echo "[job ended]";)"
      R"( read -r go)");
  options.program = GetParam();
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt)) << session.Output();
  ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
  const int writer = OpenWriterOfTheFifo(Path("go"));
  ASSERT_GE(writer, 0) << session.Output();
  ::close(writer);
  ASSERT_TRUE(session.WaitFor("[job ended]", std::chrono::seconds(30))) << session.Output();
  EXPECT_TRUE(session.WaitFor("[ended 255]", std::chrono::seconds(30))) << session.Output();
  EXPECT_THAT(session.Output(), testing::Not(testing::HasSubstr("^C")));
  ExpectTerminalRestored(session);
  session.Type("\n");
  EXPECT_EQ(session.WaitExit(), 0);
}

// Started in the background of the subshell that leads its group, kestrin hears of that
// subshell's end at once and gives the terminal back while still in front, before the shell can
// take the terminal back with the raw settings on it. Here the job goes on (the subshell is the
// first process of a pipeline): the shell keeps it in front, and kestrin takes raw mode again
// and draws its line anew.
TEST_P(KestrinFrontLostTest, LeadersEndGivesTheTerminalBackAtOnce) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  ASSERT_EQ(::mkfifo(Path("go").c_str(), 0600), 0);
  SessionOptions options = InJobControlShell(
      R"(("$0" </dev/tty & read -r go <go) | cat; echo "[job ended]"; read -r go)");
  options.program = GetParam();
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt)) << session.Output();
  ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
  const int writer = OpenWriterOfTheFifo(Path("go"));
  ASSERT_GE(writer, 0) << session.Output();
  const std::size_t before = session.Output().size();
  ::close(writer);
  EXPECT_TRUE(WaitForSettings(session, false)) << session.Output();
  ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
  ASSERT_TRUE(session.WaitFor("\r\n" + kKestrin.SourcePrompt, std::chrono::seconds(5), before))
      << session.Output();
  session.Type("nosuch.voc\r");
  EXPECT_TRUE(session.WaitFor(kMissing, std::chrono::seconds(5), before)) << session.Output();
  ASSERT_TRUE(session.WaitFor("[job ended]", std::chrono::seconds(30))) << session.Output();
  ExpectTerminalRestored(session);
  session.Type("\n");
  EXPECT_EQ(session.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Jobs, KestrinFrontLostTest, testing::Values("/bin/bash", "/bin/dash"),
                         [](const testing::TestParamInfo<const char*>& row) {
                           return std::string(row.param).substr(5);
                         });

// Run with no shell (it leads its own session, as under setsid), the program is in an orphaned
// process group, where the system discards a stop: the suspend key and SIGTSTP leave it running,
// and in raw mode, so that the dialogue goes on.
TEST_F(KestrinSignalTestBase, StopDiscardedInAnOrphanedGroupKeepsRawMode) {
  TerminalSession session(Options());
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.Type("no");
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt + "no")) << session.Output();
  // Each stop gives the terminal back; raw mode comes back at once and the line is drawn again.
  const std::string drawnAgain = "\r\n" + kKestrin.SourcePrompt + "no";
  session.Type("\x1a");
  ASSERT_TRUE(session.WaitFor(drawnAgain)) << session.Output();
  const std::size_t once = session.Output().size();
  session.Signal(SIGTSTP);
  ASSERT_TRUE(session.WaitFor(drawnAgain, std::chrono::seconds(5), once)) << session.Output();
  session.Type("such.voc");
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt + "nosuch.voc")) << session.Output();
  EXPECT_TRUE(WaitForSettings(session, true)) << session.Output();
  session.Type("\r");
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
  EXPECT_THAT(session.Output(), testing::EndsWith("nosuch.voc\r\n" + kMissing));
  ExpectTerminalRestored(session);
}

// A program started in the background waits, stopped as the terminal asks (SIGTTOU), until it is
// the foreground job, even when it cannot be stopped for reading the terminal (SIGTTIN ignored):
// it shows nothing and leaves the settings alone meanwhile.
TEST_F(KestrinSignalTestBase, StartedInTheBackgroundWaitsStoppedAlsoWithTtinIgnored) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  TerminalSession session(
      InJobControlShell(R"(sh -c 'trap "" TTIN; exec "$0"' "$0" & wait %1; echo "[waited $?]";)"
                        R"( read -r go; fg)"));
  ASSERT_TRUE(session.WaitFor("[waited " + std::to_string(128 + SIGTTOU) + "]"))
      << session.Output();
  EXPECT_THAT(session.Output(), testing::Not(testing::HasSubstr(kClear)));
  ExpectTerminalRestored(session);
  session.Type("\n");  // fg
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt)) << session.Output();
  ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
  session.Type("nosuch.voc\r");
  EXPECT_TRUE(session.WaitFor("nosuch.voc\r\n" + kMissing)) << session.Output();
  EXPECT_EQ(session.WaitExit(), 0);
  ExpectTerminalRestored(session);
}

// Put in the background (kill -STOP, then bg) right before it applies raw mode, at start or on a
// continue in the foreground, the program finds the terminal refusing the change: the settings
// stay the shell's. At start it then waits, stopped, for the front; on a continue it goes on in
// the background. Either way raw mode comes with fg. (The fault shim stops the program there and
// says whether the change it then made took.)
struct LateStopCase {
  std::string Name;
  int RawChange;       // which change to raw settings is stopped before
  bool StopFirst;      // the job is stopped (TSTP) and continued in the foreground first
  std::string Waited;  // what the shell's wait reports after bg, or empty for none
};

void PrintTo(const LateStopCase& row, std::ostream* out) {
  *out << row.Name;
}

class KestrinLateStopTest : public KestrinSignalTestBase,
                            public testing::WithParamInterface<LateStopCase> {};

TEST_P(KestrinLateStopTest, TerminalRefusesRawModeFromTheBackground) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  const LateStopCase& row = GetParam();
  SessionOptions options = Options();
  options.program = "/bin/sh";
  const std::string stopped = R"(echo "[stopped $?]"; read -r go;)";
  // The shim is preloaded into the program alone: the shell may be built on another C library.
  options.arguments = {
      "-mc",
      R"(LD_PRELOAD="$1" "$0"; )" + stopped + (row.StopFirst ? " fg; " + stopped : "") +
          R"( bg; echo "[in background]"; )" +
          (row.Waited.empty() ? "" : R"(wait %1; echo "[waited $?]"; )") + "read -r go; fg",
      KESTRIN_PATH, FAULT_SHIM_PATH};
  options.environment = {SanitizerOptionsWith("verify_asan_link_order=0"),
                         {"FAULT_SHIM_TCSETATTR", "stop:" + std::to_string(row.RawChange)}};
  TerminalSession session(options);
  if (row.StopFirst) {
    ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt)) << session.Output();
    session.SignalForeground(SIGTSTP);
    ASSERT_TRUE(session.WaitFor("[stopped " + std::to_string(128 + SIGTSTP) + "]"))
        << session.Output();
    session.Type("\n");  // fg: the continue is stopped before raw mode
  }
  ASSERT_TRUE(session.WaitFor("[stopped " + std::to_string(128 + SIGSTOP) + "]"))
      << session.Output();
  const std::size_t beforeBg = session.Output().size();
  session.Type("\n");  // bg
  ASSERT_TRUE(session.WaitFor("[not changed]", std::chrono::seconds(5), beforeBg))
      << session.Output();
  ExpectTerminalRestored(session);
  if (!row.Waited.empty()) {
    ASSERT_TRUE(session.WaitFor(row.Waited, std::chrono::seconds(5), beforeBg)) << session.Output();
    EXPECT_THAT(session.Output(), testing::Not(testing::HasSubstr(kClear)));
  } else {
    ASSERT_TRUE(session.WaitFor("[in background]", std::chrono::seconds(5), beforeBg));
  }
  ExpectTerminalRestored(session);
  const std::size_t beforeFg = session.Output().size();
  session.Type("\n");  // fg
  ASSERT_TRUE(WaitForSettings(session, true)) << session.Output();
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt, std::chrono::seconds(5), beforeFg))
      << session.Output();
  session.Type("nosuch.voc\r");
  EXPECT_TRUE(session.WaitFor("nosuch.voc\r\n" + kMissing, std::chrono::seconds(5), beforeFg))
      << session.Output();
  EXPECT_EQ(session.WaitExit(), 0);
  ExpectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(
    Stop, KestrinLateStopTest,
    testing::Values(LateStopCase{"AtStart", 1, false,
                                 "[waited " + std::to_string(128 + SIGTTOU) + "]"},
                    LateStopCase{"OnAContinue", 2, true, ""}),
    [](const testing::TestParamInfo<LateStopCase>& row) { return row.param.Name; });

}  // namespace

namespace {

// The processor time the process has used so far (user and system), from /proc.
std::chrono::milliseconds ProcessorTime(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int skipped = 0; skipped < 11; ++skipped) {  // state to cmajflt: fields 3 to 13
    fields >> field;
  }
  long long userTicks = 0;
  long long systemTicks = 0;
  fields >> userTicks >> systemTicks;
  return std::chrono::milliseconds((userTicks + systemTicks) * 1000 / ::sysconf(_SC_CLK_TCK));
}

// The line of /proc/PID/status that starts with `key`, without the key.
std::string StatusField(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) {
      return line.substr(key.size());
    }
  }
  return "";
}

// Waiting for a key, at a prompt and at the question, the program sleeps: two seconds of waiting
// cost no processor time (a wait that polls would spend them, or a good part of them).
TEST_F(KestrinSignalTestBase, WaitingForAKeyTakesNoProcessorTime) {
  Put("in.voc", VocFileHeader() + VocSoundData(131, 0, Ramp(10)) + kVocTerminator);
  Put("keep.qob", "previous");
  TerminalSession session(Options());
  // Both names typed at once: the target prompt goes by without a wait.
  for (const Step& step :
       std::vector<Step>{{kKestrin.SourcePrompt, "in.voc\rkeep.qob\r"}, {kQuestion, "n"}}) {
    SCOPED_TRACE(step.WaitFor);
    ASSERT_TRUE(session.WaitFor(step.WaitFor)) << session.Output();
    const std::chrono::milliseconds before = ProcessorTime(session.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the wait measured, not awaited
    EXPECT_LE((ProcessorTime(session.Pid()) - before).count(), 20);
    session.Type(step.Type);
  }
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(Get("keep.qob"), "previous");
}

// A terminal that refuses raw mode leaves the program's signal mask as it was at start (here with
// SIGUSR1 held back), whatever raw mode held back while it tried.
TEST_F(KestrinSignalTestBase, RefusedRawModeLeavesTheSignalMaskAsItWas) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  SessionOptions options = Options();
  options.environment = WithFaultShim({{"FAULT_SHIM_TCSETATTR", "fail"}});
  options.blockedSignals = {SIGUSR1};
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt)) << session.Output();
  char expected[32];
  std::snprintf(expected, sizeof expected, "\t%016llx", 1ULL << (SIGUSR1 - 1));
  EXPECT_EQ(StatusField(session.Pid(), "SigBlk:"), expected);
  session.Type("nosuch.voc\r");
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
}

// With tostop set, a runtime-error report that a program in the background (bg) writes to the
// terminal stops it, as the terminal asks of any job that writes from the background; brought to
// the front (fg), it writes the report and ends with the error's number.
TEST_F(KestrinSignalTestBase, ReportInTheBackgroundStopsWithTostop) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  const std::string fifo = Path("in");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  SessionOptions options = StoppedThenInTheBackground(
      Options(), "/bin/sh", "", R"(wait %1; echo "[waited $?]"; read -r go; fg)");
  options.adjustSettings = [](termios& settings) { settings.c_lflag |= TOSTOP; };
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(kKestrin.SourcePrompt));
  session.Type("in\r");
  ASSERT_TRUE(session.WaitFor(kKestrin.TargetPrompt));
  session.Type("out.qob\r");
  const int writer = OpenWriterOfTheFifo(fifo);
  ASSERT_GE(writer, 0) << session.Output();
  ASSERT_NO_FATAL_FAILURE(StopAndContinueInTheBackground(session, SIGTSTP));
  // Ten bytes of a 26-byte VOC header: error 100, before any console output of the conversion.
  EXPECT_EQ(::write(writer, "Creative V", 10), 10);
  ::close(writer);
  ASSERT_TRUE(
      session.WaitFor("[waited " + std::to_string(128 + SIGTTOU) + "]", std::chrono::seconds(30)))
      << session.Output();
  EXPECT_THAT(session.Output(), testing::Not(testing::HasSubstr("Runtime error")));
  session.Type("\n");  // fg
  EXPECT_EQ(session.WaitExit(std::chrono::seconds(30)), 100) << session.Output();
  EXPECT_THAT(session.Output(), EndsWithReport("100"));
  ExpectTerminalRestored(session);
}

}  // namespace
