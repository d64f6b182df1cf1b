// Where kestrin's QOB header goes in its target: the placeholder first, the final header over it
// at the end, and the target left at the end of what was written.
#pragma once

#include <cstdint>
#include <optional>

#include "block_file.h"
#include "qob_header.h"

// The place of the header: the target's position as the conversion begins, so that a standard
// output handed over behind other data keeps them (0 for a target without a position, a pipe,
// whose write-back then fails). A target opened for appending would take every write at its
// end, the final header too: it is refused with error 29 before anything is written.
std::int64_t HeaderPlaceOf(BlockFile& target, const char* file = __builtin_FILE(),
                           unsigned line = __builtin_LINE());

// Moves the target back to the header's place and returns where it stood, the end of what was
// written. Both are checks at the caller's place: a target that cannot seek fails here (29).
std::int64_t ReturnToHeaderPlace(BlockFile& target, std::int64_t place,
                                 const char* file = __builtin_FILE(),
                                 unsigned line = __builtin_LINE());

// Writes the header at the target's position; when `end` is given (after the final header), the
// target then goes back there. All at the caller's place.
void WriteHeaderBytes(BlockFile& target, const QobHeaderBytes& bytes,
                      std::optional<std::int64_t> end, const char* file, unsigned line);
