// The files and descriptors a Unix user really hands the programs: standard output redirected
// onto the source, in append mode or at an offset; FIFOs as source and target, and a Ctrl-C while
// the program waits on one or on the terminal; a name that turns into a link between the probe
// and the conversion; devices; a datagram socket; name lines too long for a name. Nothing may be
// lost, and nothing may be reported as done that was not.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "converter_session.h"
#include "emulator.h"
#include "sound_files.h"
#include "static_programs.h"
#include "utf8_locale.h"

namespace {

const ConverterTexts kTulsema = TextsOf(TULSEMA_PATH, testsupport::kTulsemaTexts);
const ConverterTexts kKestrin = TextsOf(KESTRIN_PATH, testsupport::kKestrinTexts);
const ConverterTexts kMobrane = TextsOf(MOBRANE_PATH, testsupport::kMobraneTexts);

const std::string kSameFile = "Source and target are the same file!\r\n";
const std::string kNameTooLong = "File name too long (126 characters at most).\r\n";

// Samples enough for two chunks, and more than a pipe holds.
constexpr std::size_t kSampleCount = 65535 + 40000;

// One program with a source of two chunks and the target it makes of it.
struct ProgramCase {
  const char* Name;
  const ConverterTexts* Texts;
  std::string SourceName;
  std::string Source;
  std::string Target;
};

void PrintTo(const ProgramCase& program, std::ostream* out) {
  *out << program.Name;
}

std::string NameOf(const testing::TestParamInfo<ProgramCase>& row) {
  return row.param.Name;
}

const std::string kSamples = Ramp(kSampleCount);

ProgramCase KestrinCase() {
  return {"Kestrin", &kKestrin, "in.voc",
          VocFileHeader() + VocSoundData(131, 0, kSamples) + kVocTerminator,
          QobHeaderBytes(0x14, 0, 8000, 1, kSampleCount) + kSamples};
}

ProgramCase MobraneCase() {
  // One new-format sound block, its BlockLength the 12 field bytes and the samples.
  std::string voc = VocFileHeader() + std::string(1, '\x09');
  AppendLe(voc, static_cast<std::uint32_t>(12 + kSampleCount), 3);
  voc += VocNewSoundFields(8000, 8, 1, 0) + kSamples + kVocTerminator;
  return {"Mobrane", &kMobrane, "in.qob", QobHeaderBytes(0x14, 0, 8000, 1, kSampleCount) + kSamples,
          voc};
}

ProgramCase TulsemaCase() {
  const std::string wav = WavFile({1, 8000, 8}, kSamples);
  return {"Tulsema", &kTulsema, "in.wav", wav,
          QobHeaderBytes(0x14, 0, 8000, 1, static_cast<std::uint32_t>(wav.size() - 32)) +
              wav.substr(32)};
}

// The report ends the screen, given at `location` ("UUUU:LLLL"). (The terminal, back in its
// own mode, adds a carriage return to the report's line end.)
MATCHER_P2(EndsWithReportAt, number, location,
           "ends with the report of " + std::string(number) + " at " + std::string(location)) {
  return testing::Matches(testing::EndsWith("Runtime error " + std::string(number) + " at " +
                                            std::string(location) + ".\r\r\n"))(arg);
}

// A child process on one end of a FIFO, as a shell's `cat` would be.
class FifoPeer {
 public:
  // Opens the FIFO for writing after `delay` (the open waits for a reader), writes `bytes` and
  // ends.
  static FifoPeer Writer(const std::string& fifo, const std::string& bytes,
                         std::chrono::milliseconds delay) {
    return FifoPeer([=] {
      std::this_thread::sleep_for(delay);
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0) {
        return 1;
      }
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
          return 2;
        }
        done += static_cast<std::size_t>(written);
      }
      return 0;
    });
  }

  // Opens the FIFO for reading, reads until the end or until it holds `limit` bytes, stores what
  // it read in `file` and ends, closing its end.
  static FifoPeer Reader(const std::string& fifo, const std::string& file, std::size_t limit) {
    return FifoPeer([=] {
      const int fd = ::open(fifo.c_str(), O_RDONLY);
      if (fd < 0) {
        return 1;
      }
      std::string got;
      char buffer[4096];
      while (got.size() < limit) {
        const ssize_t count = ::read(fd, buffer, std::min(sizeof buffer, limit - got.size()));
        if (count <= 0) {
          break;
        }
        got.append(buffer, static_cast<std::size_t>(count));
      }
      ::close(fd);
      WriteFileBytes(file, got);
      return 0;
    });
  }

  FifoPeer(FifoPeer&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  FifoPeer& operator=(FifoPeer&&) = delete;
  ~FifoPeer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The child's exit code, or -1 when it did not end within five seconds (it is then killed).
  int Wait() {
    for (int tries = 0; tries < 500; ++tries) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  template <typename Body>
  explicit FifoPeer(Body body) : pid_(::fork()) {
    if (pid_ == 0) {
      ::signal(SIGPIPE, SIG_DFL);
      ::_exit(body());
    }
  }

  pid_t pid_;
};

// Waits until `pid` waits in the open of a FIFO for the other end: in the call that opens (the
// kernel's name for where it waits tells the same under an emulator, whose calls are the
// host's); false after five seconds.
bool WaitUntilOpening(pid_t pid) {
  const std::string process = "/proc/" + std::to_string(pid);
  for (int tries = 0; tries < 500; ++tries) {
    long call = -1;
    std::ifstream(process + "/syscall") >> call;
    std::string waitingIn;
    std::ifstream(process + "/wchan") >> waitingIn;
    if (call == SYS_openat || waitingIn == "wait_for_partner") {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class FilesTest : public ConverterTest, public testing::WithParamInterface<ProgramCase> {
 protected:
  FilesTest() : ConverterTest(*GetParam().Texts) {}

  std::vector<Step> Names(const std::string& target) const {
    return {{texts_.SourcePrompt, GetParam().SourceName + "\r"},
            {texts_.TargetPrompt, target + "\r"}};
  }

  // The program run by /bin/sh with `redirection` after it, as a user types it at the shell.
  SessionOptions ThroughShell(const std::string& command) const {
    SessionOptions options = Options();
    options.program = "/bin/sh";
    options.arguments = {"-c", command, texts_.Program};
    return options;
  }
};

// Standard output behind an empty target name is the source itself: opened for reading and
// writing on it, or for appending to it. Converting would overwrite or grow the file it reads.
TEST_P(FilesTest, StandardOutputOnTheSourceIsTheSameFile) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  for (const std::string redirection : {"1<>", ">>"}) {
    SCOPED_TRACE(redirection);
    Put(GetParam().SourceName, GetParam().Source);
    // The file-size limit only keeps a program that grows its own source from filling the disk.
    SessionOptions options = ThroughShell("exec \"$0\" " + redirection + GetParam().SourceName);
    options.fileSizeLimit = 1 << 22;
    const Outcome outcome = Converse(Names(""), options);
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(outcome.Screen, Dialogue(GetParam().SourceName, "") + kSameFile);
    EXPECT_TRUE(Get(GetParam().SourceName) == GetParam().Source) << "the source was changed";
  }
}

// Without a terminal the dialogue goes to standard output; when that is the source itself,
// opened for reading and writing on it, not a byte of the dialogue may reach it, whatever the
// target's name: the same-file line goes to standard error, and nothing is converted.
TEST_P(FilesTest, DialogueFromAScriptNeverReachesTheSource) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  for (const std::string target : {"", "out"}) {
    SCOPED_TRACE("target '" + target + "'");
    Put(GetParam().SourceName, GetParam().Source);
    SessionOptions options = ThroughShell("exec \"$0\" 1<>" + GetParam().SourceName);
    options.controllingTerminal = false;
    options.fileSizeLimit = 1 << 22;
    TerminalSession session(options);
    session.Type(GetParam().SourceName + "\n" + target + "\n");
    EXPECT_EQ(session.WaitExit(), 0);
    EXPECT_EQ(session.Output(), kSameFile);  // standard error: standard output is the source
    EXPECT_TRUE(Get(GetParam().SourceName) == GetParam().Source) << "the source was changed";
    EXPECT_FALSE(Exists("out"));
  }
}

// At a terminal the dialogue stays on the screen, but a runtime-error report would go to
// standard output, here the source: it goes to standard error, and the source stays as it was.
TEST_P(FilesTest, ReportNeverReachesTheSource) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  Put(GetParam().SourceName, GetParam().Source);
  const Outcome outcome =
      Converse(Names("nodir/out"), ThroughShell("exec \"$0\" 1<>" + GetParam().SourceName));
  EXPECT_EQ(outcome.ExitCode, 3);
  EXPECT_THAT(outcome.Screen, EndsWithReport("003"));
  EXPECT_TRUE(Get(GetParam().SourceName) == GetParam().Source) << "the source was changed";
}

// Without a terminal the console writes to standard output. When the target is that file, by
// the empty name, its own name or /dev/stdout, the dialogue held so far and all the console
// writes after the target is known (the block lines, the dots, the summary) go to standard
// error: the target holds what a clean conversion writes, not a byte more.
TEST_P(FilesTest, TargetOnStandardOutputHoldsOnlyTheConvertedData) {
  Put(GetParam().SourceName, GetParam().Source);
  for (const std::string target : {"", "out", "/dev/stdout"}) {
    SCOPED_TRACE("target '" + target + "'");
    SessionOptions options = Options();
    options.controllingTerminal = false;
    options.stdoutPath = Path("out");
    TerminalSession session(options);
    session.Type(GetParam().SourceName + "\n" + target + "\ny\n");
    EXPECT_EQ(session.WaitExit(), 0) << session.Output();
    EXPECT_TRUE(Get("out") == GetParam().Target)
        << "out holds " << testing::PrintToString(Get("out").substr(0, 64));
    EXPECT_THAT(session.Output(), testing::StartsWith(texts_.Banner));  // standard error
  }
}

// At a terminal, standard output redirected to the file named as the target: a runtime-error
// report goes to standard error, the screen, and never into the target. (A source too short
// for its header.)
TEST_P(FilesTest, ReportOnATargetThatIsStandardOutputIsShownNotWritten) {
  Put(GetParam().SourceName, GetParam().Source.substr(0, 10));
  SessionOptions options = Options();
  options.stdoutPath = Path("out");
  std::vector<Step> steps = Names("out");
  steps.push_back({kQuestion, "y"});
  const Outcome outcome = Converse(steps, options);
  EXPECT_EQ(outcome.ExitCode, 100);
  EXPECT_THAT(outcome.Screen, EndsWithReport("100"));
  EXPECT_THAT(Get("out"), testing::Not(testing::HasSubstr("Runtime error")));
}

// A target that is a terminal, the empty name with standard output on it or a name that leads
// to one, is refused before anything is made or written: no sound data reaches the screen.
TEST_P(FilesTest, TerminalTargetIsRefused) {
  Put(GetParam().SourceName, GetParam().Source);
  for (const std::string target : {"", "/dev/tty", "/dev/stdout"}) {
    SCOPED_TRACE("target '" + target + "'");
    const Outcome outcome = Converse(Names(target));
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Screen, Dialogue(GetParam().SourceName, target) +
                                  "Sound data is not written to a terminal.\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
  }
}

// Standard error appended to the source and a standard output that takes nothing (full, or
// closed at the start): the report lands in neither, and the source stays as it was.
TEST_P(FilesTest, ReportWithStandardErrorOnTheSourceLandsNowhere) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  Put(GetParam().SourceName, GetParam().Source);
  for (const std::string output : {">/dev/full", ">&-"}) {
    SCOPED_TRACE(output);
    const Outcome outcome = Converse(
        Names("nodir/out"), ThroughShell("exec \"$0\" 2>>" + GetParam().SourceName + " " + output));
    EXPECT_EQ(outcome.ExitCode, 3);
    EXPECT_THAT(outcome.Screen, testing::Not(testing::HasSubstr("Runtime error")));
    EXPECT_TRUE(Get(GetParam().SourceName) == GetParam().Source) << "the source was changed";
  }
}

