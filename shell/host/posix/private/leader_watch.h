// The end of the process that leads the program's process group, when that process is the
// program's parent: a subshell or a shell without job control that started the program in its
// own group. When it ends, the group's job is over for the shell that waits for it, which takes
// the terminal back at once: the program hears of the end at that very moment where the system
// tells it (Linux signals a parent's end), else only by looking at the front.
#pragma once

// The signal that tells of the end, held back with the held signals (job_control.h).
int LeaderEndSignal();

// From raw mode's start: calls `onEnd` (in signal context) once, when the program's parent ends,
// if that parent leads the program's group. Called with the held signals held back.
void WatchTheLeadingParent(void (*onEnd)());

// From raw mode's end: no more watching, the signal's action as it was.
void StopWatchingTheLeadingParent();

// True, in `onEnd`, when the parent watched has really ended (a signal sent by hand is not its
// end). Async-signal-safe.
bool LeadingParentEnded();
