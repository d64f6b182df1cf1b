#include "sample_copy.h"

#include "block_report.h"
#include "refusal.h"
#include "services.h"

namespace {

std::uint16_t ChunkOf(std::uint32_t count) {
  return count > kTransferSize ? kTransferSize : static_cast<std::uint16_t>(count);
}

}  // namespace

void TakeSamples(VocConversion& conversion, std::uint32_t count) {
  if (conversion.SampleTotal + count > kMaxQobDataLength) {
    CloseOpenLine(conversion);
    RefuseDataLength();
  }
  conversion.SampleTotal += count;
  CopySamples(conversion, count);
}

void CopySamples(VocConversion& conversion, std::uint32_t count) {
  do {
    const std::uint16_t chunk = ChunkOf(count);
    ReadBlock(conversion.Source, conversion.TransferBuffer, chunk);
    CheckIo();
    WriteBlock(conversion.Target, conversion.TransferBuffer, chunk);
    CheckIo();
    count -= chunk;
    WriteOpenText(conversion, ".");
  } while (count != 0);
}

void PassOver(VocConversion& conversion, std::uint32_t count) {
  while (count != 0) {
    const std::uint16_t chunk = ChunkOf(count);
    ReadBlock(conversion.Source, conversion.TransferBuffer, chunk);
    CheckIo();
    count -= chunk;
  }
}
