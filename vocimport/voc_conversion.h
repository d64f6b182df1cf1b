// The state of one VOC-to-QOB conversion; nothing of it outlives the call.
#pragma once

#include <cstdint>
#include <optional>

#include "block_file.h"
#include "playback_settings.h"

struct VocConversion {
  BlockFile Source;                        // the VOC file, read strictly forward
  BlockFile Target;                        // the QOB file
  std::int64_t HeaderPlace = 0;            // where the target's header goes
  std::optional<std::int64_t> DataEnd;     // the end of what was written, once the data are in
  std::uint8_t* TransferBuffer = nullptr;  // every sample byte passes through it
  PlaybackSettings Settings;               // from the last type 1, 8 or 9 block that set them
  std::int64_t SampleTotal = 0;            // sample bytes copied so far; becomes DataLength
  // A type 8 block has set the settings for the type 1 block that follows it.
  bool ExtendedPending = false;
  // The console line holds block text or dots that no line end has closed yet.
  bool LineOpen = false;
};
