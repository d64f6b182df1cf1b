// The break key. On this host the terminal's interrupt key (Ctrl-C) raises SIGINT, which plays
// the part of Ctrl-Break: its handler only sets BreakRequest and wakes a console read that is
// waiting, and the console acts on the flag at its next operation.
#pragma once

#include "services_state.h"  // BreakRequest

void InstallBreakHandling();
void RestoreBreakHandling();

// Becomes readable when a break arrives, so a wait for a key can watch it beside the keyboard.
int BreakWakeDescriptor();
