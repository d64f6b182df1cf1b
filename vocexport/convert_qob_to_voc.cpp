#include "convert_qob_to_voc.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "qob_header.h"
#include "refusal.h"
#include "sample_coding.h"
#include "services.h"
#include "voc_layout.h"

namespace {

QobHeader ReadQobHeader(BlockFile& source) {
  std::array<std::uint8_t, kQobHeaderSize> bytes{};
  CheckedReadBlock(source, bytes.data(), kQobHeaderSize);
  return UnpackQobHeader(bytes);
}

// A file whose blocks would claim a coding they do not hold is no conversion at all.
SampleCoding CodingFor(const QobHeader& header) {
  const std::optional<SampleCoding> coding = CodingOfPlayCommand(header.PlayCommand);
  if (!coding) {
    RefuseConversion("Unknown sound coding in QOB file (play command " +
                     std::to_string(header.PlayCommand) + ").");
  }
  return *coding;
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
VocNewSoundFields SoundBlockFor(const QobHeader& header, const SampleCoding& coding,
                                std::uint32_t blockData) {
  VocNewSoundFields block;
  block.BlockLength = blockData + kVocNewSoundFieldsLength;
  block.SampleRate = header.Rate;
  if (header.Stereo == 1) {
    block.SampleRate /= 2;
  }
  block.BitsPerSample = coding.BitsPerSample;
  block.ChannelCount = static_cast<std::uint8_t>(header.Stereo + 1);
  block.Codec = coding.Codec;
  return block;
}

void WriteVocStart(BlockFile& target, const VocNewSoundFields& block) {
  const VocHeaderBytes header = PackVocHeader(VocHeader{});
  CheckedWriteBlock(target, header.data(), kVocHeaderSize);
  const std::uint8_t blockType = kVocNewSoundData;
  CheckedWriteBlock(target, &blockType, 1);
  const VocFixedPart fixedPart = PackNewSoundData(block);
  CheckedWriteBlock(target, fixedPart.data(), VocFixedPartSize(kVocNewSoundData));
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
      space.RoomInBlock = std::min(space.Unwritten, kMaxVocBlockLength);
      const VocBlockStart header = PackBlockStart(kVocSoundContinuation, space.RoomInBlock);
      CheckedWriteBlock(target, header.data(), static_cast<std::uint16_t>(header.size()));
    }
    const auto piece =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(count, space.RoomInBlock));
    CheckedWriteBlock(target, bytes, piece);
    bytes += piece;
    count = static_cast<std::uint16_t>(count - piece);
    space.RoomInBlock -= piece;
    space.Unwritten -= piece;
  }
}

// Copies the samples in chunks of at most 65,535 bytes, one "." per chunk. The loop runs at
// least once: no data makes one chunk of no bytes, which touches neither file and shows its ".".
void CopySamples(BlockFile& source, BlockFile& target, std::uint8_t* buffer, SampleSpace space) {
  ForEachChunk(space.Unwritten, [&](std::uint16_t chunk) {
    CheckedReadBlock(source, buffer, chunk);
    PlaceChunk(target, buffer, chunk, space);
    CheckedWriteChar('.');
  });
}

void WriteTerminator(BlockFile& target) {
  const std::uint8_t terminator = kVocTerminator;
  CheckedWriteBlock(target, &terminator, 1);
}

}  // namespace

void ConvertQobToVoc(std::string sourceName, std::string targetName) {
  std::uint8_t* const transferBuffer = TakeTransferBuffer();
  BlockFile source;
  BlockFile target;
  CheckedOpenExisting(source, sourceName, 1);
  // The header is read and judged before the target is created, so that a short or refused
  // source leaves an existing target as it was.
  const QobHeader header = ReadQobHeader(source);
  const SampleCoding coding = CodingFor(header);
  const std::uint32_t dataLength = DataLengthOf(header);
  // Data beyond what one new-sound-data block holds goes on in continuation blocks.
  const std::uint32_t blockData = std::min(dataLength, kMaxNewSoundSamples);
  const VocNewSoundFields block = SoundBlockFor(header, coding, blockData);
  CheckedCreateFile(target, targetName, 1);
  WriteVocStart(target, block);
  CopySamples(source, target, transferBuffer, SampleSpace{dataLength, blockData});
  WriteTerminator(target);
  CheckedCloseBlockFile(source);
  CheckedCloseBlockFile(target);
  GiveBackTransferBuffer(transferBuffer);
}
