// Translation of the numbers GetLastError gives into the failures the file services report.
#pragma once

#include "host_file.h"

// `error` is a number of GetLastError.
HostError HostErrorFromWindows(unsigned long error);

// Notes `error` as the failure LastHostError gives.
void NoteWindowsFailure(unsigned long error);

// Notes a failure that is not the last error of a call (the seek of a pipe).
void NoteFailure(HostError error);
