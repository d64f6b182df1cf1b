#include "block_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogue.h"
#include "file_errors.h"
#include "host_errors.h"
#include "io_result.h"
#include "temp_directory.h"

namespace {

class BlockFileTest : public testing::Test {
 protected:
  void SetUp() override { ResetServicesState(); }
  void TearDown() override { ResetServicesState(); }

  TempDirectory dir_;
};

// What the dialogue does before a taken name may be replaced: the probe finds the file and the
// user agrees.
void ProbeAndAgree(const std::string& name) {
  RememberAsProbed(name);
  ASSERT_TRUE(FileExists(name));
  AllowReplacing(name);
}

TEST_F(BlockFileTest, ExactReadPastTheEndIsError100AndCountingReadGivesTheRest) {
  WriteFileBytes(dir_ / "f", "0123456789abcd");
  BlockFile file;
  OpenExisting(file, dir_ / "f", 1);
  ASSERT_EQ(TakeIoResult(), 0);
  std::array<char, 16> buffer{};
  ReadBlock(file, buffer.data(), 10);
  EXPECT_EQ(TakeIoResult(), 0);
  ReadBlock(file, buffer.data(), 10);
  EXPECT_EQ(TakeIoResult(), kErrorReadPastEnd);

  SeekTo(file, 10);
  std::uint16_t got = 99;
  ReadBlock(file, buffer.data(), 10, got);
  EXPECT_EQ(got, 4);
  EXPECT_EQ(std::string(buffer.data(), 4), "abcd");
  ReadBlock(file, buffer.data(), 10, got);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(FilePosition(file), 14);
  EXPECT_EQ(FileLength(file), 14);
  CloseBlockFile(file);
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(BlockFileTest, CreateCutsToZeroAndAZeroCountWriteChangesNothing) {
  WriteFileBytes(dir_ / "f", "old contents");
  BlockFile file;
  ProbeAndAgree(dir_ / "f");
  CreateFile(file, dir_ / "f", 1);
  ASSERT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(FileLength(file), 0);
  WriteBlock(file, "xyz", 3);
  std::uint16_t stored = 7;
  WriteBlock(file, "", 0, stored);
  WriteBlock(file, "", 0);
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(TakeIoResult(), 0);
  CloseBlockFile(file);
  EXPECT_EQ(ReadFileBytes(dir_ / "f"), "xyz");
}

TEST_F(BlockFileTest, ReadOnlyFileOpensForReadingButIsNotCreatedOver) {
  WriteFileBytes(dir_ / "ro", "keep");
  ::chmod((dir_ / "ro").c_str(), 0444);
  FileOpenMode = kOpenReadOnly;
  BlockFile file;
  OpenExisting(file, dir_ / "ro", 1);
  EXPECT_EQ(TakeIoResult(), 0);
  CloseBlockFile(file);
  AllowReplacing(dir_ / "ro");
  CreateFile(file, dir_ / "ro", 1);
  EXPECT_EQ(TakeIoResult(), kErrorAccessDenied);
  EXPECT_FALSE(file.IsOpen);
  EXPECT_EQ(ReadFileBytes(dir_ / "ro"), "keep");
}

TEST_F(BlockFileTest, DirectoryIsNeitherOpenedNorCreated) {
  BlockFile file;
  OpenExisting(file, dir_.Path().string(), 1);
  EXPECT_NE(TakeIoResult(), 0);
  EXPECT_FALSE(file.IsOpen);
  CreateFile(file, dir_.Path().string(), 1);
  EXPECT_EQ(TakeIoResult(), kErrorAccessDenied);
}

TEST_F(BlockFileTest, MissingFileAndMissingDirectoryAreTold) {
  BlockFile file;
  OpenExisting(file, dir_ / "none", 1);
  EXPECT_EQ(TakeIoResult(), kErrorFileNotFound);
  OpenExisting(file, dir_ / "nodir/none", 1);
  EXPECT_EQ(TakeIoResult(), kErrorPathNotFound);
  CreateFile(file, dir_ / "nodir/new", 1);
  EXPECT_EQ(TakeIoResult(), kErrorPathNotFound);
}

TEST_F(BlockFileTest, OperationsOnAClosedFileLeave103) {
  BlockFile file;
  char byte = 0;
  std::uint16_t count = 5;
  ReadBlock(file, &byte, 1, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(TakeIoResult(), kErrorFileNotOpen);
  WriteBlock(file, &byte, 1);
  EXPECT_EQ(TakeIoResult(), kErrorFileNotOpen);
  CloseBlockFile(file);
  EXPECT_EQ(TakeIoResult(), kErrorFileNotOpen);
}

TEST_F(BlockFileTest, EmptyNameGivesTheStandardHandlesAndClosingKeepsThem) {
  BlockFile input;
  OpenExisting(input, "", 1);
  BlockFile output;
  CreateFile(output, "", 1);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(input.Handle, STDIN_FILENO);
  EXPECT_EQ(output.Handle, STDOUT_FILENO);
  CloseBlockFile(input);
  CloseBlockFile(output);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_NE(::fcntl(STDIN_FILENO, F_GETFD), -1);
  EXPECT_NE(::fcntl(STDOUT_FILENO, F_GETFD), -1);
}

TEST_F(BlockFileTest, FullDiskIsError101ForBothWriteForms) {
  BlockFile file;
  ProbeAndAgree("/dev/full");
  CreateFile(file, "/dev/full", 1);
  ASSERT_EQ(TakeIoResult(), 0);
  WriteBlock(file, "abc", 3);
  EXPECT_EQ(TakeIoResult(), kErrorDiskFull);
  std::uint16_t stored = 9;
  WriteBlock(file, "abc", 3, stored);
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(TakeIoResult(), kErrorDiskFull);
  CloseBlockFile(file);
}

TEST_F(BlockFileTest, SameFileIsFoundThroughOtherSpellingsAndHardLinks) {
  WriteFileBytes(dir_ / "a", "x");
  WriteFileBytes(dir_ / "b", "x");
  std::filesystem::create_hard_link(dir_ / "a", dir_ / "link");
  EXPECT_TRUE(IsSameFile(dir_ / "a", dir_ / "./a"));
  EXPECT_TRUE(IsSameFile(dir_ / "a", dir_ / "link"));
  EXPECT_FALSE(IsSameFile(dir_ / "a", dir_ / "b"));
  EXPECT_FALSE(IsSameFile(dir_ / "a", dir_ / "none"));
}

// A taken name is created over only when the user agreed to replace it. Otherwise what holds it
// keeps the error its open would meet (a link that leads nowhere, a folder), or, when it could
// have been opened, it took the name after the probe: 80, and it is left alone.
TEST_F(BlockFileTest, TakenNameIsReplacedOnlyWhenAllowed) {
  WriteFileBytes(dir_ / "taken", "keep");
  std::filesystem::create_symlink(dir_ / "taken", dir_ / "link");
  std::filesystem::create_symlink(dir_ / "none", dir_ / "dangling");
  std::filesystem::create_directory(dir_ / "folder");
  const struct {
    const char* Name;
    std::uint16_t Error;
  } rows[] = {{"taken", kErrorFileExists},
              {"link", kErrorFileExists},
              {"dangling", kErrorFileNotFound},
              {"folder", kErrorAccessDenied}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    BlockFile file;
    CreateFile(file, dir_ / row.Name, 1);
    EXPECT_EQ(TakeIoResult(), row.Error);
    EXPECT_FALSE(file.IsOpen);
  }
  EXPECT_EQ(ReadFileBytes(dir_ / "taken"), "keep");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none"));

  ProbeAndAgree(dir_ / "link");
  BlockFile file;
  CreateFile(file, dir_ / "link", 1);
  EXPECT_EQ(TakeIoResult(), 0);
  CloseBlockFile(file);
  EXPECT_EQ(ReadFileBytes(dir_ / "taken"), "");
}

// A name that was free when the dialogue probed it and is taken when the file is created was taken
// since, whatever took it: a link that leads nowhere or a folder is a file that exists (80) too,
// and the file such a link names is not made.
TEST_F(BlockFileTest, NameTakenAfterItWasFoundFreeIsAFileThatExists) {
  for (const char* kind : {"dangling", "folder"}) {
    SCOPED_TRACE(kind);
    const std::string name = dir_ / (std::string("late-") + kind);
    RememberAsProbed(name);
    if (std::string_view(kind) == "dangling") {
      std::filesystem::create_symlink(dir_ / "none", name);
    } else {
      std::filesystem::create_directory(name);
    }
    BlockFile file;
    CreateFile(file, name, 1);
    EXPECT_EQ(TakeIoResult(), kErrorFileExists);
    EXPECT_FALSE(file.IsOpen);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none"));
  // Remembered while taken, the name keeps the error its open meets.
  RememberAsProbed(dir_ / "late-dangling");
  BlockFile file;
  CreateFile(file, dir_ / "late-dangling", 1);
  EXPECT_EQ(TakeIoResult(), kErrorFileNotFound);
}

// The user agreed to replace the file a name led to when it was probed. A link is followed to
// the file it named then; made to lead to another file since, it is refused with 80 and that
// file keeps what it holds.
TEST_F(BlockFileTest, AgreedNameIsReplacedOnlyWhileItLeadsToTheFileProbed) {
  WriteFileBytes(dir_ / "asked", "asked");
  WriteFileBytes(dir_ / "other", "other");
  std::filesystem::create_symlink(dir_ / "asked", dir_ / "link");
  for (const bool swapped : {true, false}) {
    SCOPED_TRACE(swapped ? "swapped" : "as probed");
    ProbeAndAgree(dir_ / "link");
    if (swapped) {
      std::filesystem::remove(dir_ / "link");
      std::filesystem::create_symlink(dir_ / "other", dir_ / "link");
    }
    BlockFile file;
    CreateFile(file, dir_ / "link", 1);
    EXPECT_EQ(TakeIoResult(), swapped ? kErrorFileExists : 0);
    EXPECT_EQ(file.IsOpen, !swapped);
    if (file.IsOpen) {
      CloseBlockFile(file);
    }
    std::filesystem::remove(dir_ / "link");
    std::filesystem::create_symlink(dir_ / "asked", dir_ / "link");
  }
  EXPECT_EQ(ReadFileBytes(dir_ / "other"), "other");
  EXPECT_EQ(ReadFileBytes(dir_ / "asked"), "");
}

// What goes by a name at one moment of the dialogue.
enum class NameHolds : std::uint8_t { Nothing, File, DanglingLink, GoodLink, Fifo };

// Puts `holds` under `name` in place of whatever went by it; a good link leads to "decoy".
void MakeName(const std::string& name, NameHolds holds) {
  std::filesystem::remove(name);
  switch (holds) {
    case NameHolds::Nothing:
      break;
    case NameHolds::File:
      WriteFileBytes(name, "decoy");
      break;
    case NameHolds::DanglingLink:
      std::filesystem::create_symlink("nowhere", name);
      break;
    case NameHolds::GoodLink:
      std::filesystem::create_symlink("decoy", name);
      break;
    case NameHolds::Fifo:
      ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
      break;
  }
}

// The name is changed between the look before the probe and the probe's own look, and made a
// link to another file while the user is asked. The file agreed to is the one the probe's own
// look found (its open, or for a FIFO the look that found it), so the link leads to another file:
// 80, and the file behind it keeps what it holds. Where the probe found no file, the name is
// never replaced.
TEST_F(BlockFileTest, AgreedNameIsTheFileTheProbeItselfFound) {
  WriteFileBytes(dir_ / "victim", "victim");
  WriteFileBytes(dir_ / "decoy", "decoy");
  const struct {
    const char* Name;
    NameHolds Before;      // when the dialogue remembers the name
    NameHolds AtTheProbe;  // when the probe looks
  } rows[] = {{"file-after-nothing", NameHolds::Nothing, NameHolds::File},
              {"good-after-dangling", NameHolds::DanglingLink, NameHolds::GoodLink},
              {"fifo-after-nothing", NameHolds::Nothing, NameHolds::Fifo},
              {"nothing-found", NameHolds::Nothing, NameHolds::Nothing}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::string name = dir_ / row.Name;
    MakeName(name, row.Before);
    RememberAsProbed(name);
    MakeName(name, row.AtTheProbe);
    EXPECT_EQ(FileExists(name), row.AtTheProbe != NameHolds::Nothing);
    AllowReplacing(name);
    std::filesystem::remove(name);
    std::filesystem::create_symlink("victim", name);
    BlockFile file;
    CreateFile(file, name, 1);
    EXPECT_EQ(TakeIoResult(), kErrorFileExists);
    EXPECT_FALSE(file.IsOpen);
  }
  EXPECT_EQ(ReadFileBytes(dir_ / "victim"), "victim");
  EXPECT_EQ(ReadFileBytes(dir_ / "decoy"), "decoy");
}

// A target that turns out to be a file open for reading, whatever its name (a hard link), is
// neither cut nor written: the same-file end is called instead. Once that file is closed, the
// name may be replaced.
TEST_F(BlockFileTest, TargetThatIsAFileBeingReadEndsAsTheSameFile) {
  struct SameFile {};
  SetSameFileEnd([] { throw SameFile{}; });
  WriteFileBytes(dir_ / "source", "source");
  std::filesystem::create_hard_link(dir_ / "source", dir_ / "target");
  BlockFile source;
  OpenExisting(source, dir_ / "source", 1);
  ASSERT_EQ(TakeIoResult(), 0);
  ProbeAndAgree(dir_ / "target");
  BlockFile target;
  EXPECT_THROW(CreateFile(target, dir_ / "target", 1), SameFile);
  EXPECT_EQ(ReadFileBytes(dir_ / "source"), "source");
  CloseBlockFile(source);
  CreateFile(target, dir_ / "target", 1);
  EXPECT_EQ(TakeIoResult(), 0);
  CloseBlockFile(target);
  SetSameFileEnd(nullptr);
}

// An agreed target whose name leads to a terminal by the time it is opened (a pseudo-terminal
// here) is never cut or written: the terminal-target end is called instead.
TEST_F(BlockFileTest, AgreedTargetThatIsATerminalEndsAsATerminalTarget) {
  struct TerminalTarget {};
  SetTerminalTargetEnd([] { throw TerminalTarget{}; });
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  RememberAsProbed(terminal);
  AllowReplacing(terminal);
  BlockFile target;
  EXPECT_THROW(CreateFile(target, terminal, 1), TerminalTarget);
  EXPECT_FALSE(target.IsOpen);
  ::close(master);
  SetTerminalTargetEnd(nullptr);
}

// Only a regular file has a length, and a pipe has no position either (29); a header written
// back into it would take the start.
TEST_F(BlockFileTest, PipeHasNeitherLengthNorPosition) {
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // the open below need not wait
  FileOpenMode = kOpenReadOnly;
  BlockFile file;
  OpenExisting(file, fifo, 1);
  ASSERT_EQ(TakeIoResult(), 0);
  FileLength(file);
  EXPECT_EQ(TakeIoResult(), kErrorIllegalSeek);
  FilePosition(file);
  EXPECT_EQ(TakeIoResult(), kErrorIllegalSeek);
  EXPECT_EQ(PositionWhereSeekable(file), 0);
  EXPECT_EQ(TakeIoResult(), 0);
  CloseBlockFile(file);
  ::close(writer);
}

struct ErrnoCase {
  int Error;
  std::uint16_t Number;
};

void PrintTo(const ErrnoCase& c, std::ostream* os) {
  *os << "errno " << c.Error;
}

class ErrnoMappingTest : public testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoMappingTest, MapsToTheReportedNumber) {
  EXPECT_EQ(ErrorNumberOf(HostErrorFromErrno(GetParam().Error, "plain")), GetParam().Number);
}

INSTANTIATE_TEST_SUITE_P(Table, ErrnoMappingTest,
                         testing::Values(ErrnoCase{ENOENT, 2}, ErrnoCase{ENOTDIR, 3},
                                         ErrnoCase{EMFILE, 4}, ErrnoCase{ENFILE, 4},
                                         ErrnoCase{EACCES, 5}, ErrnoCase{EPERM, 5},
                                         ErrnoCase{EISDIR, 5}, ErrnoCase{ENOSPC, 101},
                                         ErrnoCase{EFBIG, 101}, ErrnoCase{EROFS, 150},
                                         ErrnoCase{ENXIO, 152}, ErrnoCase{ENODEV, 152},
                                         ErrnoCase{EIO, 162}, ErrnoCase{ESPIPE, 29},
                                         ErrnoCase{EEXIST, 80}, ErrnoCase{EXDEV, EXDEV}));

}  // namespace
