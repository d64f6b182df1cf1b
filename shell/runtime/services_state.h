// The process-wide variables of the services, in one record, so that one reset gives each its
// initial value: start-up does it, and so do the fuzz drivers and the tests before each run.
// The services and their users reach the variables by their own names, bound to the record.
#pragma once

#include <atomic>
#include <cstdint>

// The access OpenExisting uses, as FileOpenMode holds it.
inline constexpr std::uint8_t kOpenReadOnly = 0;
inline constexpr std::uint8_t kOpenWriteOnly = 1;
inline constexpr std::uint8_t kOpenReadWrite = 2;

// An exit procedure (termination.h).
using ExitProcedure = void (*)();

struct ServicesState {
  // Error number left by the last failing file operation; 0 means none.
  std::uint16_t PendingIoError = 0;
  // Access used by OpenExisting; the dialogue's probes leave it read-only.
  std::uint8_t FileOpenMode = kOpenReadWrite;
  // The current exit procedure, head of the chain (termination.h).
  ExitProcedure ExitHook = nullptr;
  // Set by the break key at any moment, from the host's break handler (host_break.h): a
  // lock-free atomic, which such a handler may store to.
  std::atomic<int> BreakRequest = 0;
};

extern ServicesState Services;

inline std::uint16_t& PendingIoError = Services.PendingIoError;
inline std::uint8_t& FileOpenMode = Services.FileOpenMode;
inline ExitProcedure& ExitHook = Services.ExitHook;
inline std::atomic<int>& BreakRequest = Services.BreakRequest;

static_assert(std::atomic<int>::is_always_lock_free);

// Every variable of the record back to its initial value, and the program heap emptied.
void ResetServicesState();
