#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long WaitExit() keeps reading after the child is reaped while something else (a process
// the child left behind) still holds its output side open.
constexpr milliseconds kDrainGrace{100};

[[noreturn]] void ThrowSystemError(const std::string& what, int error = errno) {
  throw std::runtime_error("TerminalSession: " + what + ": " + std::strerror(error));
}

// Owns a descriptor while the session is being set up.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  ~Fd() { Reset(); }

  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset() {
    if (fd_ >= 0) {
      close(fd_);
    }
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Marks the descriptor close-on-exec and moves it above 2: when the test runs with stdin, stdout
// or stderr closed, a new descriptor can land there and would collide with the child's
// redirections.
int Settle(int fd, const char* what) {
  if (fd < 0) {
    ThrowSystemError(what);
  }
  if (fd > 2) {
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) {
      int error = errno;
      close(fd);
      ThrowSystemError(what, error);
    }
    return fd;
  }
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  int error = errno;
  close(fd);
  if (moved < 0) {
    ThrowSystemError(what, error);
  }
  return moved;
}

void MakePipe(Fd& readEnd, Fd& writeEnd, const char* what) {
  int ends[2];
  if (pipe(ends) < 0) {
    ThrowSystemError(what);
  }
  Fd first(ends[0]);
  Fd second(ends[1]);
  readEnd = Fd(Settle(first.Release(), what));
  writeEnd = Fd(Settle(second.Release(), what));
}

void SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    ThrowSystemError("cannot make a descriptor non-blocking");
  }
}

// What a login terminal on Linux starts with (as `stty sane` leaves it, 8 bits, UTF-8): cooked
// mode with echo, signal characters, CR to NL on input and NL to CR NL on output.
termios LoginTerminalSettings() {
  termios settings{};
  settings.c_iflag = BRKINT | ICRNL | IXON | IMAXBEL | IUTF8;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_cflag = CS8 | CREAD | HUPCL;
  settings.c_lflag = ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
  for (cc_t& character : settings.c_cc) {
    character = _POSIX_VDISABLE;
  }
  settings.c_cc[VINTR] = 0x03;     // Ctrl-C
  settings.c_cc[VQUIT] = 0x1c;     // Ctrl-Backslash
  settings.c_cc[VERASE] = 0x7f;    // DEL
  settings.c_cc[VKILL] = 0x15;     // Ctrl-U
  settings.c_cc[VEOF] = 0x04;      // Ctrl-D
  settings.c_cc[VSTART] = 0x11;    // Ctrl-Q
  settings.c_cc[VSTOP] = 0x13;     // Ctrl-S
  settings.c_cc[VSUSP] = 0x1a;     // Ctrl-Z
  settings.c_cc[VREPRINT] = 0x12;  // Ctrl-R
  settings.c_cc[VWERASE] = 0x17;   // Ctrl-W
  settings.c_cc[VLNEXT] = 0x16;    // Ctrl-V
  settings.c_cc[VDISCARD] = 0x0f;  // Ctrl-O
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  return settings;
}

std::vector<std::string> ChildEnvironment(const SessionOptions& options) {
  std::vector<std::pair<std::string, std::string>> changes = options.environment;
  for (const auto& fallback : {std::pair<std::string, std::string>{"TERM", "xterm"},
                               std::pair<std::string, std::string>{"LC_ALL", "C.UTF-8"}}) {
    const bool given = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
      return change.first == fallback.first;
    });
    if (!given) {
      changes.push_back(fallback);
    }
  }
  std::vector<std::string> result;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view variable(*entry);
    std::string_view name = variable.substr(0, variable.find('='));
    bool replaced = std::any_of(changes.begin(), changes.end(),
                                [name](const auto& change) { return change.first == name; });
    if (!replaced) {
      result.emplace_back(variable);
    }
  }
  for (const auto& [name, value] : changes) {
    result.push_back(name + "=" + value);
  }
  return result;
}

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

