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
//   FAULT_SHIM_CALLS=path      The calls of each kind of fault_calls.h (open, read, write, lseek,
//                              close, poll, the stat family, the terminal calls) are counted
//                              into the file at `path`, a faultcalls::Record that the shim makes
//                              and keeps mapped, so that it holds the counts however the
//                              program ends.
//   FAULT_SHIM_FAIL=kind:N:how   The Nth call of `kind` (a name of faultcalls::kKindNames) fails:
//                              how is eio, eintr, short, eagain or taken (faultcalls::How). A
//                              failed close releases the descriptor all the same; a failed isatty
//                              answers 0. With FAULT_SHIM_CALLS, the record says which function
//                              failed and which file it was on.
//   FAULT_SHIM_TCSETATTR=continue  Right before the first change to settings with ICANON (the
//                              terminal given back, as at a stop), the process sends itself
//                              SIGCONT, as a shell's fg or bg that comes just then would.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "fault_calls.h"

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

// ---------------------------------------------------------------------------------------------
// Counting calls by kind and failing the chosen one.

template <typename Call>
Call Real(const char* name) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

// Calls the shim makes for its own work are neither counted nor failed.
int insideShim = 0;
struct ShimWork {
  ShimWork() { ++insideShim; }
  ~ShimWork() { --insideShim; }
  ShimWork(const ShimWork&) = delete;
  ShimWork& operator=(const ShimWork&) = delete;
};

faultcalls::Record* TheRecord() {
  static faultcalls::Record* record = []() -> faultcalls::Record* {
    const char* const path = std::getenv("FAULT_SHIM_CALLS");
    if (path == nullptr || *path == '\0') {
      return nullptr;
    }
    const ShimWork work;
    const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      return nullptr;
    }
    void* mapped = MAP_FAILED;
    if (::ftruncate(fd, sizeof(faultcalls::Record)) == 0) {
      mapped =
          ::mmap(nullptr, sizeof(faultcalls::Record), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    ::close(fd);
    return mapped == MAP_FAILED ? nullptr : static_cast<faultcalls::Record*>(mapped);
  }();
  return record;
}

struct ChosenFault {
  bool Set = false;
  faultcalls::Kind Kind = faultcalls::kOpen;
  std::uint64_t Number = 0;
  faultcalls::How How = faultcalls::kEio;
};

ChosenFault TheChosenFault() {
  ChosenFault fault;
  const char* const setting = std::getenv("FAULT_SHIM_FAIL");
  if (setting == nullptr) {
    return fault;
  }
  const char* const first = std::strchr(setting, ':');
  const char* const second = first != nullptr ? std::strchr(first + 1, ':') : nullptr;
  if (second == nullptr) {
    return fault;
  }
  for (int kind = 0; kind < faultcalls::kKindCount; ++kind) {
    const std::size_t length = std::strlen(faultcalls::kKindNames[kind]);
    if (static_cast<std::size_t>(first - setting) == length &&
        std::strncmp(setting, faultcalls::kKindNames[kind], length) == 0) {
      fault.Set = true;
      fault.Kind = static_cast<faultcalls::Kind>(kind);
    }
  }
  fault.Number = std::strtoull(first + 1, nullptr, 10);
  const char* const how = second + 1;
  fault.How = std::strcmp(how, "eintr") == 0    ? faultcalls::kInterrupt
              : std::strcmp(how, "short") == 0  ? faultcalls::kShortCount
              : std::strcmp(how, "eagain") == 0 ? faultcalls::kNothingWaiting
              : std::strcmp(how, "taken") == 0  ? faultcalls::kTakenWhileStopped
                                                : faultcalls::kEio;
  return fault;
}

// Notes the file a failed call was on: its name, or what its descriptor leads to.
void NoteFailedCall(const char* call, int fd, const char* name) {
  faultcalls::Record* const record = TheRecord();
  if (record == nullptr) {
    return;
  }
  const ShimWork work;
  record->Failed = 1;
  std::snprintf(record->FailedCall, sizeof record->FailedCall, "%s", call);
  record->FailedDescriptor = fd;
  record->FailedOn[0] = '\0';
  if (name != nullptr) {
    std::snprintf(record->FailedOn, sizeof record->FailedOn, "%s", name);
    return;
  }
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = ::readlink(link, record->FailedOn, sizeof record->FailedOn - 1);
  record->FailedOn[length > 0 ? length : 0] = '\0';
}

// Counts a call of `kind`, the function `call`; the fault it is to meet, if it is the chosen one.
// `fd` or `name` says what it is made on.
std::optional<faultcalls::How> Counted(faultcalls::Kind kind, const char* call, int fd,
                                       const char* name = nullptr) {
  if (insideShim != 0) {
    return std::nullopt;
  }
  static const ChosenFault chosen = TheChosenFault();
  static std::uint64_t calls[faultcalls::kKindCount] = {};
  const std::uint64_t number = ++calls[kind];
  if (faultcalls::Record* const record = TheRecord()) {
    record->Calls[kind] = number;
  }
  if (!chosen.Set || chosen.Kind != kind || chosen.Number != number) {
    return std::nullopt;
  }
  NoteFailedCall(call, fd, name);
  return chosen.How;
}

// The result of a call that fails, with errno set.
int Failed(faultcalls::How how) {
  errno = how == faultcalls::kEio ? EIO : how == faultcalls::kNothingWaiting ? EAGAIN : EINTR;
  return -1;
}

// Reads away what waits in `fd` without waiting for more, as another reader of it would.
template <typename Call>
void TakeWhatWaits(Call call, int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
    char sink[256];
    while (call(fd, sink, sizeof sink) > 0) {
    }
    ::fcntl(fd, F_SETFL, flags);
  }
}

