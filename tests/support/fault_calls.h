// The kinds of system call the fault shim (fault_shim.cpp) counts and fails one of, and the
// record it keeps of them in a file shared with the test, so that the record survives however the
// program ends (_exit, a signal).
#pragma once

#include <cstddef>
#include <cstdint>

namespace faultcalls {

enum Kind : std::uint8_t {
  kOpen,      // open, openat and their variants
  kRead,      // read
  kWrite,     // write
  kSeek,      // lseek
  kClose,     // close
  kPoll,      // poll
  kStat,      // stat, fstat, lstat, fstatat and their variants
  kTerminal,  // isatty, tcgetattr, tcsetattr, tcgetpgrp, tcflush, tcdrain, ioctl
  kKindCount,
};

inline constexpr const char* kKindNames[kKindCount] = {
    "open", "read", "write", "lseek", "close", "poll", "stat", "terminal",
};

// How the chosen call fails: with EIO; with EINTR; or, for a read or a write of more than one
// byte, by moving half the bytes (a short count; one of a single byte fails with EINTR instead);
// or with EAGAIN, as a read that finds nothing waiting after all (another process took it); or,
// for a read, by taking away what waits, as another reader would, stopping the process
// (SIGSTOP), and reading once it is continued, as the file's mode has it (blocking or not).
enum How : std::uint8_t { kEio, kInterrupt, kShortCount, kNothingWaiting, kTakenWhileStopped };

inline constexpr std::size_t kPathRoom = 240;

// The file FAULT_SHIM_CALLS names, as the shim keeps it.
struct Record {
  std::uint64_t Calls[kKindCount];  // the calls of each kind the program made
  std::uint32_t Failed;             // 1 once the chosen call has been failed
  std::int32_t FailedDescriptor;    // its descriptor, or -1 for a call on a name
  char FailedOn[kPathRoom];         // the file it was on (what the descriptor leads to), or ""
  // The function failed; for a tcsetattr of settings with ICANON (a terminal given back its line
  // editing) "tcsetattr ICANON".
  char FailedCall[32];
};

}  // namespace faultcalls
