// Job control in raw mode: the answer to every signal raw mode takes (OnSignal), stops that give
// the terminal back, continues that take raw mode back in front, and the wait for the front at
// start.
#pragma once

#include <csignal>

#include "raw_terminal.h"

// Installs OnSignal for `signalNumber`, with the held signals held back while it runs.
void InstallHandler(int signalNumber);

// Every answered signal, SIGCONT and the leading parent's end (leader_watch.h): held back while a
// handler runs or while raw mode is switched on or off, so that no handler sees the switch half
// done.
sigset_t HeldSignals();

// Saves the user's settings and applies raw mode, as the terminal's foreground job only, with the
// held signals held back. A program not in front waits, stopped, until it is (fg), when it can
// be stopped (`canStop`: SIGTTOU neither ignored nor held back at start).
RawModeStart TakeTerminalAtStart(bool canStop);

// From raw mode's start (true) to its end (false): while it is wanted, a continue as the
// terminal's foreground job applies it again. Called with the held signals held back.
void WantRawMode(bool wanted);

// True while the console's wait for a key should wake every so often to look at the front: raw
// mode held on a terminal under job control, or a continue in the background that waits for the
// front. A shell that brings a running job to the front (bash's fg after bg) sends it no
// continue, so the console looks for that itself.
bool WatchesTheFront();

// What LookAtTheFront found.
enum class FrontLook {
  kKept,        // nothing to do: in front, or waiting for it after a continue in the background
  kTakenAgain,  // the front was lost and the terminal given back; raw mode is on again in front
  kOutOfReach,  // the front was lost and the terminal given back; the program cannot wait for it
};

// Called by the console's wait while raw mode is wanted. A program that holds raw mode and finds
// its group no longer in front without a stop (the process that led its job ended, and the shell
// took the terminal back) gives the terminal back at once, then acts as at start: waits, stopped,
// until it is in front and takes raw mode again with the settings it then finds (kTakenAgain),
// or, when it cannot wait (an orphaned process group), leaves the terminal alone (kOutOfReach).
// Where the system tells of the end of the parent that led the program's group (leader_watch.h),
// the terminal was given back right then; a program still in front a while later (its job goes
// on) takes raw mode again (kTakenAgain).
FrontLook LookAtTheFront();

// True once after a continue in the foreground put raw mode back, or once the program, continued
// in the background, is found in front and raw mode is back: the screen may have changed.
bool TakeContinuedInFront();