// A read or a write that meets `how`: fails, or moves half of what it was asked to, or (a read)
// finds what waited taken.
template <typename Call, typename Buffer>
ssize_t Transfer(const std::optional<faultcalls::How>& how, Call call, int fd, Buffer buffer,
                 std::size_t count) {
  if (!how) {
    return call(fd, buffer, count);
  }
  if (*how == faultcalls::kTakenWhileStopped) {
    TakeWhatWaits(call, fd);
    ::kill(::getpid(), SIGSTOP);
    return call(fd, buffer, count);
  }
  if (*how == faultcalls::kShortCount && count > 1) {
    return call(fd, buffer, count / 2);
  }
  return Failed(*how == faultcalls::kShortCount ? faultcalls::kInterrupt : *how);
}

bool IsRegularFile(int fd) {
  const ShimWork work;
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// True when `fd` is open on a file whose base name FAULT_SHIM_CLOSE gives.
bool IsFileWhoseCloseFails(int fd) {
  const char* const failing = std::getenv("FAULT_SHIM_CLOSE");
  if (failing == nullptr || *failing == '\0') {
    return false;
  }
  const ShimWork work;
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
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kRead, "read", fd)) {
    return Transfer(how, realRead, fd, buffer, count);
  }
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
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kWrite, "write", fd)) {
    return Transfer(how, realWrite, fd, buffer, count);
  }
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
  const std::optional<faultcalls::How> how = Counted(faultcalls::kClose, "close", fd);
  const bool fails = how || IsFileWhoseCloseFails(fd);
  const int result = realClose(fd);
  if (how) {
    return Failed(*how);
  }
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

namespace {

// FAULT_SHIM_TCSETATTR=continue.
void ContinueBeforeTheFirstCookedChange(const termios* settings) {
  static bool sent = false;
  if (!sent && Chosen("FAULT_SHIM_TCSETATTR", "continue") && (settings->c_lflag & ICANON) != 0) {
    sent = true;
    ::kill(::getpid(), SIGCONT);
  }
}

}  // namespace

extern "C" int tcsetattr(int fd, int when, const termios* settings) {
  static const auto realSet = reinterpret_cast<SetAttributesCall>(::dlsym(RTLD_NEXT, "tcsetattr"));
  static bool interruptNext = true;
  if (const std::optional<faultcalls::How> how =
          Counted(faultcalls::kTerminal,
                  (settings->c_lflag & ICANON) != 0 ? "tcsetattr ICANON" : "tcsetattr", fd)) {
    return Failed(*how);
  }
  if (Chosen("FAULT_SHIM_TCSETATTR", "fail")) {
    errno = EIO;
    return -1;
  }
  ContinueBeforeTheFirstCookedChange(settings);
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

// ---------------------------------------------------------------------------------------------
// The other calls that FAULT_SHIM_CALLS counts and FAULT_SHIM_FAIL can fail: passed through
// unless theirs is the chosen call.

extern "C" int open(const char* name, int flags, ...) {
  static const auto realOpen = Real<int (*)(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  const auto mode = static_cast<mode_t>(va_arg(arguments, int));
  va_end(arguments);
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kOpen, "open", -1, name)) {
    return Failed(*how);
  }
  return realOpen(name, flags, mode);
}

// glibc's own: its headers may call these for open; another C library has none of them.
#ifdef __GLIBC__
extern "C" int open64(const char* name, int flags, ...) {
  static const auto realOpen = Real<int (*)(const char*, int, ...)>("open64");
  va_list arguments;
  va_start(arguments, flags);
  const auto mode = static_cast<mode_t>(va_arg(arguments, int));
  va_end(arguments);
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kOpen, "open64", -1, name)) {
    return Failed(*how);
  }
  return realOpen(name, flags, mode);
}

