// The control sequences the console writes (console.h: the clear screen, and the cursor moves
// and the erase of line input), carried out on a Windows console with its own calls instead of
// being written. A console that does not process virtual-terminal sequences (wine's, or one
// before Windows 10) would otherwise keep them as characters in its screen buffer, put the
// cursor where they end, and draw the next name where the screen does not show it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string_view>

// The length of the sequence `bytes` start with when it is one of those (ESC [ numbers, then
// A, G, H or J); 0 otherwise.
std::size_t ConsoleSequenceLength(std::string_view bytes);

// Carries out on the console `output` the sequence `sequence`, found by ConsoleSequenceLength.
void CarryOutConsoleSequence(HANDLE output, std::string_view sequence);
