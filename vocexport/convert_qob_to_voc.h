#pragma once

#include <string>

// Writes a VOC file holding a QOB file's samples, unchanged, in one new-sound-data block (with
// continuation blocks for data too long for one) and a terminator. Channel mode, rate and coding
// come from the QOB header; a coding or data length that a VOC file cannot state is refused
// before the target is created.
void ConvertQobToVoc(std::string sourceName, std::string targetName);