// While the overwrite question waits, the target's name is linked to the source (ln -f): what
// the conversion opened is compared, not the names, so the answer "y" ends with the same-file
// line, and neither the source nor anything else is changed. (The file-size limit only keeps a
// program that grows its own source from filling the disk.)
TEST_P(FilesTest, SourceLinkedUnderTheTargetNameDuringTheQuestionIsTheSameFile) {
  Put(GetParam().SourceName, GetParam().Source);
  Put("out", "previous");
  SessionOptions options = Options();
  options.fileSizeLimit = 1 << 22;
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor(texts_.SourcePrompt));
  session.Type(GetParam().SourceName + "\r");
  ASSERT_TRUE(session.WaitFor(texts_.TargetPrompt));
  session.Type("out\r");
  ASSERT_TRUE(session.WaitFor(kQuestion));
  ASSERT_EQ(::unlink(Path("out").c_str()), 0);
  ASSERT_EQ(::link(Path(GetParam().SourceName).c_str(), Path("out").c_str()), 0);
  session.Type("y");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_THAT(session.Output(), testing::EndsWith(kQuestion + "Y\r\n" + kSameFile));
  EXPECT_TRUE(Get(GetParam().SourceName) == GetParam().Source) << "the source was changed";
  ExpectTerminalRestored(session);
}

