// The console and file services every program is built on, in one header: the files and the
// console with their checks, the pending error, the heap, checked arithmetic, the transfer buffer
// and termination. The start of the services is the program frame's (start_up.h).
#pragma once

#include "block_file.h"
#include "checked_arithmetic.h"
#include "checked_io.h"
#include "console.h"
#include "io_result.h"
#include "program_heap.h"
#include "services_state.h"
#include "termination.h"
#include "transfer_buffer.h"
