#include "block_report.h"

#include "checked_io.h"

void WriteOpenText(VocConversion& conversion, std::string_view text) {
  CheckedWriteText(text);
  conversion.LineOpen = true;
}

void WriteReportLine(VocConversion& conversion, std::string_view text) {
  CheckedWriteText(text);
  EndReportLine(conversion);
}

void WriteCountLine(VocConversion& conversion, std::string_view before, std::uint32_t count,
                    std::string_view after) {
  CheckedWriteText(before);
  // Counts come from 24-bit block lengths, so they always fit.
  CheckedWriteInteger(static_cast<std::int32_t>(count));
  CheckedWriteText(after);
  EndReportLine(conversion);
}

void EndReportLine(VocConversion& conversion) {
  CheckedWriteLineEnd();
  conversion.LineOpen = false;
}

void CloseOpenLine(VocConversion& conversion) {
  if (conversion.LineOpen) {
    EndReportLine(conversion);
  }
}
