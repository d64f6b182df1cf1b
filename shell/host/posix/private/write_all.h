// The one write loop of this host.
#pragma once

#include <string_view>

// Writes the whole text, however many calls it takes: a write interrupted by a signal or moving
// only part of the text is followed by one for the rest. Stops when the descriptor takes
// nothing more; false then.
bool WriteAll(int fd, std::string_view bytes);
