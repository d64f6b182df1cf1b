#include "voc_blocks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "block_report.h"
#include "checked_io.h"
#include "refusal.h"
#include "sample_coding.h"
#include "sample_copy.h"
#include "voc_layout.h"

namespace {

std::uint8_t ReadBlockType(VocConversion& c) {
  std::uint8_t blockType = 0;
  CheckedReadBlock(c.Source, &blockType, 1);
  return blockType;
}

// The fixed part of a block, read in one piece right behind its type byte.
VocFixedPart ReadFixedPart(VocConversion& c, std::uint8_t blockType) {
  VocFixedPart fields{};
  CheckedReadBlock(c.Source, fields.data(),
                   static_cast<std::uint16_t>(VocFixedPartSize(blockType)));
  return fields;
}

// BlockLength counts the block's fields as well as its samples; a length too short to hold the
// fields would leave a negative count, so such a block is refused.
std::uint32_t SampleCountOf(VocConversion& c, std::uint8_t blockType, std::uint32_t blockLength) {
  const std::size_t fieldSize = VocFixedPartSize(blockType) - kVocLengthFieldSize;
  if (blockLength < fieldSize) {
    CloseOpenLine(c);
    RefuseConversion("Block Type " + std::to_string(blockType) +
                     " is shorter than its own fields.");
  }
  return blockLength - static_cast<std::uint32_t>(fieldSize);
}

// Type 1: its own time constant and Pack set the settings, unless a type 8 block before it has
// set them already. The count shown is BlockLength, the two field bytes included.
void ConvertSoundData(VocConversion& c) {
  WriteOpenText(c, "Converting Block Type 1.");
  const VocSoundDataFields fields = UnpackSoundData(ReadFixedPart(c, kVocSoundData));
  if (c.ExtendedPending) {
    c.ExtendedPending = false;
  } else {
    SetFromSoundData(c.Settings, fields.TimeConstant, fields.Pack);
  }
  TakeSamples(c, SampleCountOf(c, kVocSoundData, fields.BlockLength));
  EndReportLine(c);
  WriteCountLine(c, "Block Type 1: ", fields.BlockLength, " bytes converted.");
}

// Type 2: more samples in the settings already in force.
void ConvertContinuation(VocConversion& c) {
  WriteReportLine(c, "Converting Block 2, Voice Continuation.");
  const std::uint32_t blockLength = BlockLengthOf(ReadFixedPart(c, kVocSoundContinuation));
  TakeSamples(c, blockLength);
  EndReportLine(c);
  WriteCountLine(c, "Block Type 2: ", blockLength, " bytes converted.");
}

// Types 3, 4, 6 and 7: silence, marker and repeat blocks are passed over at their standard size;
// their length field is not examined. Silences are dropped and a repeat loop plays once.
void SkipFixedBlock(VocConversion& c, std::uint8_t blockType, std::string_view line) {
  WriteReportLine(c, line);
  ReadFixedPart(c, blockType);
}

// Type 5: the length says how much text to pass over.
void SkipText(VocConversion& c) {
  WriteReportLine(c, "Skipping embedded ASCII text (Block Type 5)");
  PassOver(c, BlockLengthOf(ReadFixedPart(c, kVocText)));
}

// Type 8: settings for the type 1 block that follows, which holds the samples.
void ReadExtended(VocConversion& c) {
  WriteReportLine(c, "An extended block was found (8), reading data...");
  c.ExtendedPending = true;
  const VocExtendedFields fields = UnpackExtended(ReadFixedPart(c, kVocExtended));
  SetFromExtended(c.Settings, fields.TimeConstant, fields.Pack, fields.Mode);
}

// Type 9: rate, channel count and codec of its own; a type 8 block still pending stays so.
void ConvertNewSoundData(VocConversion& c) {
  WriteOpenText(c, "Converting Block 9.");
  const VocNewSoundFields fields = UnpackNewSoundData(ReadFixedPart(c, kVocNewSoundData));
  SetFromNewSoundData(c.Settings, fields.SampleRate, fields.ChannelCount, fields.Codec);
  if (c.Settings.PlayCommand == kPlayCommand16BitPcm) {
    WriteReportLine(c, "HA! Sixteen Bit DAC found!");
  }
  const std::uint32_t sampleCount = SampleCountOf(c, kVocNewSoundData, fields.BlockLength);
  TakeSamples(c, sampleCount);
  EndReportLine(c);
  WriteCountLine(c, "Block Type 9: ", sampleCount, " bytes converted.");
}

// Handles the block whose type byte has just been read; false once it was the terminator.
bool ConvertBlock(VocConversion& c, std::uint8_t blockType) {
  switch (blockType) {
    case kVocTerminator:
      WriteReportLine(c, "Block Type 0 encountered, conversion complete...");
      return false;
    case kVocSoundData:
      ConvertSoundData(c);
      break;
    case kVocSoundContinuation:
      ConvertContinuation(c);
      break;
    case kVocSilence:
      SkipFixedBlock(c, blockType, "Skipping a Silence Block (Block Type 3)");
      break;
    case kVocMarker:
      SkipFixedBlock(c, blockType, "Skipping a Marker Block (Block Type 4)");
      break;
    case kVocText:
      SkipText(c);
      break;
    case kVocRepeatStart:
      SkipFixedBlock(c, blockType, "Skipping the repeat loop, loop will play ONCE");
      break;
    case kVocRepeatEnd:
      SkipFixedBlock(c, blockType, "End of Repeat Loop found...");
      break;
    case kVocExtended:
      ReadExtended(c);
      break;
    case kVocNewSoundData:
      ConvertNewSoundData(c);
      break;
    default:  // 10 to 255 start no block: the next byte is read as the next type
      break;
  }
  return true;
}

}  // namespace

void ConvertBlocks(VocConversion& conversion) {
  while (ConvertBlock(conversion, ReadBlockType(conversion))) {
  }
}