int RemainingMilliseconds(Clock::time_point deadline) {
  auto remaining = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(remaining)>(remaining, 0, INT_MAX));
}

// What the child reports through the status pipe when it cannot get as far as the program.
enum class ChildStage : int { kSession, kTerminal, kRedirection, kDirectory, kExec };

struct ChildFailure {
  ChildStage stage;
  int error;
};

std::string Describe(ChildStage stage, const SessionOptions& options) {
  switch (stage) {
    case ChildStage::kSession:
      return "child cannot start a new session";
    case ChildStage::kTerminal:
      return "child cannot take the pty as controlling terminal";
    case ChildStage::kRedirection:
      return "child cannot set up its standard descriptors";
    case ChildStage::kDirectory:
      return "child cannot change to " + options.workingDirectory;
    case ChildStage::kExec:
      break;
  }
  return "cannot execute " + options.program;
}

// Everything below runs in the forked child, so it sticks to async-signal-safe calls.

[[noreturn]] void ChildFails(int statusFd, ChildStage stage) {
  ChildFailure failure{stage, errno};
  ssize_t ignored = write(statusFd, &failure, sizeof failure);
  (void)ignored;
  _exit(127);
}

void ResetSignals() {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    sigaction(signalNumber, &defaults, nullptr);  // fails, harmlessly, for SIGKILL and SIGSTOP
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// (The resource's type is the C library's own: an enum in glibc, int elsewhere.)
template <typename Resource>
void SetSoftLimit(Resource resource, rlim_t soft) {
  rlimit limit{};
  getrlimit(resource, &limit);
  limit.rlim_cur = soft;
  setrlimit(resource, &limit);
}

// The ignored and blocked signals and the resource limits the program starts with.
void SetUpStart(const SessionOptions& options) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int signalNumber : options.ignoredSignals) {
    sigaction(signalNumber, &ignore, nullptr);
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signalNumber : options.blockedSignals) {
    sigaddset(&blocked, signalNumber);
  }
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  SetSoftLimit(RLIMIT_CORE, 0);
  if (options.fileSizeLimit) {
    SetSoftLimit(RLIMIT_FSIZE, *options.fileSizeLimit);
  }
}

void CloseRange(int first, int last) {
  if (first > last) {
    return;
  }
  // The system call itself: glibc has a close_range function for it, musl none.
  if (syscall(SYS_close_range, static_cast<unsigned>(first), static_cast<unsigned>(last), 0u) ==
      0) {
    return;
  }
  rlimit limit{};
  int end = last;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < static_cast<rlim_t>(end)) {
    end = static_cast<int>(limit.rlim_cur);
  }
  for (int fd = first; fd <= end; ++fd) {
    close(fd);
  }
}

// Closes every inherited descriptor above 2 except `keep`.
void CloseInheritedFds(int keep) {
  CloseRange(3, keep - 1);
  CloseRange(keep + 1, INT_MAX);
}

}  // namespace

