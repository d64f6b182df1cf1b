// The terminal's size changes (SIGWINCH) while the console waits for a key: noted, and the wait
// woken, so that line input draws its line again for the new width.
#pragma once

// Answers SIGWINCH from now on; the answer it had before is kept for StopWatchingResizes.
void WatchResizes();

// Gives SIGWINCH back the answer it had before WatchResizes. Safe to call twice.
void StopWatchingResizes();

// True once after each size change (however many came meanwhile).
bool TakeResized();
