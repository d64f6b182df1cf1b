// What the fuzz targets share: running a routine that may end the program in-process, the
// process-wide state reset before every input, a console that takes the output, and the two
// scratch files each conversion reads and writes.
//
// A run that ends the program (runtime error, refusal, break, normal end) comes back here as its
// exit code: termination's last step is replaced by one that returns to the driver. The programs
// themselves keep ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"

namespace fuzz {

// RunInProcess's answer for a routine that returned without ending the program.
inline constexpr int kRoutineReturned = -1;

// Runs `routine` with the state a program has when its dialogue hands over to the conversion:
// no pending I/O error, files opened read-only, no exit procedure, no break requested and an
// empty program heap. Returns kRoutineReturned, or the exit code the program would have ended
// with. `heapBytesUsed` is how much of the heap's start the routine may reserve (its transfer
// buffer); a write anywhere above it is reported as a fault.
int RunInProcess(const std::function<void()>& routine, std::size_t heapBytesUsed);

// Ends the process with the message on standard error: libFuzzer and the corpus replay take it
// for a crash.
[[noreturn]] void Fail(std::string_view what);
inline void Require(bool holds, std::string_view what) {
  if (!holds) {
    Fail(what);
  }
}

// The console for the conversions: output is taken and dropped, and there are no keys (a read
// finds the input closed).
class SilentConsole final : public ConsoleDevice {
 public:
  int NextByte(int timeoutMs) override;
  void Write(std::string_view bytes) override;
  void DiscardInput() override {}
  bool IsTerminal() const override { return true; }
};

// A source file and a target file in a private folder (on /dev/shm when there is one), the same
// two paths for every input. The folder goes when the object does.
class ScratchFiles {
 public:
  ScratchFiles();
  ~ScratchFiles();
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;

  const std::string& Source() const { return source_; }
  const std::string& Target() const { return target_; }

  void WriteSource(const std::uint8_t* data, std::size_t size);
  // The target's bytes, or none when it does not exist.
  std::optional<std::vector<std::uint8_t>> ReadTarget() const;
  // True when the source still holds exactly these bytes.
  bool SourceHolds(const std::uint8_t* data, std::size_t size) const;
  // Closes what a run that ended early left open on either file, and removes both.
  void Clear();

 private:
  std::string folder_;
  std::string source_;
  std::string target_;
};

// What one conversion of fuzz input left: kRoutineReturned or the exit code, and the target's
// bytes (none when no target exists).
struct ConversionResult {
  int Outcome;
  std::optional<std::vector<std::uint8_t>> Target;
};

// Writes `data` as the source, runs `convert` on the scratch files through RunInProcess, and
// requires what holds for every conversion: the source is unchanged, and the run returned, was
// refused (exit code 1) or ended with runtime error 100. The scratch files are cleared after.
ConversionResult RunConversion(void (*convert)(std::string, std::string), const std::uint8_t* data,
                               std::size_t size, std::size_t heapBytesUsed);

}  // namespace fuzz
