#include "conversion_summary.h"

#include <string_view>

#include "checked_io.h"
#include "sample_coding.h"

namespace {

constexpr std::string_view kRule = "***************************************************";
static_assert(kRule.size() == 51);

// "Mode: " and the mode's name; for a channel count other than one or two the name is missing
// and the next output continues the line.
void WriteMode(std::uint8_t stereo) {
  CheckedWriteText("Mode: ");
  if (stereo == 0) {
    CheckedWriteLine("Mono");
  } else if (stereo == 1) {
    CheckedWriteLine("Stereo");
  }
}

}  // namespace

void WriteSummary(QobHeader header) {
  CheckedWriteLine("File conversion done...");
  CheckedWriteLine(kRule);
  WriteMode(header.Stereo);
  if (const auto name = PlayCommandName(header.PlayCommand)) {
    CheckedWriteLine(*name);
  }
  if (header.Stereo == 1) {
    header.Rate >>= 1;
  }
  CheckedWriteText("Frequency:  ");
  CheckedWriteInteger(header.Rate);
  CheckedWriteLine(" Hz");
  CheckedWriteLine(kRule);
}
