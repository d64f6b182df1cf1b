// The break key. The host calls the action from wherever it stands when the user asks for a
// break (on a terminal, the interrupt key), and wakes a console wait; the action may only store
// to a lock-free flag.
#pragma once

using HostBreakAction = void (*)();

void HostInstallBreakHandling(HostBreakAction onBreak);
void HostRestoreBreakHandling();

// A file operation that waits for another program or for the user (host_file.h: the open of a
// FIFO that waits for its other end, a read of a FIFO, a pipe, a socket or a terminal with no
// data, a write into one that nobody reads) is woken by a break, as a console wait is, and by
// any other signal that interrupts it. It then calls the action, which may end the program
// there and then, and waits on when the action returns. It calls the action before it starts
// to wait, too, so that a break that came just before is not left waiting. A transfer of a
// regular file is never woken.
using HostFileWaitAction = void (*)();
void HostSetFileWaitAction(HostFileWaitAction onWake);
