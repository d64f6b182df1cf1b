// The summary KESTRIN shows once the QOB file is complete: channel mode, coding and frequency.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "qob_header.h"

// The coding's name for a DSP output command; none for 0, 0xB6 and commands outside the table.
std::optional<std::string_view> PlayCommandName(std::uint8_t playCommand);

// Writes the summary for the header as it went to disk. The frequency shown is per channel: half
// the header's Rate for stereo data.
void WriteSummary(QobHeader header);
