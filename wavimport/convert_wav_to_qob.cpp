#include "convert_wav_to_qob.h"

#include <array>
#include <cstdint>

#include "little_endian.h"
#include "qob_header.h"
#include "refusal.h"
#include "sample_coding.h"
#include "services.h"

namespace {

// The fixed start of a WAV file as it is read: RIFF id and size (8 bytes), the form type
// (4 bytes), then the format chunk's id and size, format tag, channel count, sample rate and
// byte rate (20 bytes). Nothing in it is compared with what a WAV file should hold.
constexpr std::size_t kWavHeaderSize = 32;
constexpr std::size_t kChannelCountAt = 22;
constexpr std::size_t kByteRateAt = 28;

using WavHeader = std::array<std::uint8_t, kWavHeaderSize>;

void ReadWavHeader(BlockFile& source, WavHeader& wav) {
  CheckedReadBlock(source, wav.data(), 8);
  CheckedReadBlock(source, wav.data() + 8, 4);
  CheckedReadBlock(source, wav.data() + 12, 20);
}

// Every field but DataLength, from the channel count and the byte rate. The byte rate is the
// combined rate for 8-bit data; one that does not fit Rate is refused.
QobHeader HeaderFor(const WavHeader& wav) {
  const std::uint16_t channels = GetLe16(wav, kChannelCountAt);
  const std::uint32_t byteRate = GetLe32(wav, kByteRateAt);
  if (byteRate > kMaxQobRate) {
    RefuseRate(byteRate);
  }
  QobHeader header;
  header.PlayCommand = kPlayCommand8BitPcm;
  header.Stereo = static_cast<std::uint8_t>(static_cast<std::uint16_t>(channels - 1) & 0xFF);
  header.Rate = static_cast<std::uint16_t>(byteRate);
  header.Channels = static_cast<std::uint8_t>(channels & 0xFF);
  return header;
}

// Everything after the WAV header is sample data; a count that does not fit DataLength is
// refused.
std::int32_t DataLengthOf(BlockFile& source) {
  const std::int64_t position = CheckedFilePosition(source);
  const std::int64_t length = CheckedFileLength(source);
  if (length - position > kMaxQobDataLength) {
    RefuseDataLength();
  }
  return static_cast<std::int32_t>(length - position);
}

// Copies until a read delivers nothing. A write that stores less than was read means the medium
// is full: the target would be shorter than its DataLength, so that is a failure too.
void CopyRest(BlockFile& source, BlockFile& target, std::uint8_t* buffer) {
  std::uint16_t countRead = 0;
  std::uint16_t countWritten = 0;
  do {
    CheckedReadBlock(source, buffer, kTransferSize, countRead);
    CheckedWriteBlock(target, buffer, countRead, countWritten);
    if (countWritten != countRead) {
      RuntimeAbort(kErrorDiskFull);
    }
  } while (countRead != 0);
}

}  // namespace

void ConvertWavToQob(std::string sourceName, std::string targetName) {
  std::uint8_t* const transferBuffer = TakeTransferBuffer();
  BlockFile source;
  BlockFile target;
  CheckedOpenRegularFile(source, sourceName, 1);
  // Only a regular file, with a length, is opened. It is read and judged before the target is
  // created, so that a short or refused source leaves an existing target as it was.
  WavHeader wav{};
  ReadWavHeader(source, wav);
  QobHeader header = HeaderFor(wav);
  header.DataLength = DataLengthOf(source);
  CheckedCreateFile(target, targetName, 1);
  const QobHeaderBytes headerBytes = PackQobHeader(header);
  CheckedWriteBlock(target, headerBytes.data(), kQobHeaderSize);
  CopyRest(source, target, transferBuffer);
  CheckedCloseBlockFile(source);
  CheckedCloseBlockFile(target);
  GiveBackTransferBuffer(transferBuffer);
}
