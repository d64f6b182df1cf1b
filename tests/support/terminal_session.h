// Runs a program in a pseudo-terminal for end-to-end tests: the test types keys at the master
// side, reads back exactly the bytes the program writes and collects its exit status.
//
// The programs under test talk to the user through their controlling terminal in raw mode, so a
// session gives the child a fresh pty as controlling terminal, standard input, output and error,
// starting in the cooked mode a login terminal has. A session can instead run the child with no
// terminal at all (pipes only), to test how a program copes without one, or with the pty as its
// terminal but a pipe as standard input, as a shell pipeline run in a terminal has.
//
// Every wait has a timeout, so a program that hangs or stays quiet fails the test instead of
// blocking it. Failures to start the child are thrown as std::runtime_error.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct SessionOptions {
  // Path of the executable (no PATH search). It runs with argv[0] = program, followed by
  // `arguments`.
  std::string program;
  std::vector<std::string> arguments;
  // Working directory of the child; empty keeps the test's own.
  std::string workingDirectory;
  // true: the pty is the child's controlling terminal and its stdin, stdout and stderr.
  // false: the child has no terminal at all (it starts a new session without a controlling
  // terminal, so opening /dev/tty fails); its stdin is a pipe fed by Type() and its stdout and
  // stderr share a pipe read into Output().
  bool controllingTerminal = true;
  // When not empty, the child's fd 1 is this file (created or truncated, mode 0644). In terminal
  // mode the pty stays its controlling terminal, stdin and stderr; without a terminal its stderr
  // stays on the pipe read into Output().
  std::string stdoutPath;
  // Terminal mode only: when not empty, the child's fd 0 is read from this file.
  std::string stdinPath;
  // Terminal mode only: the child's fd 0 is a pipe fed by Type() and closed by CloseInput(),
  // while the pty stays its controlling terminal, stdout and stderr. Not with stdinPath.
  bool stdinPipe = false;
  // When set, the child's fd 1 is a pipe whose reading end is already closed, so every write to
  // it meets a broken pipe; in terminal mode the pty stays its controlling terminal, stdin and
  // stderr, in no-terminal mode stderr still goes to Output().
  bool stdoutToBrokenPipe = false;
  // When 0 or more, the child's fd 1 is a copy of this descriptor of the test (one end of a
  // socket pair, say); the test keeps its own. Applied after the other settings of fd 1.
  int stdoutDescriptor = -1;
  // Standard descriptors (0, 1, 2) the program starts with closed.
  std::vector<int> closedDescriptors;
  // Signals the program starts with ignored (every other one has its default action).
  std::vector<int> ignoredSignals;
  // Signals the program starts with blocked (held back); every other one is unblocked.
  std::vector<int> blockedSignals;
  // When set, the program's file-size limit (RLIMIT_FSIZE) in bytes: a write that would go past
  // it stores what fits. (The child never writes a core file, whatever signal ends it.)
  std::optional<rlim_t> fileSizeLimit;
  // Variables added to or replaced in the test's environment. TERM is xterm and LC_ALL C.UTF-8
  // (the widths of typed characters come from the locale) unless set here.
  std::vector<std::pair<std::string, std::string>> environment;
  // Terminal mode only: applied to the login settings before the pty is created, for a test
  // that needs the terminal to start in another mode.
  std::function<void(termios&)> adjustSettings;
  // Window size of the pty.
  unsigned short rows = 25;
  unsigned short columns = 80;
};