TerminalSession::TerminalSession(const SessionOptions& options)
    : terminal_(options.controllingTerminal),
      typesIntoPipe_(!options.controllingTerminal || options.stdinPipe) {
  if (options.program.empty()) {
    throw std::runtime_error("TerminalSession: no program given");
  }
  if (!terminal_ && (!options.stdinPath.empty() || options.stdinPipe || options.adjustSettings)) {
    throw std::runtime_error(
        "TerminalSession: stdinPath, stdinPipe and adjustSettings need a terminal session");
  }
  if (options.stdinPipe && !options.stdinPath.empty()) {
    throw std::runtime_error("TerminalSession: stdinPipe and stdinPath exclude each other");
  }

  std::vector<std::string> arguments{options.program};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv = PointersTo(arguments);
#ifdef QOB_PROGRAM_EMULATOR
  // A program built for another CPU, which the kernel cannot run, runs under the emulator, as
  // it would where the kernel hands such programs to it (binfmt_misc): the emulator's own
  // arguments, then the program's path and arguments.
  std::vector<std::string> emulated{QOB_PROGRAM_EMULATOR};
  emulated.insert(emulated.end(), arguments.begin(), arguments.end());
  std::vector<char*> emulatorArgv = PointersTo(emulated);
#endif
  std::vector<std::string> environment = ChildEnvironment(options);
  std::vector<char*> envp = PointersTo(environment);

  // openpty() and fork() rather than forkpty(): the parent reads the initial settings before the
  // child can change them, and the child reports through the status pipe why it could not start.
  Fd master, slave, stdoutFile, stdinFile;
  Fd childInput, input, output, childOutput;
  if (terminal_) {
    termios settings = LoginTerminalSettings();
    if (options.adjustSettings) {
      options.adjustSettings(settings);
    }
    winsize size{};
    size.ws_row = options.rows;
    size.ws_col = options.columns;
    int masterFd = -1;
    int slaveFd = -1;
    if (openpty(&masterFd, &slaveFd, nullptr, &settings, &size) < 0) {
      ThrowSystemError("cannot open a pty");
    }
    Fd openedMaster(masterFd);
    Fd openedSlave(slaveFd);
    master = Fd(Settle(openedMaster.Release(), "cannot set up the pty"));
    slave = Fd(Settle(openedSlave.Release(), "cannot set up the pty"));
    if (tcgetattr(master.Get(), &initialSettings_) < 0) {
      ThrowSystemError("cannot read the pty settings");
    }
    if (!options.stdinPath.empty()) {
      stdinFile = Fd(Settle(open(options.stdinPath.c_str(), O_RDONLY),
                            ("cannot open " + options.stdinPath).c_str()));
    }
    if (options.stdinPipe) {
      MakePipe(childInput, input, "cannot create the input pipe");
    }
  } else {
    MakePipe(childInput, input, "cannot create the input pipe");
    MakePipe(output, childOutput, "cannot create the output pipe");
  }
  Fd brokenPipe;
  if (options.stdoutToBrokenPipe) {
    Fd readEnd;
    MakePipe(readEnd, brokenPipe, "cannot create the broken pipe");
  }
  if (!options.stdoutPath.empty()) {
    stdoutFile = Fd(Settle(open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                           ("cannot create " + options.stdoutPath).c_str()));
  }
  Fd statusRead, statusWrite;
  MakePipe(statusRead, statusWrite, "cannot create the status pipe");

  pid_ = fork();
  if (pid_ < 0) {
    ThrowSystemError("cannot fork");
  }
  if (pid_ == 0) {
    int statusFd = statusWrite.Get();
    ResetSignals();
    if (setsid() < 0) {
      ChildFails(statusFd, ChildStage::kSession);
    }
    if (terminal_) {
      if (ioctl(slave.Get(), TIOCSCTTY, 0) < 0) {
        ChildFails(statusFd, ChildStage::kTerminal);
      }
      for (int target = 0; target <= 2; ++target) {
        if (dup2(slave.Get(), target) < 0) {
          ChildFails(statusFd, ChildStage::kRedirection);
        }
      }
      if ((stdinFile.Get() >= 0 && dup2(stdinFile.Get(), 0) < 0) ||
          (childInput.Get() >= 0 && dup2(childInput.Get(), 0) < 0) ||
          (stdoutFile.Get() >= 0 && dup2(stdoutFile.Get(), 1) < 0)) {
        ChildFails(statusFd, ChildStage::kRedirection);
      }
    } else if (dup2(childInput.Get(), 0) < 0 || dup2(childOutput.Get(), 1) < 0 ||
               dup2(childOutput.Get(), 2) < 0 ||
               (stdoutFile.Get() >= 0 && dup2(stdoutFile.Get(), 1) < 0)) {
      ChildFails(statusFd, ChildStage::kRedirection);
    }
    if (brokenPipe.Get() >= 0 && dup2(brokenPipe.Get(), 1) < 0) {
      ChildFails(statusFd, ChildStage::kRedirection);
    }
    if (options.stdoutDescriptor >= 0 && dup2(options.stdoutDescriptor, 1) < 0) {
      ChildFails(statusFd, ChildStage::kRedirection);
    }
    for (const int fd : options.closedDescriptors) {
      close(fd);
    }
    SetUpStart(options);
    CloseInheritedFds(statusFd);
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) < 0) {
      ChildFails(statusFd, ChildStage::kDirectory);
    }
    execve(argv[0], argv.data(), envp.data());
