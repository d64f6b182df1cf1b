// Raw mode for the console's terminal: save the user's settings, apply a raw copy, and put the
// saved settings back on every way out, signals included.
#pragma once

// Saves the settings of `fd` and switches it to raw mode; false when `fd` is not a terminal.
// While raw mode is on, every signal whose default action ends the process restores the terminal
// before the process ends by that signal as usual, and a stop signal (SIGTSTP, SIGTTIN, SIGTTOU)
// restores it until the program continues as the terminal's foreground job. A signal ignored at
// start stays ignored.
bool EnterRawMode(int fd);

// Puts the saved settings back and the signal dispositions as they were. Safe to call twice.
void LeaveRawMode();
