// The waits of the file operations for another program or for the user, which a break ends
// (host_break.h).
#pragma once

#include <sys/stat.h>

// True when a transfer of `fd` can wait for another program or for the user: a FIFO, a pipe, a
// socket or a terminal. A regular file, a disk and any other device never make it wait.
bool CanWait(int fd);
// The same for what fstat said of `fd`.
bool CanWait(int fd, const struct stat& status);

// Returns once `fd` is ready for `events` (poll's POLLIN or POLLOUT), hung up or failed, when the
// transfer that follows finds out which. A break that came before or comes meanwhile, or any
// other signal, calls the file-wait action first.
void WaitUntilReady(int fd, short events);

// Calls the file-wait action: a call that waits is about to start, or a signal interrupted it.
void AnswerWake();