// A FIFO as target is written, never read: with a reader that takes everything, all the data
// reach it; with one that goes away after 10 bytes, the next write fails (broken pipe, 32)
// instead of hanging or filling a buffer nobody reads. kestrin cannot put its final header back
// into a FIFO and says so at the write-back (illegal seek, 29), the data all delivered.
TEST_P(FilesTest, FifoTargetIsWrittenForItsReader) {
  Put(GetParam().SourceName, GetParam().Source);
  ASSERT_EQ(::mkfifo(Path("out").c_str(), 0600), 0);
  const bool kestrin = GetParam().Texts == &kKestrin;
  const std::string placeholder = QobHeaderBytes(0, 0, 0, 1, 0);
  for (const bool shortReader : {false, true}) {
    SCOPED_TRACE(shortReader ? "short reader" : "full reader");
    FifoPeer reader =
        FifoPeer::Reader(Path("out"), Path("got"), shortReader ? 10 : std::string::npos);
    std::vector<Step> steps = Names("out");
    steps.push_back({kQuestion, "y"});
    const Outcome outcome = Converse(steps);
    EXPECT_EQ(reader.Wait(), 0);
    if (shortReader) {
      EXPECT_EQ(outcome.ExitCode, 32);
      EXPECT_THAT(outcome.Screen, EndsWithReport("032"));
      continue;
    }
    EXPECT_EQ(outcome.ExitCode, kestrin ? 29 : 0);
    if (kestrin) {
      EXPECT_THAT(outcome.Screen, EndsWithReportAt("029", "3A77:003E"));  // at the write-back
    }
    const std::string expected =
        kestrin ? placeholder + GetParam().Target.substr(47) : GetParam().Target;
    EXPECT_TRUE(Get("got") == expected) << "the reader got " << Get("got").size() << " bytes";
  }
}

// The target's permission bits are those of a file the user creates: 0666 less the umask.
TEST_P(FilesTest, NewTargetHasTheModeTheUmaskLeaves) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  Put(GetParam().SourceName, GetParam().Source);
  for (const auto& [umask, mode] : {std::pair{"022", 0644}, {"027", 0640}, {"000", 0666}}) {
    SCOPED_TRACE(umask);
    const std::string target = std::string("out-") + umask;
    const Outcome outcome =
        Converse(Names(target), ThroughShell(std::string("umask ") + umask + "; exec \"$0\""));
    EXPECT_EQ(outcome.ExitCode, 0);
    struct stat status {};
    ASSERT_EQ(::stat(Path(target).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, static_cast<mode_t>(mode));
  }
}

// How a helper that may write the target's folder changes the target's name, over and over.
enum class Flip : std::uint8_t { FileAndNothing, DanglingAndGoodLink };

// Changes what goes by `name` in a loop until `stop` is set: `decoy` or a link to it, a link that
// leads nowhere, or nothing. No call in the loop takes memory, as the test forks its
// programs meanwhile.
void FlipUntil(const std::atomic<bool>& stop, Flip flip, const std::string& name,
               const std::string& spare, const std::string& decoy) {
  while (!stop.load()) {
    switch (flip) {
      case Flip::FileAndNothing:
        if (::link(decoy.c_str(), name.c_str()) == 0) {
          ::unlink(name.c_str());
        }
        break;
      case Flip::DanglingAndGoodLink:
        if (::symlink("nowhere", spare.c_str()) == 0) {
          ::rename(spare.c_str(), name.c_str());
        }
        if (::symlink("decoy", spare.c_str()) == 0) {
          ::rename(spare.c_str(), name.c_str());
        }
        break;
    }
  }
}

