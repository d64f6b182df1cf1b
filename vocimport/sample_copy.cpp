/*
 * Moves a block's bytes out of the source in chunks that share one buffer, and either passes them
 * on to the target or drops them.
 */
#include "sample_copy.h"

#include "block_report.h"
#include "qob_header.h"
#include "refusal.h"
#include "services.h"

void TakeSamples(VocConversion& conversion, std::uint32_t count) {
  // SampleTotal is 64 bits wide, so the sum cannot wrap before it is compared.
  if (conversion.SampleTotal + count > kMaxQobDataLength) {
    CloseOpenLine(conversion);
    RefuseDataLength();
  }
  conversion.SampleTotal += count;
  CopySamples(conversion, count);
}

void CopySamples(VocConversion& conversion, std::uint32_t count) {
  ForEachChunk(count, [&conversion](std::uint16_t chunk) {
    CheckedReadBlock(conversion.Source, conversion.TransferBuffer, chunk);
    CheckedWriteBlock(conversion.Target, conversion.TransferBuffer, chunk);
    WriteOpenText(conversion, ".");
  });
}

void PassOver(VocConversion& conversion, std::uint32_t count) {
  // A count of 0 reads nothing here.
  while (count != 0) {
    const std::uint16_t chunk = NextChunk(count);
    CheckedReadBlock(conversion.Source, conversion.TransferBuffer, chunk);
    count -= chunk;
  }
}
