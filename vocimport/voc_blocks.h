// The block loop of the VOC-to-QOB conversion.
#pragma once

#include "voc_conversion.h"

// Reads the blocks from the source's position on, in file order, until a terminator block has
// been handled: each block is reported on the console, the samples of the sound blocks are
// copied to the target and the playback settings are taken from the blocks that carry them.
void ConvertBlocks(VocConversion& conversion);
