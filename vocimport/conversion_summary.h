// The summary KESTRIN shows once the QOB file is complete: channel mode, coding and frequency.
#pragma once

#include "qob_header.h"

// Writes the summary for the header as it went to disk. The frequency shown is per channel: half
// the header's Rate for stereo data.
void WriteSummary(QobHeader header);