// A helper that may write the target's folder changes the target's name in a loop while the
// program probes it, and once the overwrite question is asked makes it a link to a victim file.
// Whatever each look of the probe met, the file agreed to is the one the probe found, so the link
// is another file: 80, and neither the victim nor the decoy is ever written, in a few hundred
// runs of each way of changing the name.
TEST_P(FilesTest, NameChangedWhileProbedNeverLetsALinkBeWrittenThrough) {
  constexpr int kRunsPerFlip = 150;
  Put(GetParam().SourceName, GetParam().Source);
  Put("victim", "precious");
  Put("decoy", "decoy");
  const std::string target = Path("out");
  const std::string spare = Path("spare");
  for (const auto& [flip, way] :
       {std::pair{Flip::FileAndNothing, "a file and nothing"},
        std::pair{Flip::DanglingAndGoodLink, "a dangling and a good link"}}) {
    SCOPED_TRACE(way);
    int asked = 0;
    int writtenThrough = 0;
    for (int run = 0; run < kRunsPerFlip; ++run) {
      SessionOptions options = Options();
      options.controllingTerminal = false;
      TerminalSession session(options);
      std::atomic<bool> stop{false};
      std::thread flipper(FlipUntil, std::cref(stop), flip, target, spare, Path("decoy"));
      session.Type(GetParam().SourceName + "\nout\n");
      const bool question = session.WaitFor(kQuestion);
      stop = true;
      flipper.join();
      if (question) {
        ++asked;
        std::filesystem::remove(target);
        ASSERT_EQ(::symlink("victim", target.c_str()), 0);
        session.Type("y");
        session.CloseInput();
        EXPECT_EQ(session.WaitExit(), 80) << session.Output();
      } else {
        session.CloseInput();
        EXPECT_NE(session.WaitExit(), -1) << session.Output();
      }
      if (Get("victim") != "precious" || Get("decoy") != "decoy") {
        ++writtenThrough;
        Put("victim", "precious");
        Put("decoy", "decoy");
      }
      std::filesystem::remove(target);
      std::filesystem::remove(spare);
    }
    EXPECT_EQ(writtenThrough, 0) << "in " << kRunsPerFlip << " runs, " << asked << " asked";
    EXPECT_GT(asked, 0) << "the question was never asked: the name never changed in time";
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, FilesTest,
                         testing::Values(KestrinCase(), MobraneCase(), TulsemaCase()), NameOf);

// kestrin and mobrane read a FIFO source in one forward pass: they wait for its writer, whether
// the writer is already waiting when the names are typed (the probe must neither take its data
// nor leave it with a broken pipe) or comes only after the dialogue.
class FifoSourceTest : public FilesTest {};

TEST_P(FifoSourceTest, WaitsForTheWriterAndConvertsWhatItDelivers) {
  ASSERT_EQ(::mkfifo(Path(GetParam().SourceName).c_str(), 0600), 0);
  for (const int delay : {0, 500}) {
    SCOPED_TRACE(delay == 0 ? "writer waiting before the probe" : "writer after the dialogue");
    const std::string target = "out" + std::to_string(delay);
    FifoPeer writer = FifoPeer::Writer(Path(GetParam().SourceName), GetParam().Source,
                                       std::chrono::milliseconds(delay));
    if (delay == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the writer's open waits
    }
    const Outcome outcome = Converse(Names(target));
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Screen;
    EXPECT_EQ(writer.Wait(), 0);
    EXPECT_TRUE(Get(target) == GetParam().Target) << "the target differs";
  }
}

// The probe found no target; while the program waits for its FIFO source, a symbolic link is
// planted under the target's name, to another file or to one that does not exist. The target is
// created only as a new file, so the link is met as a file that exists (80) and the file it leads
// to is left alone, or not made.
TEST_P(FifoSourceTest, TargetThatAppearsAfterTheProbeIsNeverReplaced) {
  Put("victim", "precious");
  for (const char* planted : {"victim", "nowhere"}) {
    SCOPED_TRACE(planted);
    const std::string target = std::string("out-") + planted;
    ASSERT_EQ(::mkfifo(Path(GetParam().SourceName).c_str(), 0600), 0);
    TerminalSession session(Options());
    ASSERT_TRUE(session.WaitFor(texts_.SourcePrompt));
    session.Type(GetParam().SourceName + "\r");
    ASSERT_TRUE(session.WaitFor(texts_.TargetPrompt));
    session.Type(target + "\r");
    ASSERT_TRUE(WaitUntilOpening(session.Pid())) << "not waiting for the FIFO's writer";
    ASSERT_EQ(::symlink(planted, Path(target).c_str()), 0);
    FifoPeer writer = FifoPeer::Writer(Path(GetParam().SourceName), GetParam().Source,
                                       std::chrono::milliseconds(0));
    EXPECT_EQ(session.WaitExit(), 80) << session.Output();
    EXPECT_THAT(session.Output(), EndsWithReport("080"));
    EXPECT_TRUE(std::filesystem::is_symlink(Path(target)));
    ExpectTerminalRestored(session);
    ::unlink(Path(GetParam().SourceName).c_str());
  }
  EXPECT_TRUE(Get("victim") == "precious") << "the file behind the link was changed";
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere"))) << "the file the link names was made";
}

// The user agreed to replace "out"; while the program waits for its FIFO source, "out" is made
// a link to another file. The replacing open finds another file than the one asked about:
// refused with 80 before anything is cut or written, the file behind the link as it was.
TEST_P(FifoSourceTest, AgreedTargetSwappedForALinkWhileWaitingIsNeverWritten) {
  Put("victim", "precious");
  Put("out", "previous");
  ASSERT_EQ(::mkfifo(Path(GetParam().SourceName).c_str(), 0600), 0);
  TerminalSession session(Options());
  ASSERT_TRUE(session.WaitFor(texts_.SourcePrompt));
  session.Type(GetParam().SourceName + "\r");
  ASSERT_TRUE(session.WaitFor(texts_.TargetPrompt));
  session.Type("out\r");
  ASSERT_TRUE(session.WaitFor(kQuestion));
  session.Type("y");
  ASSERT_TRUE(WaitUntilOpening(session.Pid())) << "not waiting for the FIFO's writer";
  ASSERT_EQ(::unlink(Path("out").c_str()), 0);
  ASSERT_EQ(::symlink("victim", Path("out").c_str()), 0);
  FifoPeer writer = FifoPeer::Writer(Path(GetParam().SourceName), GetParam().Source,
                                     std::chrono::milliseconds(0));
  EXPECT_EQ(session.WaitExit(), 80) << session.Output();
  EXPECT_THAT(session.Output(), EndsWithReport("080"));
  EXPECT_TRUE(Get("victim") == "precious") << "the file behind the link was changed";
  EXPECT_TRUE(std::filesystem::is_symlink(Path("out")));
  ExpectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(Programs, FifoSourceTest, testing::Values(KestrinCase(), MobraneCase()),
                         NameOf);

// A Ctrl-C while the program waits for another program in a file operation on a FIFO (an open
// that waits for the other end, a read with no data, a write nobody reads) acts at once, as at a
// prompt: "^C", a line end, exit code 255, the terminal given back as it was; what the target
// holds by then stays. Each test reaches the wait first and types the key then.
class BreakInAWaitTest : public FilesTest {
 protected:
  // Starts the program and types the two names, and "y" when the target exists.
  void Start(TerminalSession& session, const std::string& source, bool targetExists) {
    ASSERT_TRUE(session.WaitFor(texts_.SourcePrompt));
    session.Type(source + "\r");
    ASSERT_TRUE(session.WaitFor(texts_.TargetPrompt));
    session.Type("out\r");
    if (targetExists) {
      ASSERT_TRUE(session.WaitFor(kQuestion));
      session.Type("y");
      ASSERT_TRUE(session.WaitFor(kQuestion + "Y\r\n"));
    }
  }

  // Types Ctrl-C and expects the end of a break, "^C" and a line end last on the screen.
  void ExpectBreakEnds(TerminalSession& session) {
    session.Type(kInterrupt);
    EXPECT_EQ(session.WaitExit(), 255) << session.Output();
    EXPECT_THAT(session.Output(), testing::EndsWith("^C\r\n"));
    ExpectTerminalRestored(session);
  }
};

// Waits until the FIFO that `fd` holds open is full: each of its pages holds bytes, so that a
// writer with a chunk still to write waits.
bool WaitUntilFull(int fd) {
  const long roomForAPage = ::fcntl(fd, F_GETPIPE_SZ) - ::sysconf(_SC_PAGESIZE);
  for (int tries = 0; tries < 500; ++tries) {
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > roomForAPage) {
      return true;
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A FIFO as target: no reader comes to it, or one holds it open and reads nothing, so that the
// program's write waits once the FIFO is full.
TEST_P(BreakInAWaitTest, EndsTheWaitOfAFifoTarget) {
  Put(GetParam().SourceName, GetParam().Source);
  for (const bool readerComes : {false, true}) {
    SCOPED_TRACE(readerComes ? "a reader that reads nothing" : "no reader");
    ASSERT_EQ(::mkfifo(Path("out").c_str(), 0600), 0);
    const int reader = readerComes ? ::open(Path("out").c_str(), O_RDWR | O_CLOEXEC) : -1;
    TerminalSession session(Options());
    ASSERT_NO_FATAL_FAILURE(Start(session, GetParam().SourceName, true));
    if (readerComes) {
      ASSERT_TRUE(WaitUntilFull(reader)) << session.Output();
    } else {
      ASSERT_TRUE(WaitUntilOpening(session.Pid())) << "not waiting for the FIFO's reader";
      EXPECT_EQ(session.Output().substr(session.Output().find(kClear) + kClear.size()),
                Dialogue(GetParam().SourceName, "out") + kQuestion + "Y\r\n");
    }
    ExpectBreakEnds(session);
    if (reader >= 0) {
      ::close(reader);
    }
    ::unlink(Path("out").c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, BreakInAWaitTest,
                         testing::Values(KestrinCase(), MobraneCase(), TulsemaCase()), NameOf);

class BreakInASourceWaitTest : public BreakInAWaitTest {};

// A FIFO as source: no writer comes to it, or one has written the start of the source and
// writes no more, so that the read of the first chunk waits. The target keeps what was written
// to it before the wait: kestrin's placeholder header, mobrane's VOC file start.
TEST_P(BreakInASourceWaitTest, EndsTheWaitOfAFifoSource) {
  const bool kestrin = GetParam().Texts == &kKestrin;
  // The VOC header and the sound block's start (type, length, rate, packing), or the QOB header;
  // then samples short of a chunk.
  const std::string head = GetParam().Source.substr(0, (kestrin ? 32 : 47) + 1000);
  const std::string written =
      kestrin ? QobHeaderBytes(0, 0, 0, 1, 0) : GetParam().Target.substr(0, 42);
  for (const bool writerComes : {false, true}) {
    SCOPED_TRACE(writerComes ? "a writer that stops" : "no writer");
    const std::string fifo = Path(GetParam().SourceName);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = writerComes ? ::open(fifo.c_str(), O_RDWR | O_CLOEXEC) : -1;
    TerminalSession session(Options());
    ASSERT_NO_FATAL_FAILURE(Start(session, GetParam().SourceName, false));
    if (writerComes) {
      ASSERT_EQ(::write(writer, head.data(), head.size()), static_cast<ssize_t>(head.size()));
      // Past the target's start and, for kestrin, the line of the block: the next console
      // output would come after the chunk that the read waits for.
      for (int tries = 0; tries < 500 && Get("out") != written; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_TRUE(Get("out") == written) << session.Output();
      if (kestrin) {
        ASSERT_TRUE(session.WaitFor("Converting Block Type 1")) << session.Output();
      }
    } else {
      ASSERT_TRUE(WaitUntilOpening(session.Pid())) << "not waiting for the FIFO's writer";
    }
    ExpectBreakEnds(session);
    if (writerComes) {
      EXPECT_TRUE(Get("out") == written) << "the target holds " << Get("out").size() << " bytes";
      ::close(writer);
    } else {
      EXPECT_EQ(session.Output().substr(session.Output().find(kClear) + kClear.size()),
                Dialogue(GetParam().SourceName, "out") + "^C\r\n");
      EXPECT_FALSE(Exists("out"));
    }
    ::unlink(fifo.c_str());
    ::unlink(Path("out").c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, BreakInASourceWaitTest,
                         testing::Values(KestrinCase(), MobraneCase()), NameOf);

// The terminal as source: its read waits for bytes the user has not typed.
TEST_P(BreakInASourceWaitTest, EndsTheReadOfTheTerminal) {
  TerminalSession session(Options());
  ASSERT_NO_FATAL_FAILURE(Start(session, "/dev/tty", false));
  ASSERT_TRUE(session.WaitFor(texts_.TargetPrompt + "out\r\n"));
  ExpectBreakEnds(session);
}

// A transfer of no bytes makes no call: the chunk of no samples (kestrin's empty sound block,
// mobrane's file of no data) is neither read nor written, and tulsema's last write after the
// empty read sends nothing. A datagram socket as standard output (an empty target name) takes
// each write as a datagram of its own, an empty write too, so no empty datagram may arrive; a
// read of no bytes fails here (fault_shim.cpp), so none may be made. kestrin cannot put its
// final header back into a socket (29).
struct DatagramCase {
  const char* Name;
  const ConverterTexts* Texts;
  std::string SourceName;
  std::string Source;
  int ExitCode;
};

void PrintTo(const DatagramCase& program, std::ostream* out) {
  *out << program.Name;
}

class EmptyTransferTest : public ConverterTest, public testing::WithParamInterface<DatagramCase> {
 protected:
  EmptyTransferTest() : ConverterTest(*GetParam().Texts) {}
};

TEST_P(EmptyTransferTest, MakesNoCall) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  Put(GetParam().SourceName, GetParam().Source);
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, ends), 0);
  SessionOptions options = Options();
  options.stdoutDescriptor = ends[1];
  options.environment = {{"ASAN_OPTIONS", "verify_asan_link_order=0"},
                         {"LD_PRELOAD", FAULT_SHIM_PATH},
                         {"FAULT_SHIM_EMPTY", "fail"}};
  const Outcome outcome = Converse(
      {{texts_.SourcePrompt, GetParam().SourceName + "\r"}, {texts_.TargetPrompt, "\r"}}, options);
  EXPECT_EQ(outcome.ExitCode, GetParam().ExitCode) << outcome.Screen;
  std::vector<ssize_t> sizes;
  char datagram[70000];
  for (ssize_t size; (size = ::recv(ends[0], datagram, sizeof datagram, MSG_DONTWAIT)) >= 0;) {
    sizes.push_back(size);
  }
  EXPECT_FALSE(sizes.empty());
  EXPECT_THAT(sizes, testing::Each(testing::Gt(0)));
  ::close(ends[0]);
  ::close(ends[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, EmptyTransferTest,
    testing::Values(
        DatagramCase{"Kestrin", &kKestrin, "in.voc",
                     VocFileHeader() + VocSoundData(131, 0, "") + kVocTerminator, 29},
        DatagramCase{"Mobrane", &kMobrane, "in.qob", QobHeaderBytes(0x14, 0, 8000, 1, 0), 0},
        DatagramCase{"Tulsema", &kTulsema, "in.wav", WavFile({1, 8000, 8}, Ramp(100)), 0}),
    [](const testing::TestParamInfo<DatagramCase>& row) { return std::string(row.param.Name); });

class KestrinFilesTest : public ConverterTest {
 protected:
  KestrinFilesTest() : ConverterTest(kKestrin) {}

  SessionOptions ThroughShell(const std::string& command) const {
    SessionOptions options = Options();
    options.program = "/bin/sh";
    options.arguments = {"-c", command, texts_.Program};
    return options;
  }

  std::vector<Step> Names() const {
    return {{texts_.SourcePrompt, "in.voc\r"}, {texts_.TargetPrompt, "\r"}};
  }
};

// Handed standard output at an offset, kestrin writes its final header where its placeholder
// went, not at the start of the file, and leaves the position at the end of what it wrote, so
// that whatever the shell writes next follows the samples.
TEST_F(KestrinFilesTest, FinalHeaderGoesWhereThePlaceholderWent) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  const ProgramCase kestrin = KestrinCase();
  Put("in.voc", kestrin.Source);
  const Outcome outcome = Converse(
      Names(), ThroughShell("{ printf HELLO; \"$0\"; s=$?; printf X; exit $s; } >out.qob"));
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Screen;
  EXPECT_THAT(outcome.Screen, testing::HasSubstr("File conversion done..."));
  EXPECT_TRUE(Get("out.qob") == "HELLO" + kestrin.Target + "X") << "the file differs";
}

// Standard output in append mode would take the final header at its end: refused with 29
// before anything is written. Standard output is the target, so the report goes to standard
// error, the screen, and the file keeps byte for byte what it held.
TEST_F(KestrinFilesTest, AppendModeTargetIsRefusedBeforeAnythingIsWritten) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  Put("in.voc", KestrinCase().Source);
  Put("out.qob", "previous");
  const Outcome outcome = Converse(Names(), ThroughShell("exec \"$0\" >>out.qob"));
  EXPECT_EQ(outcome.ExitCode, 29);
  EXPECT_EQ(outcome.Screen, Dialogue("in.voc", "") + "Runtime error 029 at 3A77:0038.\r\r\n");
  EXPECT_TRUE(Get("out.qob") == "previous")
      << "out.qob holds " << testing::PrintToString(Get("out.qob").substr(0, 64));
}

class TulsemaFilesTest : public ConverterTest {
 protected:
  TulsemaFilesTest() : ConverterTest(kTulsema) {}
};

// A source that is not a regular file has no length to put in the header: a character device
// (/dev/zero, which has no end to copy up to, and /dev/null) and a FIFO are refused (29) by their
// kind, before they are opened: no target is made, the program waits for no writer, and a writer
// that waits already keeps all its data for the next reader.
TEST_F(TulsemaFilesTest, SourceThatIsNotARegularFileIsRefusedBeforeItIsOpened) {
  ASSERT_EQ(::mkfifo(Path("fifo.wav").c_str(), 0600), 0);
  const std::string data = TulsemaCase().Source.substr(0, 1000);
  for (const auto& [source, writerWaits] : {std::pair<std::string, bool>{"/dev/zero", false},
                                            {"/dev/null", false},
                                            {"fifo.wav", false},
                                            {"fifo.wav", true}}) {
    SCOPED_TRACE(source + (writerWaits ? " with a writer" : ""));
    std::optional<FifoPeer> writer;
    if (writerWaits) {
      writer.emplace(FifoPeer::Writer(Path("fifo.wav"), data, std::chrono::milliseconds(0)));
    }
    const Outcome outcome =
        Converse({{texts_.SourcePrompt, source + "\r"}, {texts_.TargetPrompt, "out.qob\r"}});
    EXPECT_EQ(outcome.ExitCode, 29);
    EXPECT_EQ(outcome.Screen,
              Dialogue(source, "out.qob") + "Runtime error 029 at F32C:004C.\r\r\n");
    EXPECT_FALSE(Exists("out.qob"));
    if (writer) {
      FifoPeer reader = FifoPeer::Reader(Path("fifo.wav"), Path("got"), std::string::npos);
      EXPECT_EQ(reader.Wait(), 0);
      EXPECT_EQ(writer->Wait(), 0);
      EXPECT_TRUE(Get("got") == data) << "the next reader got " << Get("got").size() << " bytes";
    }
  }
}

// A report where standard output cannot show it, or would put it into the target's data, goes
// to standard error, here the screen: standard output full, closed at the start (a stand-in
// takes what is written, but nobody sees it) or a pipe nobody reads, with an empty target name
// and with a target whose folder is missing.
struct ReportCase {
  const char* Name;
  std::string StdoutPath;
  std::vector<int> Closed;
  bool BrokenPipe;
  std::string Target;
  const char* Number;
};

void PrintTo(const ReportCase& c, std::ostream* out) {
  *out << c.Name;
}

class ReportPlaceTest : public TulsemaFilesTest, public testing::WithParamInterface<ReportCase> {};

TEST_P(ReportPlaceTest, ReportIsShownOnStandardError) {
  Put("in.wav", TulsemaCase().Source);
  SessionOptions options = Options();
  options.stdoutPath = GetParam().StdoutPath;
  options.closedDescriptors = GetParam().Closed;
  options.stdoutToBrokenPipe = GetParam().BrokenPipe;
  const Outcome outcome =
      Converse({{texts_.SourcePrompt, "in.wav\r"}, {texts_.TargetPrompt, GetParam().Target + "\r"}},
               options);
  EXPECT_EQ(outcome.ExitCode, std::stoi(GetParam().Number));
  EXPECT_THAT(outcome.Screen, EndsWithReport(GetParam().Number));
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ReportPlaceTest,
    testing::Values(ReportCase{"FullTarget", "/dev/full", {}, false, "", "101"},
                    ReportCase{"ClosedTarget", "", {1}, false, "", "006"},
                    ReportCase{"BrokenPipeTarget", "", {}, true, "", "032"},
                    ReportCase{"FullOutput", "/dev/full", {}, false, "nodir/x.qob", "003"},
                    ReportCase{"ClosedOutput", "", {1}, false, "nodir/x.qob", "003"},
                    ReportCase{"BrokenPipeOutput", "", {}, true, "nodir/x.qob", "003"}),
    [](const testing::TestParamInfo<ReportCase>& row) { return std::string(row.param.Name); });

// The file-size limit cuts the second chunk of the copy: the short write is reported at the
// copy loop's check.
TEST_F(TulsemaFilesTest, ChunkCutByTheFileSizeLimitIsReportedAtTheCopyLoop) {
  const ProgramCase tulsema = TulsemaCase();
  Put("in.wav", tulsema.Source);
  SessionOptions options = Options();
  options.fileSizeLimit = 47 + 65535 + 20000;
  const Outcome outcome =
      Converse({{texts_.SourcePrompt, "in.wav\r"}, {texts_.TargetPrompt, "out.qob\r"}}, options);
  EXPECT_EQ(outcome.ExitCode, 101);
  EXPECT_THAT(outcome.Screen, EndsWithReportAt("101", "F32C:0041"));
}

// A dangling link directly under the root as target: the probe cannot open it, so no question
// is asked, and creating the file it leads to fails as a file not found (2) whose folder, the
// root, is there. Needs a root folder the test may write in (CI runs as root).
TEST_F(TulsemaFilesTest, DanglingLinkUnderTheRootIsFileNotFound) {
  Put("in.wav", TulsemaCase().Source);
  const std::string link = "/qobtest-dangling-" + std::to_string(::getpid());
  const std::string missing = "/qobtest-missing-" + std::to_string(::getpid());
  if (::symlink(missing.c_str(), link.c_str()) != 0) {
    GTEST_SKIP() << "cannot make a link in /";
  }
  const Outcome outcome =
      Converse({{texts_.SourcePrompt, "in.wav\r"}, {texts_.TargetPrompt, link + "\r"}});
  EXPECT_EQ(outcome.ExitCode, 2);
  EXPECT_THAT(outcome.Screen, EndsWithReport("002"));
  EXPECT_FALSE(std::filesystem::exists(missing));
  ::unlink(link.c_str());
  ::unlink(missing.c_str());
}

// The probe's close of an existing target fails (a network file system's close can): the file
// opened, so it exists, and the user is asked before it is replaced.
TEST_F(TulsemaFilesTest, ProbeWhoseCloseFailsStillAsksBeforeReplacing) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  Put("in.wav", TulsemaCase().Source);
  Put("out", "previous");
  SessionOptions options = Options();
  options.environment = {{"ASAN_OPTIONS", "verify_asan_link_order=0"},
                         {"LD_PRELOAD", FAULT_SHIM_PATH},
                         {"FAULT_SHIM_CLOSE", "out"}};
  const Outcome outcome = Converse(
      {{texts_.SourcePrompt, "in.wav\r"}, {texts_.TargetPrompt, "out\r"}, {kQuestion, "n"}},
      options);
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_EQ(outcome.Screen, Dialogue("in.wav", "out") + kQuestion + "N\r\n");
  EXPECT_TRUE(Get("out") == "previous") << "the target was changed";
}

// Names read from standard input, one a line: a line longer than a name holds (126 characters,
// 255 bytes) is refused whole, since cut it would name another file.
struct LongNameCase {
  const char* Name;
  std::string Input;
  std::string Shown;  // what the dialogue shows before the refusal
};

void PrintTo(const LongNameCase& c, std::ostream* out) {
  *out << c.Name;
}

// Feeds name lines to the program without a terminal, then ends the input: the line the case
// names is refused with `refusal` after the dialogue it shows, exit 1, and the folder holds only
// the files `kept`.
class RefusedLineTest : public TulsemaFilesTest, public testing::WithParamInterface<LongNameCase> {
 protected:
  void ExpectRefused(const std::string& refusal, const std::vector<std::string>& kept) {
    SessionOptions options = Options();
    options.controllingTerminal = false;
    TerminalSession session(options);
    session.Type(GetParam().Input);
    session.CloseInput();
    EXPECT_EQ(session.WaitExit(), 1);
    EXPECT_EQ(session.Output(), texts_.Banner + GetParam().Shown + refusal);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
      files.push_back(entry.path().filename());
    }
    EXPECT_THAT(files, testing::UnorderedElementsAreArray(kept));
  }
};

class LongNameTest : public RefusedLineTest {};

TEST_P(LongNameTest, LineTooLongForANameIsRefused) {
  if (testsupport::HasNonAscii(GetParam().Input) && !testsupport::Utf8LocaleAvailable()) {
    GTEST_SKIP() << testsupport::kNoUtf8Locale;  // the echo of the name depends on the widths
  }
  Put("in.wav", TulsemaCase().Source);
  Put(std::string(126, 's'), TulsemaCase().Source);
  ExpectRefused(kNameTooLong, {"in.wav", std::string(126, 's')});
}

const std::string kSourceLine = "Enter in WAV file to be converted: in.wav\r\n";
const std::string kTargetPrompt = "Enter in QOB file to convert to: ";
// 86 characters of three bytes each: 258 bytes, more than a name holds.
std::string ThreeByteCharacters(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "\xe2\x82\xac";  // the euro sign
  }
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LongNameTest,
    testing::Values(LongNameCase{"Source", std::string(128, 's') + "\nout.qob\n",
                                 "Enter in WAV file to be converted: " + std::string(126, 's') +
                                     "\r\n"},
                    LongNameCase{"Target", "in.wav\n" + std::string(128, 't') + ".qob\n",
                                 kSourceLine + kTargetPrompt + std::string(126, 't') + "\r\n"},
                    LongNameCase{"TargetOf127", "in.wav\n" + std::string(127, 't') + "\n",
                                 kSourceLine + kTargetPrompt + std::string(126, 't') + "\r\n"},
                    LongNameCase{"TargetOver255Bytes", "in.wav\n" + ThreeByteCharacters(86) + "\n",
                                 kSourceLine + kTargetPrompt + ThreeByteCharacters(85) + "\r\n"}),
    [](const testing::TestParamInfo<LongNameCase>& row) { return std::string(row.param.Name); });

// A name line from a script that holds a control code is refused whole, as a line too long is:
// without the code it would name another file. The code is shown as "?"; nothing is made. The
// codes at the edges of the control range are refused as those inside it are.
const std::string kControlInName = "File name holds a control character.\r\n";

class ControlInNameTest : public RefusedLineTest {};

TEST_P(ControlInNameTest, LineWithAControlCodeIsRefused) {
  Put("in.wav", TulsemaCase().Source);
  ExpectRefused(kControlInName, {"in.wav"});
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ControlInNameTest,
    testing::Values(LongNameCase{"TabInTarget", "in.wav\na\tb.qob\n",
                                 kSourceLine + kTargetPrompt + "a?b.qob\r\n"},
                    LongNameCase{"NulInSource", std::string("in\0.wav\nout.qob\n", 15),
                                 "Enter in WAV file to be converted: in?.wav\r\n"},
                    LongNameCase{"EscapeInTarget", "in.wav\n\x1b[Aout.qob\n",
                                 kSourceLine + kTargetPrompt + "?[Aout.qob\r\n"},
                    LongNameCase{"DeleteInTarget", "in.wav\nout.qob\x7f\n",
                                 kSourceLine + kTargetPrompt + "out.qob?\r\n"},
                    LongNameCase{"BackspaceInTarget", "in.wav\nout.qoc\bb\n",
                                 kSourceLine + kTargetPrompt + "out.qoc?b\r\n"},
                    LongNameCase{"StartOfHeadingInTarget", "in.wav\nout\x01.qob\n",
                                 kSourceLine + kTargetPrompt + "out?.qob\r\n"},
                    LongNameCase{"UnitSeparatorInTarget", "in.wav\nout\x1f.qob\n",
                                 kSourceLine + kTargetPrompt + "out?.qob\r\n"},
                    LongNameCase{"UnitSeparatorInSource", "in\x1f.wav\nout.qob\n",
                                 "Enter in WAV file to be converted: in?.wav\r\n"}),
    [](const testing::TestParamInfo<LongNameCase>& row) { return std::string(row.param.Name); });

// Line ends as scripts write them: CR LF and a lone CR (old Mac line ends) end a name as LF does,
// the LF after a CR belonging to that line end, also where the overwrite question takes the next
// byte; a last line without a line end is a name all the same. The end of the input at the
// overwrite question is still no consent: it acts as a break, and the existing target stays as
// it was.
TEST_F(TulsemaFilesTest, NameLinesAreTakenWhateverTheirLineEnd) {
  Put("in.wav", TulsemaCase().Source);
  Put("kept.qob", "previous");
  struct {
    std::string Input;
    int ExitCode;
    std::string Ending;
  } const runs[] = {
      {"in.wav\r\ncrlf.qob\r\n", 0, "crlf.qob\r\n"},
      {"in.wav\rcr.qob\r", 0, "cr.qob\r\n"},
      {"in.wav\nlast.qob", 0, "last.qob\r\n"},
      {"in.wav\nkept.qob", 255, "kept.qob\r\n" + kQuestion + "^C\r\n"},
      {"in.wav\rkept.qob\r\nn", 0, "kept.qob\r\n" + kQuestion + "N\r\n"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(testing::PrintToString(run.Input));
    SessionOptions options = Options();
    options.controllingTerminal = false;
    TerminalSession session(options);
    session.Type(run.Input);
    session.CloseInput();
    EXPECT_EQ(session.WaitExit(), run.ExitCode);
    EXPECT_THAT(session.Output(),
                testing::StartsWith(texts_.Banner + kSourceLine + kTargetPrompt + run.Ending));
  }
  EXPECT_TRUE(Get("crlf.qob") == TulsemaCase().Target);
  EXPECT_TRUE(Get("cr.qob") == TulsemaCase().Target);
  EXPECT_TRUE(Get("last.qob") == TulsemaCase().Target);
  EXPECT_TRUE(Get("kept.qob") == "previous");
}

// A CR ends the name at once: a script that sends one name and waits for the next prompt is
// answered without sending more.
TEST_F(TulsemaFilesTest, CarriageReturnEndsANameWithoutWaitingForTheNextByte) {
  Put("in.wav", TulsemaCase().Source);
  SessionOptions options = Options();
  options.controllingTerminal = false;
  TerminalSession session(options);
  session.Type("in.wav\r");
  EXPECT_TRUE(session.WaitFor(kTargetPrompt, std::chrono::seconds(10))) << session.Output();
  session.Type("out.qob\r");
  EXPECT_EQ(session.WaitExit(), 0) << session.Output();
  EXPECT_TRUE(Get("out.qob") == TulsemaCase().Target);
}

}  // namespace
