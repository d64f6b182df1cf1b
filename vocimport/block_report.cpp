#include "block_report.h"

#include "services.h"

void WriteOpenText(VocConversion& conversion, std::string_view text) {
  WriteText(text);
  CheckIo();
  conversion.LineOpen = true;
}

void WriteReportLine(VocConversion& conversion, std::string_view text) {
  WriteText(text);
  CheckIo();
  EndReportLine(conversion);
}

void WriteCountLine(VocConversion& conversion, std::string_view before, std::uint32_t count,
                    std::string_view after) {
  WriteText(before);
  CheckIo();
  // Counts come from 24-bit block lengths, so they always fit.
  WriteInteger(static_cast<std::int32_t>(count));
  CheckIo();
  WriteText(after);
  CheckIo();
  EndReportLine(conversion);
}

void EndReportLine(VocConversion& conversion) {
  WriteLineEnd();
  CheckIo();
  conversion.LineOpen = false;
}

void CloseOpenLine(VocConversion& conversion) {
  if (conversion.LineOpen) {
    EndReportLine(conversion);
  }
}
