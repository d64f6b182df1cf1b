// How the sample coding named by a QOB file's PlayCommand is stated in a VOC new-sound-data
// block: the Codec number and the BitsPerSample that goes with it.
#pragma once

#include <cstdint>
#include <optional>

// The Codec for a PlayCommand: the five commands of the coding table, and the three
// reference-byte commands, which play the same ADPCM codings and so take their codecs. Nothing
// for any other command.
std::optional<std::uint16_t> CodecOf(std::uint8_t playCommand);

// The bits per sample of the coding that `codec` names (one of the codecs CodecOf gives).
// Readers decode PCM data by this byte, so it must match the codec.
std::uint8_t BitsPerSampleOf(std::uint16_t codec);
