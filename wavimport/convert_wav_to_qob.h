#pragma once

#include <string>

// Writes a QOB file for 8-bit PCM data from the fixed 32-byte start of a WAV file: channel count
// and byte rate go into the header, and every byte from offset 32 on is copied unchanged.
void ConvertWavToQob(std::string sourceName, std::string targetName);
