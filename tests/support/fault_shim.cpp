// A stand-in for read() and write(), preloaded (LD_PRELOAD) into a program under test so that
// the host fails the way a real disk or terminal can, on cue. Environment variables choose the
// fault; without them every call is passed through unchanged.
//
//   FAULT_SHIM_PARTIAL=read    The first read of a regular file asking for more than 4,096 bytes
//   FAULT_SHIM_PARTIAL=write   (write: the first such write) moves only half of them; the next
//                              read (write) of that file fails with EIO, once. Later calls work.
//   FAULT_SHIM_STDOUT=interrupt  Writes to standard output take turns: one fails with EINTR,
//                              the next moves a single byte.
//   FAULT_SHIM_CLOSE=name      A close of a file whose base name is `name` releases the
//                              descriptor and then answers EIO, as the close of a network file
//                              system does when it cannot store the data it still held.
//   FAULT_SHIM_EMPTY=fail      Every read of no bytes fails with EIO: a program that asks for
//                              none ends with an error instead of passing unseen.
//   FAULT_SHIM_TCSETATTR=interrupt  Every change of a terminal's settings is interrupted once
//                              (EINTR) before it is made.
//   FAULT_SHIM_TCSETATTR=fail  Every change of a terminal's settings fails with EIO.
//   FAULT_SHIM_TCSETATTR=stop:N  Right before the Nth change to settings without ICANON (raw
//                              mode), the process stops itself (SIGSTOP), as a user's kill -STOP
//                              there would; once continued it makes the change and writes
//                              "[changed]" or "[not changed]" to standard error.
#include <dlfcn.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using ReadCall = ssize_t (*)(int, void*, std::size_t);
using WriteCall = ssize_t (*)(int, const void*, std::size_t);
using CloseCall = int (*)(int);
using SetAttributesCall = int (*)(int, int, const termios*);

constexpr std::size_t kLargeTransfer = 4096;

enum class Stage { kWaiting, kPartDone, kFailed };

struct PartialFault {
  Stage Now = Stage::kWaiting;
  int Fd = -1;
};

bool Chosen(const char* variable, const char* value) {
  const char* setting = std::getenv(variable);
  return setting != nullptr && std::strcmp(setting, value) == 0;
}

bool IsRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// True when `fd` is open on a file whose base name FAULT_SHIM_CLOSE gives.
bool IsFileWhoseCloseFails(int fd) {
  const char* const failing = std::getenv("FAULT_SHIM_CLOSE");
  if (failing == nullptr || *failing == '\0') {
    return false;
  }
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  if (length <= 0) {
    return false;
  }
  path[length] = '\0';
  const char* const slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, failing) == 0;
}

enum class Answer { kPassThrough, kMoveHalf, kFailWithEio };

// What the partial-transfer fault makes of a call, when that fault is the one chosen.
Answer PartialFaultAnswer(const char* kind, PartialFault& fault, int fd, std::size_t count) {
  if (!Chosen("FAULT_SHIM_PARTIAL", kind)) {
    return Answer::kPassThrough;
  }
  if (fault.Now == Stage::kWaiting && count > kLargeTransfer && IsRegularFile(fd)) {
    fault.Now = Stage::kPartDone;
    fault.Fd = fd;
    return Answer::kMoveHalf;
  }
  if (fault.Now == Stage::kPartDone && fd == fault.Fd) {
    fault.Now = Stage::kFailed;
    return Answer::kFailWithEio;
  }
  return Answer::kPassThrough;
}

template <typename Call, typename Buffer>
ssize_t Answered(Answer answer, Call call, int fd, Buffer buffer, std::size_t count) {
  switch (answer) {
    case Answer::kMoveHalf:
      return call(fd, buffer, count / 2);
    case Answer::kFailWithEio:
      errno = EIO;
      return -1;
    case Answer::kPassThrough:
      break;
  }
  return call(fd, buffer, count);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, std::size_t count) {
  static const auto realRead = reinterpret_cast<ReadCall>(::dlsym(RTLD_NEXT, "read"));
  static PartialFault fault;
  if (count == 0 && Chosen("FAULT_SHIM_EMPTY", "fail")) {
    errno = EIO;
    return -1;
  }
  return Answered(PartialFaultAnswer("read", fault, fd, count), realRead, fd, buffer, count);
}

extern "C" ssize_t write(int fd, const void* buffer, std::size_t count) {
  static const auto realWrite = reinterpret_cast<WriteCall>(::dlsym(RTLD_NEXT, "write"));
  static PartialFault fault;
  static bool interruptNext = false;
  if (fd == STDOUT_FILENO && count > 0 && Chosen("FAULT_SHIM_STDOUT", "interrupt")) {
    interruptNext = !interruptNext;
    if (interruptNext) {
      errno = EINTR;
      return -1;
    }
    return realWrite(fd, buffer, 1);
  }
  return Answered(PartialFaultAnswer("write", fault, fd, count), realWrite, fd, buffer, count);
}

extern "C" int close(int fd) {
  static const auto realClose = reinterpret_cast<CloseCall>(::dlsym(RTLD_NEXT, "close"));
  const bool fails = IsFileWhoseCloseFails(fd);
  const int result = realClose(fd);
  if (fails) {
    errno = EIO;
    return -1;
  }
  return result;
}

namespace {

constexpr int kNoStop = 1;  // no tcsetattr result

// The stop of FAULT_SHIM_TCSETATTR=stop:N, when this call is the Nth change to raw settings:
// the result of the change made after it, else kNoStop.
int StoppedBeforeTheChange(SetAttributesCall realSet, int fd, int when, const termios* settings) {
  static int rawChanges = 0;
  const char* const setting = std::getenv("FAULT_SHIM_TCSETATTR");
  if (setting == nullptr || std::strncmp(setting, "stop:", 5) != 0 ||
      (settings->c_lflag & ICANON) != 0 || ++rawChanges != std::atoi(setting + 5)) {
    return kNoStop;
  }
  ::kill(::getpid(), SIGSTOP);
  const int result = realSet(fd, when, settings);
  const int savedErrno = errno;
  const char* const said = result == 0 ? "[changed]" : "[not changed]";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, said, std::strlen(said));
  errno = savedErrno;
  return result;
}

}  // namespace

extern "C" int tcsetattr(int fd, int when, const termios* settings) {
  static const auto realSet = reinterpret_cast<SetAttributesCall>(::dlsym(RTLD_NEXT, "tcsetattr"));
  static bool interruptNext = true;
  if (Chosen("FAULT_SHIM_TCSETATTR", "fail")) {
    errno = EIO;
    return -1;
  }
  if (const int result = StoppedBeforeTheChange(realSet, fd, when, settings); result != kNoStop) {
    return result;
  }
  if (Chosen("FAULT_SHIM_TCSETATTR", "interrupt")) {
    interruptNext = !interruptNext;
    if (!interruptNext) {
      errno = EINTR;
      return -1;
    }
  }
  return realSet(fd, when, settings);
}
