// Raw mode for the console's terminal: save the user's settings, apply a raw copy, and put the
// saved settings back on every way out, signals included.
#pragma once

// What EnterRawMode made of a terminal.
enum class RawModeStart {
  kRaw,         // raw mode is on
  kRefused,     // not a terminal, or the terminal refused the change: its settings are as they were
  kOutOfReach,  // the terminal is another job's and the program cannot wait to be in front
};

// Saves the settings of `fd` and switches it to raw mode, as the terminal's foreground job only:
// started in the background, it first waits (stopped) until it is in front. A program not in
// front that cannot wait so (an orphaned process group, where the stop is discarded, or SIGTTOU
// ignored or held back) leaves the terminal as it is (kOutOfReach). While raw mode is on, every
// signal whose default action ends the process gives the terminal back before the process ends by
// that signal as usual, a stop signal (SIGTSTP, SIGTTIN, SIGTTOU; the suspend key too) gives it
// back while the program is stopped, and after any stop a continue as the foreground job puts raw
// mode back. The terminal is given back only by the program that put raw mode on it, only while its
// own group or the shell is in front, and only while it holds raw mode's settings
// (terminal_settings.h). A signal ignored at start stays ignored. The signal mask is as it was
// whatever the outcome.
RawModeStart EnterRawMode(int fd);

// Puts the saved settings back and the signal dispositions as they were. Safe to call twice.
void LeaveRawMode();
