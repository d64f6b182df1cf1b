// The console's device: the host's console (host_console.h) as the screen writer and the key
// input see it, with a break waiting to be acted on answered before any byte.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console.h"

// Binds the console to the controlling terminal in raw mode when standard input is a terminal;
// to standard input and output when it is not, or when the process has no controlling terminal.
// A break that wakes a file operation's wait (host_break.h) is then acted on there and then.
void StartConsole();

// Writes out what is waiting and gives the terminal back as the user had it.
void CloseConsole();

// Without a terminal, when standard output is a regular file, the console holds back what it
// writes from its start, until the dialogue knows that this file is neither the one it is to
// read nor the one it is to write. ReleaseConsoleOutput writes what was held and ends the
// holding (closing the console does it too); DropConsoleOutput ends it and writes nothing of it.
// Both do nothing when nothing is held.
void ReleaseConsoleOutput();
void DropConsoleOutput();

// Without a terminal the console writes to standard output. Once that carries the target's data,
// what is still held and all the console writes from then on go to standard error instead, or,
// where that is no place for them either (it leads to the target or the source), nowhere. A
// console on the terminal is not moved.
void MoveConsoleOutputToStandardError();
void SilenceConsoleOutput();

// The entries of `folder` as the host lists them (host_file.h), for the completion of names;
// none when it cannot be listed.
std::optional<std::vector<FolderEntry>> ListHostFolder(const std::string& folder);
