// What the conversion shows on the console about each block. Every statement is checked, and
// the helpers keep track of whether the current line is still open, so that a refusal in the
// middle of a block stands on a line of its own.
#pragma once

#include <cstdint>
#include <string_view>

#include "voc_conversion.h"

// Text that the block's dots or later lines continue.
void WriteOpenText(VocConversion& conversion, std::string_view text);

void WriteReportLine(VocConversion& conversion, std::string_view text);

// before + count + after, then a line end.
void WriteCountLine(VocConversion& conversion, std::string_view before, std::uint32_t count,
                    std::string_view after);

void EndReportLine(VocConversion& conversion);

// Ends the current line if block text or dots are still on it.
void CloseOpenLine(VocConversion& conversion);
