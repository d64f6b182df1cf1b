// Keys typed ahead of raw mode: the bytes already waiting in the terminal's input when raw mode
// began. They were typed while the terminal took whole lines, so it has turned each Enter among
// them into LF; and they are read all at once, so their timing cannot tell an Escape key from
// the start of a sequence.
#pragma once

// Notes how many bytes wait in the input of the terminal `fd`: called right when raw mode has
// been set.
void CountTypeAhead(int fd);

// A byte read from the terminal in raw mode, in the order read: an LF among the bytes typed
// ahead is Enter (CR), as the terminal had turned the user's Enter into it; any other byte, or
// one typed later, comes back as it is.
int TranslateTypeAhead(int byte);

// True when the byte TranslateTypeAhead took last was one of those typed ahead.
bool LastByteWasTypedAhead();
