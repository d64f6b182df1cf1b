// tulsema's reading of a WAV file on any bytes: the conversion finishes, is refused, or ends with
// runtime error 100 for a source shorter than 32 bytes, and in both of those cases no target is
// created; the source is never changed; a finished QOB file holds every byte from offset 32 on,
// unchanged, with the byte rate as Rate and their count as DataLength.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "convert_wav_to_qob.h"
#include "harness.h"
#include "io_result.h"
#include "little_endian.h"
#include "qob_header.h"
#include "refusal.h"
#include "sample_coding.h"
#include "transfer_buffer.h"

namespace {

constexpr std::size_t kWavStart = 32;
constexpr std::size_t kByteRateAt = 28;

void CheckQobFile(const std::vector<std::uint8_t>& qob, const std::uint8_t* wav,
                  std::size_t wavSize) {
  fuzz::Require(wavSize >= kWavStart, "converted a source shorter than 32 bytes");
  const std::size_t dataLength = wavSize - kWavStart;
  fuzz::Require(qob.size() == kQobHeaderSize + dataLength, "the QOB file's size");
  const QobHeader header =
      UnpackQobHeader(std::span<const std::uint8_t, kQobHeaderSize>(qob.data(), kQobHeaderSize));
  fuzz::Require(header.DataLength >= 0 && static_cast<std::size_t>(header.DataLength) == dataLength,
                "DataLength");
  fuzz::Require(header.Rate == GetLe32(std::span(wav, kWavStart), kByteRateAt), "Rate");
  fuzz::Require(header.PlayCommand == kPlayCommand8BitPcm, "PlayCommand");
  fuzz::Require(std::equal(wav + kWavStart, wav + wavSize, qob.begin() + kQobHeaderSize),
                "the samples");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::ConversionResult run =
      fuzz::RunConversion(ConvertWavToQob, data, size, kTransferSize);
  if (run.Outcome == fuzz::kRoutineReturned) {
    fuzz::Require(run.Target.has_value(), "no target after the conversion");
    CheckQobFile(*run.Target, data, size);
  } else {
    fuzz::Require(run.Outcome != kErrorReadPastEnd || size < kWavStart,
                  "runtime error 100 for a source of 32 bytes or more");
    fuzz::Require(!run.Target, "a target was created for a source that was not converted");
  }
  return 0;
}
