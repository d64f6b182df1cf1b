// The process on the host: its start, its standard output, its end, and where its manual is.
#pragma once

#include <string>
#include <string_view>

// The very first step of every program, before anything is opened: each of the standard input,
// output and error that is closed gets a stand-in, so that no file opened later takes its place
// and receives what was meant for it. A closed standard input then reads as an empty one.
void HostStandInForClosedStandardFiles();

// A write past the file-size limit or into a pipe nobody reads fails like any other write
// instead of ending the process; for the rest of the run.
void HostMakeWriteFailuresReturn();

// Writes all of `bytes` to the standard output, straight to the host: nothing is buffered that
// the process end could lose. A standard output that is gone takes the rest. False when not all
// of it was written, or when the process started without a standard output (its stand-in
// takes what is written, but nobody sees it).
bool HostWriteStandardOutput(std::string_view bytes);

// The same for the standard error.
bool HostWriteStandardError(std::string_view bytes);

// Ends the process at once with the exit code's low 8 bits.
[[noreturn]] void HostExit(int exitCode);

// Where the manual of `program` is for its user, as --help names it: its manual page on POSIX
// ("man kestrin"), the README beside the programs on Windows, whose ZIP file holds no manual
// pages.
std::string HostManualReference(std::string_view program);
