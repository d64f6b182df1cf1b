// mobrane's reading of a QOB file on any bytes: the conversion finishes, is refused before the
// target is created, or ends with runtime error 100 at the end of the source; the source is
// never changed; a finished VOC file is the VOC header, one new-sound-data block holding exactly
// the DataLength bytes behind the QOB header, and the terminator.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "convert_qob_to_voc.h"
#include "harness.h"
#include "io_result.h"
#include "qob_header.h"
#include "refusal.h"
#include "transfer_buffer.h"
#include "voc_layout.h"

namespace {

void CheckVocFile(const std::vector<std::uint8_t>& voc, const std::uint8_t* qob,
                  std::size_t qobSize) {
  fuzz::Require(qobSize >= kQobHeaderSize, "converted a source shorter than its header");
  const QobHeader header =
      UnpackQobHeader(std::span<const std::uint8_t, kQobHeaderSize>(qob, kQobHeaderSize));
  fuzz::Require(header.DataLength >= 0 &&
                    static_cast<std::size_t>(header.DataLength) <= qobSize - kQobHeaderSize,
                "converted a source shorter than its DataLength");
  const auto dataLength = static_cast<std::uint32_t>(header.DataLength);
  if (dataLength > kMaxNewSoundSamples) {
    return;  // continuation blocks: longer than any input a fuzzer makes
  }
  constexpr std::size_t kDataAt = kVocHeaderSize + 1 + VocFixedPartSize(kVocNewSoundData);
  fuzz::Require(voc.size() == kDataAt + dataLength + 1, "the VOC file's size");
  const VocHeaderBytes vocHeader = PackVocHeader(VocHeader{});
  fuzz::Require(std::equal(vocHeader.begin(), vocHeader.end(), voc.begin()), "the VOC header");
  fuzz::Require(voc[kVocHeaderSize] == kVocNewSoundData, "the block type");
  const std::uint32_t blockLength =
      Read24(std::span<const std::uint8_t, 3>(voc.data() + kVocHeaderSize + 1, 3));
  fuzz::Require(blockLength == dataLength + kVocNewSoundFieldsLength, "the block's length");
  fuzz::Require(
      std::equal(qob + kQobHeaderSize, qob + kQobHeaderSize + dataLength, voc.begin() + kDataAt),
      "the samples");
  fuzz::Require(voc.back() == kVocTerminator, "the terminator");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::ConversionResult run =
      fuzz::RunConversion(ConvertQobToVoc, data, size, kTransferSize);
  const auto& target = run.Target;
  if (run.Outcome == fuzz::kRoutineReturned) {
    fuzz::Require(target.has_value(), "no target after the conversion");
    CheckVocFile(*target, data, size);
  } else {
    // The header is judged before the target is created.
    fuzz::Require(!target || size >= kQobHeaderSize,
                  "a target was created for a source shorter than its header");
    fuzz::Require(!target || run.Outcome != kRefusedExitCode, "a refused source left a target");
  }
  return 0;
}
