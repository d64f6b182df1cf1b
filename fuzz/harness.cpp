#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "refusal.h"
#include "services.h"

namespace fuzz {

namespace {

// Thrown by the replaced last step of termination and caught by RunInProcess only.
struct ProgramEnded {
  int ExitCode;
};

[[noreturn]] void ReturnToDriver(int exitCode) {
  throw ProgramEnded{exitCode};
}

// The heap is filled with this before every run, so that a stray write shows afterwards.
constexpr std::byte kHeapFill{0xA5};

void SetUpOnce() {
  static const bool done = [] {
    SetProcessEnd(ReturnToDriver);
    // The console is a fake bound with AttachConsole and the services were never started, so
    // there is nothing for termination to shut down.
    SetConsoleShutdown(nullptr);
    SetServicesShutdown(nullptr);
    // Runtime-error reports go to standard output; thousands of them a second would only bury
    // what libFuzzer and the replay write to standard error.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::close(null);
    }
    return true;
  }();
  static_cast<void>(done);
}

void ResetProcessState() {
  // A run that ended early never gave its blocks back: the heap is emptied too.
  ResetServicesState();
  FileOpenMode = kOpenReadOnly;  // the dialogue's probes leave it so before the conversion
  std::memset(ProgramHeap().Base(), std::to_integer<int>(kHeapFill), kProgramHeapSize);
}

void CheckHeapAbove(std::size_t heapBytesUsed) {
  // Compared a piece at a time with memcmp, which is fast also where the sanitizers check every
  // access of a plain loop.
  static const std::vector<std::byte> fill(4096, kHeapFill);
  const std::byte* const base = ProgramHeap().Base();
  for (std::size_t at = heapBytesUsed; at < kProgramHeapSize; at += fill.size()) {
    const std::size_t length = std::min(fill.size(), kProgramHeapSize - at);
    if (std::memcmp(base + at, fill.data(), length) != 0) {
      const std::byte* const stray =
          std::mismatch(base + at, base + at + length, fill.begin()).first;
      Fail("a write into the program heap " + std::to_string(stray - base) +
           " bytes from its start, above what the routine reserved");
    }
  }
}

std::string ScratchFolder() {
  std::string base = "/dev/shm";
  struct stat status {};
  if (::stat(base.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      ::access(base.c_str(), W_OK) != 0) {
    const char* const temporary = std::getenv("TMPDIR");
    base = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
  }
  std::string pattern = base + "/qob-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    Fail("cannot create a scratch folder under " + base + ": " + std::strerror(errno));
  }
  // The links in /proc/self/fd name files by their real path.
  char* const real = ::realpath(pattern.c_str(), nullptr);
  if (real == nullptr) {
    Fail("cannot resolve " + pattern);
  }
  std::string folder = real;
  std::free(real);
  return folder;
}

// Descriptors the conversion opened on either file and never closed, as a run that ended early
// leaves them.
void CloseDescriptorsOn(const std::string& first, const std::string& second) {
  DIR* const folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) {
    return;
  }
  std::vector<int> found;
  while (const dirent* const entry = ::readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == ::dirfd(folder)) {
      continue;
    }
    char link[PATH_MAX];
    const std::string entryPath = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = ::readlink(entryPath.c_str(), link, sizeof link);
    if (length <= 0) {
      continue;
    }
    const std::string_view target(link, static_cast<std::size_t>(length));
    if (target == first || target == second) {
      found.push_back(static_cast<int>(fd));
    }
  }
  ::closedir(folder);
  for (const int fd : found) {
    ::close(fd);
  }
}

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) {
      Fail("cannot open " + path + ": " + std::strerror(errno));
    }
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    Fail("cannot examine " + path + ": " + std::strerror(errno));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      Fail("cannot read " + path + ": " + (got < 0 ? std::strerror(errno) : "it got shorter"));
    }
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

void Fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

int RunInProcess(const std::function<void()>& routine, std::size_t heapBytesUsed) {
  SetUpOnce();
  ResetProcessState();
  int outcome = kRoutineReturned;
  try {
    routine();
    if (PendingIoError != 0) {
      Fail("the routine returned with I/O error " + std::to_string(PendingIoError) +
           " left unchecked");
    }
  } catch (const ProgramEnded& ended) {
    outcome = ended.ExitCode;
  }
  CheckHeapAbove(heapBytesUsed);
  return outcome;
}

int SilentConsole::NextByte(int) {
  return kEndOfInput;
}

void SilentConsole::Write(std::string_view) {}

ScratchFiles::ScratchFiles()
    : folder_(ScratchFolder()), source_(folder_ + "/source"), target_(folder_ + "/target") {}

ScratchFiles::~ScratchFiles() {
  Clear();
  ::rmdir(folder_.c_str());
}

void ScratchFiles::WriteSource(const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(source_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Fail("cannot create " + source_ + ": " + std::strerror(errno));
  }
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      Fail("cannot write " + source_ + ": " + std::strerror(errno));
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  ::close(fd);
}

std::optional<std::vector<std::uint8_t>> ScratchFiles::ReadTarget() const {
  return ReadWhole(target_);
}

bool ScratchFiles::SourceHolds(const std::uint8_t* data, std::size_t size) const {
  const std::optional<std::vector<std::uint8_t>> bytes = ReadWhole(source_);
  return bytes && std::equal(bytes->begin(), bytes->end(), data, data + size);
}

void ScratchFiles::Clear() {
  CloseDescriptorsOn(source_, target_);
  ::unlink(source_.c_str());
  ::unlink(target_.c_str());
}

ConversionResult RunConversion(void (*convert)(std::string, std::string), const std::uint8_t* data,
                               std::size_t size, std::size_t heapBytesUsed) {
  static ScratchFiles files;
  static SilentConsole console;
  AttachConsole(console);
  files.WriteSource(data, size);
  const int outcome =
      RunInProcess([convert] { convert(files.Source(), files.Target()); }, heapBytesUsed);
  Require(files.SourceHolds(data, size), "the source was changed");
  Require(
      outcome == kRoutineReturned || outcome == kRefusedExitCode || outcome == kErrorReadPastEnd,
      "ended with exit code " + std::to_string(outcome));
  ConversionResult result{outcome, files.ReadTarget()};
  files.Clear();
  return result;
}

}  // namespace fuzz
