// Moving a block's bytes through the transfer buffer, in chunks of at most 65,535 bytes.
#pragma once

#include <cstdint>

#include "voc_conversion.h"

// Adds the count to SampleTotal and copies that many sample bytes from the source to the
// target. A total that would no longer fit DataLength is refused before anything is copied.
void TakeSamples(VocConversion& conversion, std::uint32_t count);

// Copies the bytes, one progress dot per chunk; a count of 0 moves nothing and still shows one.
void CopySamples(VocConversion& conversion, std::uint32_t count);

// Reads the bytes and drops them.
void PassOver(VocConversion& conversion, std::uint32_t count);
