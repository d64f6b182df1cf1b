// The console's device on this host. When standard input is a terminal, the console is the
// controlling terminal, opened directly so that redirecting standard output leaves the dialogue
// on the screen. When standard input is a pipe or a file, or there is no controlling terminal,
// the console reads standard input and writes standard output: a script answers the dialogue
// even when it runs in a terminal.
#pragma once

// Binds the console to the controlling terminal in raw mode when standard input is a terminal;
// to standard input and output when it is not, or when the process has no controlling terminal.
void StartConsole();

// Writes out what is waiting and gives the terminal back as the user had it.
void CloseConsole();
