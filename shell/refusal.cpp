#include "refusal.h"

#include <string>

#include "services.h"
#include "terminal_device.h"

void RefuseConversion(std::string_view line) {
  CheckedWriteLine(line);
  ReleaseConsoleOutput();  // the dialogue held back so far is written before the end
  EndProgram(kRefusedExitCode);
}

void RefuseRate(std::uint64_t rate) {
  RefuseConversion("Rate of " + std::to_string(rate) +
                   " Hz is too high for a QOB file (65535 Hz at most).");
}

void RefuseDataLength() {
  RefuseConversion("Sound data too long for a QOB file (2147483647 bytes at most).");
}
