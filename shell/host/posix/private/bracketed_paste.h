// The terminal's bracketed paste, on while raw mode is: the terminal then marks what is pasted
// (CSI 200~ before it, CSI 201~ after it), so that the console tells a paste from typing. A
// terminal that does not know the mode ignores the request.
#pragma once

// Sends ESC [ ? 2004 h to the terminal `fd`: pastes marked. Async-signal-safe.
void MarkPastes(int fd);

// Sends ESC [ ? 2004 l to the terminal `fd`: pastes as typing again. Async-signal-safe.
void StopMarkingPastes(int fd);