class TerminalSession {
 public:
  // Starts the child. Throws std::runtime_error when the pty, the pipes or the output file cannot
  // be set up, or when the child cannot change to the working directory or execute the program
  // (the message carries the reason).
  explicit TerminalSession(const SessionOptions& options);
  // Kills (SIGKILL) and reaps the child if it is still running and closes every descriptor.
  ~TerminalSession();

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Writes the bytes to the pty master (terminal mode) or the stdin pipe (no-terminal mode, or
  // stdinPipe), reading the child's output meanwhile so that a child echoing a lot cannot
  // deadlock the two sides. Bytes the child can no longer read (it has exited) are dropped, as a
  // real keyboard would lose them. Throws
  // std::runtime_error when the child does not take the bytes within the timeout, after
  // HangUp() or CloseInput(), or on a write error.
  void Type(std::string_view bytes, std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // Waits until Output() contains `text` starting at or after byte offset `from`, reading the
  // child's output meanwhile. Returns false on timeout, or as soon as the output side has reached
  // its end without the text.
  bool WaitFor(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(5),
               std::size_t from = 0);

  // Reads the remaining output until the child has exited and its output side is at the end,
  // then reaps the child. Returns the exit code, 128 + the signal number when a signal ended it,
  // or -1 when it had not exited within the timeout (it is then killed and reaped). Later calls
  // return the same value.
  int WaitExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Every byte read from the child so far, exactly as written (no translation), except, in
  // terminal mode, the requests that turn the terminal's bracketed paste on (ESC [ ? 2004 h) and
  // off (ESC [ ? 2004 l): a terminal shows nothing for them, and they are kept apart below. A
  // part of such a request that ends the output read so far is held back until the rest tells.
  const std::string& Output() const { return output_; }

  // Terminal mode: the bracketed-paste requests read so far, in order, 'h' for each that turned
  // it on and 'l' for each that turned it off; and whether the terminal has it on after them.
  const std::string& PasteModeRequests() const { return pasteModeRequests_; }
  bool PastesMarked() const {
    return !pasteModeRequests_.empty() && pasteModeRequests_.back() == 'h';
  }

  // No-terminal mode, or stdinPipe: closes the stdin pipe, so the child reads end of file.
  // Terminal mode otherwise: does nothing (type "\x04" for an end of file in cooked mode;
  // HangUp() closes the terminal).
  void CloseInput();

  // Terminal mode: closes the master side, and the stdin pipe if there is one; the child's
  // terminal hangs up (SIGHUP, then end of file and EIO on the slave). No-terminal mode: closes
  // both pipes. Either way no more output can be read.
  void HangUp();

  // Sends the signal to the child, unless it has already been reaped.
  void Signal(int signalNumber);

  // Terminal mode: sends the signal to the terminal's foreground process group, which is a job
  // of the child when the child is a shell with job control (the child itself leads a session,
  // so a stop signal sent to it alone is discarded: its process group is orphaned).
  void SignalForeground(int signalNumber);

  // Terminal mode: gives the pty a new window size; the terminal tells its foreground job with
  // SIGWINCH, as a terminal window does when the user resizes it.
  void Resize(unsigned short rows, unsigned short columns);

  pid_t Pid() const { return pid_; }

  // Terminal mode: the pty's current settings, read through the master. They stay readable after
  // the child has exited, to check that the program restored the terminal. Throws
  // std::runtime_error in no-terminal mode or after HangUp().
  termios TerminalSettings() const;
  // Terminal mode: the settings the pty had when it was created, before the child ran.
  termios InitialSettings() const;

 private:
  // Reads whatever is available without blocking; notes the end of the output side.
  void ReadAvailable();
  // Adds bytes read from the child to the output, the bracketed-paste requests taken apart.
  void TakeOutput(std::string_view bytes);
  void EndOutput();
  // Waits up to `timeout` for output (or its end) and reads it.
  void PollOutput(std::chrono::milliseconds timeout);
  // Collects the child's status if it has exited; true once it is reaped.
  bool TryReap();
  void KillAndReap();
  void CloseFd(int& fd);

  bool terminal_;
  bool typesIntoPipe_;  // Type() feeds inputFd_ rather than the pty master
  pid_t pid_ = -1;
  bool reaped_ = false;
  int exitCode_ = -1;
  int masterFd_ = -1;  // terminal mode: both input and output
  // Terminal mode: the session's own hold on the slave while the child runs. The master reads EIO
  // once nobody holds the slave, and a kernel may say so before it hands over what the child
  // wrote last; the hold is let go only when the child has been reaped and that output is read.
  int slaveFd_ = -1;
  int inputFd_ = -1;   // write end of the child's stdin pipe, when it has one
  int outputFd_ = -1;  // no-terminal mode: read end of the child's stdout/stderr pipe
  bool outputEnded_ = false;
  termios initialSettings_{};
  std::string output_;
  std::string pasteModeRequests_;
  std::string heldBack_;  // the start of what may be a bracketed-paste request
};

}  // namespace testsupport