extern "C" int __open_2(const char* name, int flags) {
  static const auto realOpen = Real<int (*)(const char*, int)>("__open_2");
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kOpen, "__open_2", -1, name)) {
    return Failed(*how);
  }
  return realOpen(name, flags);
}

extern "C" int __open64_2(const char* name, int flags) {
  static const auto realOpen = Real<int (*)(const char*, int)>("__open64_2");
  if (const std::optional<faultcalls::How> how =
          Counted(faultcalls::kOpen, "__open64_2", -1, name)) {
    return Failed(*how);
  }
  return realOpen(name, flags);
}
#endif

extern "C" int openat(int folder, const char* name, int flags, ...) {
  static const auto realOpen = Real<int (*)(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const auto mode = static_cast<mode_t>(va_arg(arguments, int));
  va_end(arguments);
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kOpen, "openat", -1, name)) {
    return Failed(*how);
  }
  return realOpen(folder, name, flags, mode);
}

extern "C" off_t lseek(int fd, off_t offset, int whence) {
  static const auto realSeek = Real<off_t (*)(int, off_t, int)>("lseek");
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kSeek, "lseek", fd)) {
    return Failed(*how);
  }
  return realSeek(fd, offset, whence);
}

extern "C" int poll(pollfd* watched, nfds_t count, int timeoutMs) {
  static const auto realPoll = Real<int (*)(pollfd*, nfds_t, int)>("poll");
  if (const std::optional<faultcalls::How> how =
          Counted(faultcalls::kPoll, "poll", count > 0 ? watched[0].fd : -1)) {
    return Failed(*how);
  }
  return realPoll(watched, count, timeoutMs);
}

extern "C" int stat(const char* name, struct stat* status) {
  static const auto realStat = Real<int (*)(const char*, struct stat*)>("stat");
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kStat, "stat", -1, name)) {
    return Failed(*how);
  }
  return realStat(name, status);
}

extern "C" int lstat(const char* name, struct stat* status) {
  static const auto realStat = Real<int (*)(const char*, struct stat*)>("lstat");
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kStat, "lstat", -1, name)) {
    return Failed(*how);
  }
  return realStat(name, status);
}

extern "C" int fstat(int fd, struct stat* status) {
  static const auto realStat = Real<int (*)(int, struct stat*)>("fstat");
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kStat, "fstat", fd)) {
    return Failed(*how);
  }
  return realStat(fd, status);
}

extern "C" int fstatat(int folder, const char* name, struct stat* status, int flags) {
  static const auto realStat = Real<int (*)(int, const char*, struct stat*, int)>("fstatat");
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kStat, "fstatat", -1, name)) {
    return Failed(*how);
  }
  return realStat(folder, name, status, flags);
}

extern "C" int isatty(int fd) {
  static const auto realIsatty = Real<int (*)(int)>("isatty");
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kTerminal, "isatty", fd)) {
    Failed(*how);
    return 0;
  }
  return realIsatty(fd);
}

extern "C" int tcgetattr(int fd, termios* settings) {
  static const auto realGet = Real<int (*)(int, termios*)>("tcgetattr");
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kTerminal, "tcgetattr", fd)) {
    return Failed(*how);
  }
  return realGet(fd, settings);
}

extern "C" pid_t tcgetpgrp(int fd) {
  static const auto realGet = Real<pid_t (*)(int)>("tcgetpgrp");
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kTerminal, "tcgetpgrp", fd)) {
    return Failed(*how);
  }
  return realGet(fd);
}

extern "C" int tcflush(int fd, int queue) {
  static const auto realFlush = Real<int (*)(int, int)>("tcflush");
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kTerminal, "tcflush", fd)) {
    return Failed(*how);
  }
  return realFlush(fd, queue);
}

extern "C" int tcdrain(int fd) {
  static const auto realDrain = Real<int (*)(int)>("tcdrain");
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kTerminal, "tcdrain", fd)) {
    return Failed(*how);
  }
  return realDrain(fd);
}

// <sys/ioctl.h> is left out: the C libraries declare the request's type differently.
extern "C" int ioctl(int fd, unsigned long request, ...) {
  static const auto realIoctl = Real<int (*)(int, unsigned long, ...)>("ioctl");
  va_list arguments;
  va_start(arguments, request);
  void* const argument = va_arg(arguments, void*);
  va_end(arguments);
  if (const std::optional<faultcalls::How> how = Counted(faultcalls::kTerminal, "ioctl", fd)) {
    return Failed(*how);
  }
  return realIoctl(fd, request, argument);
}
