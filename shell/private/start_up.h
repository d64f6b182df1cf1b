// The start of the services, in the order every program takes it (run_converter.cpp).
#pragma once

// The very first step of every program, before anything is opened: each of the standard input,
// output and error that is closed gets a stand-in (host_process.h), so that no file the program
// opens later can take a standard one's place and receive what was meant for it. A closed
// standard input then reads as an empty one; an empty file name for a closed standard input or
// output is refused with error 6.
void OpenClosedStandardDescriptors();

// First step of start-up: the process-wide variables take their initial values and the heap is
// set up (ResetServicesState), a write that meets a full file or a closed pipe fails instead of
// ending the process, and the break handling is put in place. Writes nothing.
void StartServices();