#ifdef QOB_PROGRAM_EMULATOR
    if (errno == ENOEXEC) {
      execve(emulatorArgv[0], emulatorArgv.data(), envp.data());
    }
#endif
    ChildFails(statusFd, ChildStage::kExec);
  }

  // The parent keeps only its own ends, and its hold on the slave; the child holds the rest.
  brokenPipe.Reset();
  stdoutFile.Reset();
  stdinFile.Reset();
  childInput.Reset();
  childOutput.Reset();
  statusWrite.Reset();

  // The status pipe closes on a successful exec; otherwise it carries the reason.
  ChildFailure failure{};
  ssize_t got;
  do {
    got = read(statusRead.Get(), &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got != 0) {
    int error = got < 0 ? errno : failure.error;
    std::string what =
        got < 0 ? "cannot learn whether the child started" : Describe(failure.stage, options);
    KillAndReap();
    ThrowSystemError(what, error);
  }

  if (terminal_) {
    SetNonBlocking(master.Get());
    masterFd_ = master.Release();
    slaveFd_ = slave.Release();
    if (input.Get() >= 0) {
      SetNonBlocking(input.Get());
      inputFd_ = input.Release();
    }
  } else {
    SetNonBlocking(input.Get());
    SetNonBlocking(output.Get());
    inputFd_ = input.Release();
    outputFd_ = output.Release();
  }
}

TerminalSession::~TerminalSession() {
  if (!reaped_) {
    KillAndReap();
  }
  CloseFd(slaveFd_);
  CloseFd(masterFd_);
  CloseFd(inputFd_);
  CloseFd(outputFd_);
}

void TerminalSession::Type(std::string_view bytes, milliseconds timeout) {
  int fd = typesIntoPipe_ ? inputFd_ : masterFd_;
  if (fd < 0) {
    throw std::runtime_error("TerminalSession: Type() after the input was closed");
  }
  // The side the child's output comes from: the same descriptor when typing at the pty.
  int outputSide = terminal_ ? masterFd_ : outputFd_;
  Clock::time_point deadline = Clock::now() + timeout;
  while (!bytes.empty()) {
    // Writing to a pipe nobody reads raises SIGPIPE, which would end the whole test program:
    // keep it blocked around the write and take back one this write caused.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t savedMask;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &savedMask);
    sigset_t pending;
    sigpending(&pending);
    bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    ssize_t written = write(fd, bytes.data(), bytes.size());
    int error = errno;
    if (written < 0 && error == EPIPE && !wasPending) {
      timespec noWait{};
      while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);

    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      ReadAvailable();
      continue;
    }
    if (written < 0 && error == EINTR) {
      continue;
    }
    if (written < 0 && (error == EPIPE || error == EIO)) {
      return;  // nobody will read them any more
    }
    if (written < 0 && error != EAGAIN) {
      ThrowSystemError("cannot write to the child", error);
    }
    // The child is not reading: keep its output flowing while waiting for room.
    ReadAvailable();
    if (!typesIntoPipe_ && outputEnded_) {
      return;  // nobody has the terminal open any more
    }
    int waitMs = RemainingMilliseconds(deadline);
    if (waitMs == 0) {
      throw std::runtime_error("TerminalSession: the child did not take the typed input in time");
    }
    pollfd watched[2] = {{fd, POLLOUT, 0}, {outputSide, POLLIN, 0}};
    if (outputSide == fd) {
      watched[0].events |= POLLIN;
    }
    poll(watched, outputSide == fd || outputEnded_ ? 1 : 2, waitMs);
  }
}

