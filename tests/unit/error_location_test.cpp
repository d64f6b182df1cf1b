// The runtime-error report names the operation that failed: kestrin writes its QOB header twice,
// the placeholder before the blocks and the final header over it, and a full disk at either must
// give a report of its own. Runs the conversion in-process, its process end replaced, with the
// report taken from standard output.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "convert_voc_to_qob.h"
#include "dialogue.h"
#include "qob_header.h"
#include "services.h"
#include "temp_directory.h"

namespace {

struct ProgramEnded {
  int ExitCode;
};

// The descriptor the process holds on `path`, or -1.
int DescriptorOn(const std::string& path) {
  DIR* const folder = ::opendir("/proc/self/fd");
  int found = -1;
  while (const dirent* const entry = folder != nullptr ? ::readdir(folder) : nullptr) {
    char link[PATH_MAX];
    const std::string entryPath = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = ::readlink(entryPath.c_str(), link, sizeof link);
    if (length > 0 && std::string_view(link, static_cast<std::size_t>(length)) == path) {
      found = std::stoi(entry->d_name);
    }
  }
  if (folder != nullptr) {
    ::closedir(folder);
  }
  return found;
}

// Output is dropped; once the terminator has been reported, the target's descriptor is put on
// /dev/full, so that only what kestrin writes after the blocks meets a full disk.
class DiskFillingConsole final : public ConsoleDevice {
 public:
  explicit DiskFillingConsole(std::string target) : target_(std::move(target)) {}

  int NextByte(int) override { return kEndOfInput; }
  void Write(std::string_view bytes) override {
    if (bytes.find("Block Type 0") == std::string_view::npos) {
      return;
    }
    const int fd = DescriptorOn(target_);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_GE(full, 0);
    ::dup2(full, fd);
    ::close(full);
  }
  void DiscardInput() override {}
  bool IsTerminal() const override { return true; }

 private:
  std::string target_;
};

// Converts and returns the runtime-error report the run ended with ("" for none).
std::string ReportOfConversion(const std::string& source, const std::string& target,
                               const std::string& reportFile) {
  std::fflush(stdout);
  const int savedOutput = ::dup(STDOUT_FILENO);
  const int report = ::open(reportFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(report, STDOUT_FILENO);
  ::close(report);
  SetProcessEnd([](int exitCode) { throw ProgramEnded{exitCode}; });
  try {
    ConvertVocToQob(source, target);
  } catch (const ProgramEnded&) {
  }
  SetProcessEnd(nullptr);
  ::dup2(savedOutput, STDOUT_FILENO);
  ::close(savedOutput);
  return ReadFileBytes(reportFile);
}

TEST(ErrorLocationTest, PlaceholderAndFinalHeaderFailReportTwoPlaces) {
  TempDirectory folder;
  const std::string source = folder / "only-a-terminator.voc";
  WriteFileBytes(source, std::string(26, '\0') + std::string(1, '\0'));
  const std::string target = folder / "target.qob";
  DiskFillingConsole console(target);
  AttachConsole(console);

  RememberAsProbed("/dev/full");
  ASSERT_TRUE(FileExists("/dev/full"));
  AllowReplacing("/dev/full");
  const std::string placeholder = ReportOfConversion(source, "/dev/full", folder / "first");
  const std::string finalHeader = ReportOfConversion(source, target, folder / "second");

  EXPECT_TRUE(placeholder.starts_with("Runtime error 101 at ")) << placeholder;
  EXPECT_TRUE(finalHeader.starts_with("Runtime error 101 at ")) << finalHeader;
  EXPECT_NE(placeholder, finalHeader);
  // The placeholder went in whole before the disk filled up.
  EXPECT_EQ(ReadFileBytes(target).size(), kQobHeaderSize);
}

}  // namespace
