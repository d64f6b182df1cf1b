// How a run ends: the exit-procedure chain, the exit code and the runtime-error report.
//
// Every way out of a program passes through Terminate(): the normal ends of the dialogue
// (EndProgram), every runtime error (RuntimeAbort) and a break at the console.
#pragma once

#include <cstdint>

#include "services_state.h"  // ExitHook

// Where a failed check or operation lies: a number for the source file and its line. Both are
// shown in the runtime-error report as four upper-case hexadecimal digits.
struct ErrorLocation {
  std::uint16_t Unit = 0;
  std::uint16_t Line = 0;
};

// `file` and `line` are those of the call that failed; the services take them as default
// arguments, so the compiler fills in the place of each check.
ErrorLocation LocationOf(const char* file, unsigned line);

// ExitHook holds the current exit procedure, head of the chain. A part that needs code run at
// exit keeps the old value and stores its own procedure there; that procedure first stores the
// kept value back.

// Called by termination once the exit procedures have run, to close the console (restoring the
// terminal) and to give back the signal handling taken over at start-up. Set by start-up.
using ShutdownStep = void (*)();
void SetConsoleShutdown(ShutdownStep step);
void SetServicesShutdown(ShutdownStep step);

// The runtime-error report goes to standard output, or, once that is kept from it or when its
// write fails, to standard error. The dialogue keeps it off standard output when that carries
// the target's data or is the source's file, and off standard error when that is the source's
// file: no report is ever written into the data or the source.
void KeepReportOffStandardOutput();
void KeepReportOffStandardError();

// The last step of termination, given the exit code's low 8 bits. It ends the process; a test
// or fuzz driver that runs a routine in-process may put in one that hands control back to it
// instead (it must not return).
using ProcessEnd = void (*)(int exitCode);
void SetProcessEnd(ProcessEnd end);

[[noreturn]] void EndProgram(int exitCode);
[[noreturn]] void RuntimeAbort(std::uint16_t errorNumber, ErrorLocation where);
[[noreturn]] inline void RuntimeAbort(std::uint16_t errorNumber,
                                      const char* file = __builtin_FILE(),
                                      unsigned line = __builtin_LINE()) {
  RuntimeAbort(errorNumber, LocationOf(file, line));
}

// "Runtime error NNN at UUUU:LLLL." followed by CR LF, as written to standard output.
void FormatRuntimeErrorReport(std::uint16_t errorNumber, ErrorLocation where, char (&text)[40]);
