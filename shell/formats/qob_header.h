// The 47-byte header at the start of every QOB file.
//
//   offset  width  field        meaning
//        0      3  Signature    "QOB", no length byte, no terminator
//        3      2  Version      1
//        5      1  PlayCommand  DSP output command for the data's encoding
//        6      1  Stereo       channels minus one: 0 mono, 1 stereo
//        7      2  Rate         combined rate in Hz: per-channel rate times channels
//        9      1  Channels     channel count as the writer had it; never read
//       10      1  Spare        0; never read
//       11      4  DataLength   bytes of sample data after the header, signed, never negative
//       15     32  Reserved     zero; never read
// The sample data start at offset 47 and run for DataLength bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t kQobHeaderSize = 47;
inline constexpr std::uint16_t kQobVersion = 1;

// The most the 16-bit Rate and the signed 32-bit DataLength can hold.
inline constexpr std::uint32_t kMaxQobRate = 65535;
inline constexpr std::int64_t kMaxQobDataLength = 2147483647;

struct QobHeader {
  std::array<std::uint8_t, 3> Signature = {'Q', 'O', 'B'};
  std::uint16_t Version = kQobVersion;
  std::uint8_t PlayCommand = 0;
  std::uint8_t Stereo = 0;
  std::uint16_t Rate = 0;
  std::uint8_t Channels = 0;
  std::uint8_t Spare = 0;
  std::int32_t DataLength = 0;
  std::array<std::uint8_t, 32> Reserved = {};
};

using QobHeaderBytes = std::array<std::uint8_t, kQobHeaderSize>;

QobHeaderBytes PackQobHeader(const QobHeader& header);
QobHeader UnpackQobHeader(std::span<const std::uint8_t, kQobHeaderSize> bytes);
