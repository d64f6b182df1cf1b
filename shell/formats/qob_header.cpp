/*
 * Converts the QOB header between its struct and its 47 bytes, field by field, so that padding
 * inside QobHeader never reaches the bytes. Both directions share the offsets below. Neither one
 * checks a value: a different signature or version passes through unchanged.
 */
#include "qob_header.h"

#include <algorithm>

#include "little_endian.h"

namespace {

constexpr std::size_t kSignatureAt = 0;
constexpr std::size_t kVersionAt = 3;
constexpr std::size_t kPlayCommandAt = 5;
constexpr std::size_t kStereoAt = 6;
constexpr std::size_t kRateAt = 7;
constexpr std::size_t kChannelsAt = 9;
constexpr std::size_t kSpareAt = 10;
constexpr std::size_t kDataLengthAt = 11;
constexpr std::size_t kReservedAt = 15;
// The last field must end the header exactly: 15 + 32 = 47.
static_assert(kReservedAt + 32 == kQobHeaderSize);

}  // namespace

QobHeaderBytes PackQobHeader(const QobHeader& header) {
  QobHeaderBytes bytes{};
  std::copy(header.Signature.begin(), header.Signature.end(), bytes.begin() + kSignatureAt);
  PutLe16(bytes, kVersionAt, header.Version);
  bytes[kPlayCommandAt] = header.PlayCommand;
  bytes[kStereoAt] = header.Stereo;
  PutLe16(bytes, kRateAt, header.Rate);
  bytes[kChannelsAt] = header.Channels;
  bytes[kSpareAt] = header.Spare;
  // The cast keeps the bit pattern: 1000 (0x3E8) is stored as E8 03 00 00.
  PutLe32(bytes, kDataLengthAt, static_cast<std::uint32_t>(header.DataLength));
  std::copy(header.Reserved.begin(), header.Reserved.end(), bytes.begin() + kReservedAt);
  return bytes;
}

// The span's fixed extent makes the length part of the type, so every offset used here lies within
// it.
QobHeader UnpackQobHeader(std::span<const std::uint8_t, kQobHeaderSize> bytes) {
  QobHeader header;
  std::copy_n(bytes.begin() + kSignatureAt, header.Signature.size(), header.Signature.begin());
  header.Version = GetLe16(bytes, kVersionAt);
  header.PlayCommand = bytes[kPlayCommandAt];
  header.Stereo = bytes[kStereoAt];
  header.Rate = GetLe16(bytes, kRateAt);
  header.Channels = bytes[kChannelsAt];
  header.Spare = bytes[kSpareAt];
  // The cast back restores the sign: four bytes of FF give -1.
  header.DataLength = static_cast<std::int32_t>(GetLe32(bytes, kDataLengthAt));
  std::copy_n(bytes.begin() + kReservedAt, header.Reserved.size(), header.Reserved.begin());
  return header;
}
