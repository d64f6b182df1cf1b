// The terminal's settings in raw mode: the user's saved at start, the raw copy made of them, and
// the calls that change them, only as the terminal's foreground job where it matters.
#pragma once

// The outcome of a change tried as the terminal's foreground job.
enum class Change {
  kMade,
  kRefused,  // the program is not in front: the terminal refused, nothing changed
  kFailed,   // the terminal failed the call (in an orphaned process group too)
};

// The terminal whose settings the calls below read and change, from raw mode's start to its end;
// -1 for none. Raw mode is not the program's at first.
void UseTerminal(int fd);

// True while the program is the terminal's foreground job, and always on a terminal that is not
// the program's controlling one, which job control does not reach. Async-signal-safe.
bool IsForegroundJob();

// True when the terminal says that another process group than the program's is in front (the
// shell's, or another job's). Async-signal-safe.
bool AnotherGroupInFront();

// True when the terminal is the program's controlling terminal, whose front job control moves.
bool UnderJobControl();

// Drains the terminal's output as its foreground job, which changes nothing but which the terminal
// refuses in the background as it refuses a change: asked before the settings are read. Async-
// signal-safe.
Change DrainInFront();

// Saves the terminal's settings as the user's and makes raw mode's from them; false when they
// cannot be read.
bool SaveSettings();

// Applies raw mode's settings, as the terminal's foreground job only, and with them the
// terminal's bracketed paste (bracketed_paste.h); the program owns raw mode from then on.
// Async-signal-safe.
Change ApplyRawInFront();

// True from the change to raw mode until the terminal is given back, or until another program
// puts settings of its own on it. Async-signal-safe.
bool OwnsRawMode();

// Gives the terminal back (the user's settings, bracketed paste turned off) when the program owns
// raw mode (OwnsRawMode) and the terminal still holds exactly what raw mode left on it, and only
// while the program's own process group or the session leader's (the shell's) is in front: never
// over another job, which may hold the very same raw settings of its own. Settings someone else
// has put on the terminal since are left alone. Called with the held signals held back.
// Async-signal-safe.
void GiveTerminalBack();

// Drops the keys waiting in the terminal, as its foreground job only: the terminal refuses a
// program put in the background even after it looked. Async-signal-safe.
Change DiscardInputInFront();

// Waits until what was written to the terminal `fd` has been sent, in the foreground or in the
// background alike: a program that ends in the background (bg) ends there, not stopped.
void DrainTerminal(int fd);

// True for the terminal's end-of-file character (stty eof) as the user had set it, while raw
// mode is on; never when the user disabled it.
bool IsEndOfFileCharacter(int byte);

// The terminal's kill and word-erase characters (stty kill, stty werase) as the user had set
// them, while raw mode is on; -1 for one the user disabled, and when raw mode is off.
int LineKillCharacter();
int WordEraseCharacter();
