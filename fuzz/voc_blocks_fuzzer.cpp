// kestrin's block walker on any bytes: the conversion reaches a terminator, is refused, or ends
// with runtime error 100 at the end of the source; the source is never changed; a finished target
// is a header whose DataLength counts exactly the sample bytes behind it, never more than the
// source held.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "convert_voc_to_qob.h"
#include "harness.h"
#include "io_result.h"
#include "qob_header.h"
#include "refusal.h"
#include "transfer_buffer.h"
#include "voc_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::ConversionResult run =
      fuzz::RunConversion(ConvertVocToQob, data, size, kTransferSize);
  if (run.Outcome == fuzz::kRoutineReturned) {
    const auto& target = run.Target;
    fuzz::Require(target && target->size() >= kQobHeaderSize, "the target has no whole header");
    const QobHeader header = UnpackQobHeader(
        std::span<const std::uint8_t, kQobHeaderSize>(target->data(), kQobHeaderSize));
    const std::size_t samples = target->size() - kQobHeaderSize;
    fuzz::Require(header.DataLength >= 0 && static_cast<std::size_t>(header.DataLength) == samples,
                  "DataLength " + std::to_string(header.DataLength) + " for " +
                      std::to_string(samples) + " sample bytes");
    fuzz::Require(size >= kVocHeaderSize + 1 && samples <= size - kVocHeaderSize - 1,
                  "more sample bytes than the source's blocks can hold");
  }
  return 0;
}
