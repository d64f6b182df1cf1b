#include "convert_qob_to_voc.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "export_coding.h"
#include "qob_header.h"
#include "refusal.h"
#include "services.h"
#include "sound_block.h"
#include "voc_layout.h"

namespace {

constexpr std::uint16_t kTransferSize = 65535;

QobHeader ReadQobHeader(BlockFile& source) {
  std::array<std::uint8_t, kQobHeaderSize> bytes{};
  ReadBlock(source, bytes.data(), kQobHeaderSize);
  CheckIo();
  return UnpackQobHeader(bytes);
}

// A file whose blocks would claim a coding they do not hold is no conversion at all.
std::uint16_t CodecFor(const QobHeader& header) {
  const std::optional<std::uint16_t> codec = CodecOf(header.PlayCommand);
  if (!codec) {
    RefuseConversion("Unknown sound coding in QOB file (play command " +
                     std::to_string(header.PlayCommand) + ").");
  }
  return *codec;
}

// DataLength is a signed count; with its top bit set it counts nothing.
std::uint32_t DataLengthOf(const QobHeader& header) {
  if (header.DataLength < 0) {
    RefuseConversion("QOB file has an invalid data length.");
  }
  return static_cast<std::uint32_t>(header.DataLength);
}

// The channel mode comes from Stereo alone, never from Channels. Rate is the rate of all
// channels together, so for stereo it is halved to the rate of one; other Stereo values keep it.
SoundBlock SoundBlockFor(const QobHeader& header, std::uint16_t codec, std::uint32_t dataLength) {
  SoundBlock block;
  block.DataLength = std::min(dataLength, kMaxSoundBlockData);
  block.SampleRate = header.Rate;
  if (header.Stereo == 1) {
    block.SampleRate /= 2;
  }
  block.BitsPerSample = BitsPerSampleOf(codec);
  block.ChannelCount = static_cast<std::uint8_t>(header.Stereo + 1);
  block.Codec = codec;
  return block;
}

void WriteVocStart(BlockFile& target, const SoundBlock& block) {
  const VocHeaderBytes header = PackVocHeader(VocHeader{});
  WriteBlock(target, header.data(), kVocHeaderSize);
  CheckIo();
  const std::uint8_t blockType = kVocNewSoundData;
  WriteBlock(target, &blockType, 1);
  CheckIo();
  const SoundBlockFixedPart fixedPart = PackSoundBlockFixedPart(block);
  WriteBlock(target, fixedPart.data(), kSoundBlockFixedPartSize);
  CheckIo();
}

// Sample bytes not yet written, and how many more of them the block being written holds.
struct SampleSpace {
  std::uint32_t Unwritten = 0;
  std::uint32_t RoomInBlock = 0;
};

// Writes one chunk of samples. When the block being written is full, a continuation block is
// opened for as many of the bytes still to come as it can hold; it is opened only for bytes that
// follow, so none is ever empty (some readers take an empty one for "the rest of the file").
void PlaceChunk(BlockFile& target, const std::uint8_t* bytes, std::uint16_t count,
                SampleSpace& space) {
  while (count > 0) {
    if (space.RoomInBlock == 0) {
      space.RoomInBlock = std::min(space.Unwritten, kMaxContinuationData);
      const ContinuationHeader header = PackContinuationHeader(space.RoomInBlock);
      WriteBlock(target, header.data(), static_cast<std::uint16_t>(header.size()));
      CheckIo();
    }
    const auto piece =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(count, space.RoomInBlock));
    WriteBlock(target, bytes, piece);
    CheckIo();
    bytes += piece;
    count = static_cast<std::uint16_t>(count - piece);
    space.RoomInBlock -= piece;
    space.Unwritten -= piece;
  }
}

// Copies the samples in chunks of at most 65,535 bytes, one "." per chunk. The loop runs at
// least once: no data makes one chunk of no bytes, which touches neither file and shows its ".".
void CopySamples(BlockFile& source, BlockFile& target, std::uint8_t* buffer, SampleSpace space) {
  do {
    const auto chunk =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(space.Unwritten, kTransferSize));
    ReadBlock(source, buffer, chunk);
    CheckIo();
    PlaceChunk(target, buffer, chunk, space);
    WriteChar('.');
    CheckIo();
  } while (space.Unwritten != 0);
}

void WriteTerminator(BlockFile& target) {
  const std::uint8_t terminator = kVocTerminator;
  WriteBlock(target, &terminator, 1);
  CheckIo();
}

}  // namespace

void ConvertQobToVoc(std::string sourceName, std::string targetName) {
  auto* const transferBuffer = static_cast<std::uint8_t*>(AllocateBlock(kTransferSize));
  BlockFile source;
  BlockFile target;
  OpenExisting(source, sourceName, 1);
  CheckIo();
  // The header is read and judged before the target is created, so that a short or refused
  // source leaves an existing target as it was.
  const QobHeader header = ReadQobHeader(source);
  const std::uint16_t codec = CodecFor(header);
  const std::uint32_t dataLength = DataLengthOf(header);
  const SoundBlock block = SoundBlockFor(header, codec, dataLength);
  CreateFile(target, targetName, 1);
  CheckIo();
  WriteVocStart(target, block);
  CopySamples(source, target, transferBuffer, SampleSpace{dataLength, block.DataLength});
  WriteTerminator(target);
  CloseBlockFile(source);
  CheckIo();
  CloseBlockFile(target);
  CheckIo();
  ReleaseBlock(transferBuffer, kTransferSize);
}
