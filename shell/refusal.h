// A source whose sound does not fit a target file is refused with one line on the console and
// exit code 1; nothing more is written.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int kRefusedExitCode = 1;

[[noreturn]] void RefuseConversion(std::string_view line);

// "Rate of N Hz is too high for a QOB file (65535 Hz at most)."
[[noreturn]] void RefuseRate(std::uint64_t rate);

// "Sound data too long for a QOB file (2147483647 bytes at most)."
[[noreturn]] void RefuseDataLength();
