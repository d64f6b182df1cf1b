// The break key on this host: the terminal's interrupt key (Ctrl-C) raises SIGINT, which plays
// the part of Ctrl-Break. Its handler only calls the break action and wakes a console read that
// is waiting.
#pragma once

// Becomes readable when a break arrives, so a wait for a key can watch it beside the keyboard;
// -1 when there is none.
int BreakWakeDescriptor();
// Empties the wake-up pipe after a wait saw it.
void DrainBreakWakeups();
// Makes the wake-up pipe readable without a break: a wait for a key looks again. Async-signal-
// safe.
void WakeConsoleWait();