bool TerminalSession::WaitFor(std::string_view text, milliseconds timeout, std::size_t from) {
  Clock::time_point deadline = Clock::now() + timeout;
  std::size_t searchFrom = from;
  for (;;) {
    ReadAvailable();
    if (searchFrom <= output_.size() && output_.find(text, searchFrom) != std::string::npos) {
      return true;
    }
    // The text can only be found in a match that ends in bytes still to come.
    if (output_.size() >= text.size()) {
      searchFrom = std::max(from, output_.size() - text.size() + 1);
    }
    int waitMs = RemainingMilliseconds(deadline);
    if (outputEnded_ || waitMs == 0) {
      return false;
    }
    PollOutput(milliseconds(waitMs));
  }
}

int TerminalSession::WaitExit(milliseconds timeout) {
  if (reaped_) {
    return exitCode_;
  }
  Clock::time_point deadline = Clock::now() + timeout;
  while (!TryReap()) {
    int waitMs = RemainingMilliseconds(deadline);
    if (waitMs == 0) {
      KillAndReap();
      ReadAvailable();
      exitCode_ = -1;
      return exitCode_;
    }
    if (outputEnded_) {
      std::this_thread::sleep_for(milliseconds(std::min(waitMs, 2)));
    } else {
      PollOutput(milliseconds(std::min(waitMs, 10)));
    }
  }
  // Output written right before the exit is still on its way: read up to the end of the output
  // side, which comes at once unless a process the child left behind holds it open.
  for (;;) {
    ReadAvailable();
    if (outputEnded_) {
      break;
    }
    pollfd watched{terminal_ ? masterFd_ : outputFd_, POLLIN, 0};
    int waitMs = std::min(RemainingMilliseconds(deadline), static_cast<int>(kDrainGrace.count()));
    if (poll(&watched, 1, waitMs) == 0) {
      break;
    }
  }
  return exitCode_;
}

void TerminalSession::CloseInput() {
  if (typesIntoPipe_) {
    CloseFd(inputFd_);
  }
}

void TerminalSession::HangUp() {
  CloseFd(slaveFd_);
  CloseFd(masterFd_);
  CloseFd(inputFd_);
  CloseFd(outputFd_);
  EndOutput();
}

void TerminalSession::Signal(int signalNumber) {
  if (!reaped_ && kill(pid_, signalNumber) < 0 && errno != ESRCH) {
    ThrowSystemError("cannot send signal " + std::to_string(signalNumber));
  }
}

void TerminalSession::Resize(unsigned short rows, unsigned short columns) {
  if (!terminal_ || masterFd_ < 0) {
    throw std::runtime_error("TerminalSession: no terminal to resize");
  }
  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  if (ioctl(masterFd_, TIOCSWINSZ, &size) < 0) {
    ThrowSystemError("cannot resize the terminal");
  }
}

void TerminalSession::SignalForeground(int signalNumber) {
  if (!terminal_ || masterFd_ < 0) {
    throw std::runtime_error("TerminalSession: no terminal to find the foreground job of");
  }
  pid_t group = -1;
  if (ioctl(masterFd_, TIOCGPGRP, &group) < 0 || group <= 0) {
    ThrowSystemError("cannot read the terminal's foreground process group");
  }
  if (kill(-group, signalNumber) < 0 && errno != ESRCH) {
    ThrowSystemError("cannot send signal " + std::to_string(signalNumber));
  }
}

