#include "convert_voc_to_qob.h"

#include <cstdint>

#include "checked_io.h"
#include "conversion_summary.h"
#include "header_place.h"
#include "qob_header.h"
#include "refusal.h"
#include "transfer_buffer.h"
#include "voc_blocks.h"
#include "voc_conversion.h"
#include "voc_layout.h"

namespace {

void SetAsideVocHeader(VocConversion& c) {
  VocHeaderBytes header{};
  CheckedReadBlock(c.Source, header.data(), kVocHeaderSize);
}

QobHeader HeaderFor(const PlaybackSettings& settings, std::int64_t sampleTotal) {
  QobHeader header;
  header.PlayCommand = settings.PlayCommand;
  header.Stereo = settings.Stereo;
  header.Rate = static_cast<std::uint16_t>(settings.Rate);
  header.Channels = 1;  // also for stereo data: readers take the mode from Stereo alone
  header.DataLength = static_cast<std::int32_t>(sampleTotal);
  return header;
}

// The settings gathered from the blocks, with the sample total as DataLength. A rate that does
// not fit the 16-bit Rate is refused; the target then keeps the placeholder and the samples.
QobHeader FinalHeader(const VocConversion& c) {
  if (c.Settings.Rate > kMaxQobRate) {
    RefuseRate(c.Settings.Rate);
  }
  return HeaderFor(c.Settings, c.SampleTotal);
}

// Written twice, as the placeholder and as the final header: each call is a check of its own.
void WriteQobHeader(VocConversion& c, const QobHeader& header, const char* file = __builtin_FILE(),
                    unsigned line = __builtin_LINE()) {
  const QobHeaderBytes bytes = PackQobHeader(header);
  WriteHeaderBytes(c.Target, bytes, c.DataEnd, file, line);
}

}  // namespace

void ConvertVocToQob(std::string sourceName, std::string targetName) {
  VocConversion c;
  CheckedOpenExisting(c.Source, sourceName, 1);
  CheckedCreateFile(c.Target, targetName, 1);
  SetAsideVocHeader(c);  // unchecked: the first block is taken to begin at byte 26
  c.TransferBuffer = TakeTransferBuffer();
  c.HeaderPlace = HeaderPlaceOf(c.Target);
  // The total length is known only at the terminator: a placeholder goes first, settings all 0.
  WriteQobHeader(c, HeaderFor(c.Settings, 0));
  ConvertBlocks(c);
  const QobHeader header = FinalHeader(c);
  GiveBackTransferBuffer(c.TransferBuffer);
  c.DataEnd = ReturnToHeaderPlace(c.Target, c.HeaderPlace);
  WriteQobHeader(c, header);
  CheckedCloseBlockFile(c.Source);
  CheckedCloseBlockFile(c.Target);
  WriteSummary(header);
}
