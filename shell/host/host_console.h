// The console's device on the host: the keyboard and the screen, in raw mode when they are a
// terminal, or the standard input and output when they are not.
#pragma once

#include <string_view>

// What the console is bound to.
enum class HostConsoleKind {
  kTerminal,  // the terminal, in raw mode
  kStreams,   // the standard input and output
  // The terminal is another job's and the program cannot wait to be its foreground job (an
  // orphaned process group): nothing is bound, the terminal is as it was, and the program ends.
  kOutOfReach,
};

// Binds the console. When the standard input is a terminal, the console is the controlling
// terminal, opened on its own so that redirecting the standard output leaves the dialogue on the
// screen; otherwise it is the standard input and output, so a script answers the dialogue. A
// terminal is put in raw mode until HostCloseConsole, and given back as the user had it on every
// way out, signals included; a program started in the background waits until it is the
// foreground job.
HostConsoleKind HostOpenConsole();

// What HostConsoleByte returns besides a byte (0 to 255).
inline constexpr int kHostNoByte = -1;      // the timeout passed with no byte
inline constexpr int kHostEndOfInput = -2;  // the input is closed or hung up
inline constexpr int kHostWoken = -3;       // a signal or a break woke the wait: look again
inline constexpr int kHostWaitFailed = -4;  // the wait itself failed
// The program was stopped and has been continued as the terminal's foreground job, its raw mode
// put back: the screen may hold the shell's lines, the console draws its line again.
inline constexpr int kHostContinued = -5;
// The terminal's size has changed while the console waited (or since it last looked).
inline constexpr int kHostResized = -6;
// The read itself failed, not at the end of the input (an error, a hang-up).
inline constexpr int kHostReadFailed = -7;

// The next input byte, waiting at most `timeoutMs` milliseconds (-1: as long as it takes). A
// break (HostInstallBreakHandling) wakes the wait.
int HostConsoleByte(int timeoutMs);

// True when the byte HostConsoleByte returned last had been typed ahead: it was already waiting
// in the terminal when raw mode began.
bool HostLastByteTypedAhead();

// Writes all of `bytes`, however many calls it takes; a screen that is gone takes the rest.
void HostConsoleWrite(std::string_view bytes);

// Drops the keystrokes typed ahead (a terminal only).
void HostDiscardConsoleInput();

// The screen's width in columns; 0 when the host does not tell.
int HostConsoleColumns();

// The screen's height in rows (a Windows console: its window's); 0 when the host does not tell.
int HostConsoleRows();

// The characters that erase a typed line from its start to the cursor and the word before the
// cursor: the terminal's kill and word-erase characters as the user had them when raw mode began
// (stty kill, stty werase), Ctrl-U and Ctrl-W on a Windows console. -1 for one the user disabled,
// and for both where the console is no terminal in raw mode.
struct HostKillCharacters {
  int LineKill = -1;
  int WordErase = -1;
};
HostKillCharacters HostConsoleKillCharacters();

// How Tab completes a file name at the console's prompts, as the host's own command lines do:
// Unix shells' way (kShell) on POSIX, the Windows console's (kCycling: each Tab the next
// candidate in place of the name's last part) on Windows.
enum class HostTabCompletion { kShell, kCycling };
HostTabCompletion HostConsoleTabCompletion();

// True when the console's input is a terminal's keyboard, also where the console is not a
// terminal (the process has no controlling one): what comes from it are keys.
bool HostConsoleInputIsKeyboard();

// Writes out what waits and gives the terminal back as the user had it. Safe to call twice.
void HostCloseConsole();