termios TerminalSession::TerminalSettings() const {
  if (!terminal_) {
    throw std::runtime_error("TerminalSession: a session without terminal has no settings");
  }
  if (masterFd_ < 0) {
    throw std::runtime_error("TerminalSession: the terminal was hung up");
  }
  termios settings{};
  if (tcgetattr(masterFd_, &settings) < 0) {
    ThrowSystemError("cannot read the pty settings");
  }
  return settings;
}

termios TerminalSession::InitialSettings() const {
  if (!terminal_) {
    throw std::runtime_error("TerminalSession: a session without terminal has no settings");
  }
  return initialSettings_;
}

void TerminalSession::ReadAvailable() {
  int fd = terminal_ ? masterFd_ : outputFd_;
  if (outputEnded_ || fd < 0) {
    EndOutput();
    return;
  }
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      TakeOutput(std::string_view(buffer, static_cast<std::size_t>(got)));
    } else if (got == 0 || errno == EIO) {
      // A pty master reads EIO once no process has the slave open any more.
      EndOutput();
      return;
    } else if (errno == EAGAIN) {
      // Nothing waits any more, the child's last output included: the kernel hands over what is
      // on its way before it says so. Once the child is gone, the hold on the slave is let go, so
      // that the end comes as soon as nobody else (a process it left behind) holds it.
      if (slaveFd_ < 0 || !TryReap()) {
        return;
      }
      CloseFd(slaveFd_);
    } else if (errno != EINTR) {
      ThrowSystemError("cannot read the child's output");
    }
  }
}

void TerminalSession::TakeOutput(std::string_view bytes) {
  if (!terminal_) {
    output_.append(bytes);
    return;
  }
  constexpr std::string_view kOn = "\x1b[?2004h";
  constexpr std::string_view kOff = "\x1b[?2004l";
  const std::string pending = std::exchange(heldBack_, {}) + std::string(bytes);
  std::size_t at = 0;
  for (;;) {
    const std::size_t escape = pending.find('\x1b', at);
    output_.append(pending, at, escape == std::string::npos ? std::string::npos : escape - at);
    if (escape == std::string::npos) {
      return;
    }
    const std::string_view rest = std::string_view(pending).substr(escape);
    if (rest.substr(0, kOn.size()) == kOn || rest.substr(0, kOff.size()) == kOff) {
      pasteModeRequests_ += rest[kOn.size() - 1];
      at = escape + kOn.size();
    } else if (kOn.substr(0, rest.size()) == rest || kOff.substr(0, rest.size()) == rest) {
      heldBack_ = rest;  // the rest of the request may come with the next read
      return;
    } else {
      output_ += '\x1b';
      at = escape + 1;
    }
  }
}

void TerminalSession::EndOutput() {
  output_ += std::exchange(heldBack_, {});
  outputEnded_ = true;
}

void TerminalSession::PollOutput(milliseconds timeout) {
  int fd = terminal_ ? masterFd_ : outputFd_;
  if (outputEnded_ || fd < 0) {
    return;
  }
  pollfd watched{fd, POLLIN, 0};
  if (poll(&watched, 1, static_cast<int>(timeout.count())) > 0) {
    ReadAvailable();
  }
}

bool TerminalSession::TryReap() {
  if (reaped_) {
    return true;
  }
  int status = 0;
  pid_t result = waitpid(pid_, &status, WNOHANG);
  if (result == 0 || (result < 0 && errno == EINTR)) {
    return false;
  }
  reaped_ = true;
  if (result < 0) {
    exitCode_ = -1;  // reaped elsewhere (SIGCHLD ignored in the test program)
  } else if (WIFEXITED(status)) {
    exitCode_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    exitCode_ = 128 + WTERMSIG(status);
  } else {
    exitCode_ = -1;
  }
  return true;
}

void TerminalSession::KillAndReap() {
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  exitCode_ = -1;
}

void TerminalSession::CloseFd(int& fd) {
  if (fd >= 0) {
    close(fd);
  }
  fd = -1;
}

}  // namespace testsupport
