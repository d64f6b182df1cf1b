// The console and file services every program is built on, and their start.
#pragma once

#include "arithmetic.h"
#include "block_file.h"
#include "break_signal.h"
#include "console.h"
#include "heap.h"
#include "io_result.h"
#include "termination.h"

// First step of start-up: the process-wide variables take their initial values, the heap is set
// up and the break handling is put in place. Writes nothing.
void StartServices();
