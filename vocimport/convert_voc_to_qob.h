#pragma once

#include <string>

// Writes a QOB file from a Creative Voice File, block by block in one forward pass: the samples
// of every sound block are copied unchanged behind the header, the playback settings come from
// the blocks that carry them, every block is reported on the console and, at the terminator, the
// header is completed and a summary shown. Returns only after the terminator block; any failure
// ends the program inside.
void ConvertVocToQob(std::string sourceName, std::string targetName);
