// A stack of its own for raw mode's signal handlers: a fault that comes of a stack that has run
// out (a recursion without end) finds no room on it to run a handler, so the handler that gives
// the terminal back runs on this one.
#pragma once

// Makes the alternate stack the one that handlers installed with SA_ONSTACK run on. Once set it
// stays for the rest of the run; later calls change nothing. Not async-signal-safe.
void UseAlternateSignalStack();
