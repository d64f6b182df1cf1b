#include "termination.h"

#include <cstring>
#include <string_view>

#include "host_process.h"

namespace {

ShutdownStep consoleShutdown = nullptr;
ShutdownStep servicesShutdown = nullptr;
bool reportOffStandardOutput = false;
bool reportOffStandardError = false;

void EndProcess(int exitCode) {
  HostExit(exitCode);
}
ProcessEnd processEnd = EndProcess;

// A 16-bit FNV-1a fold of the file's base name: stable from build to build and distinct for the
// handful of files that hold checks.
std::uint16_t UnitNumber(std::string_view path) {
  const auto slash = path.find_last_of('/');
  if (slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (const char c : path) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

// The report goes to standard output, where a script that reads the programs' output finds it,
// unless standard output carries the target's data or is the source's file, or does not take
// the report: then to standard error, unless that is the source's file.
void WriteReport(std::string_view report) {
  if (!reportOffStandardOutput && HostWriteStandardOutput(report)) {
    return;
  }
  if (!reportOffStandardError) {
    HostWriteStandardError(report);
  }
}

[[noreturn]] void Terminate(int exitCode, const ErrorLocation* where) {
  while (ExitHook != nullptr) {
    const ExitProcedure procedure = ExitHook;
    ExitHook = nullptr;
    PendingIoError = 0;
    procedure();
  }
  if (consoleShutdown != nullptr) {
    consoleShutdown();
  }
  if (servicesShutdown != nullptr) {
    servicesShutdown();
  }
  if (where != nullptr) {
    char report[40];
    FormatRuntimeErrorReport(static_cast<std::uint16_t>(exitCode), *where, report);
    WriteReport(std::string_view(report, std::strlen(report)));
  }
  processEnd(exitCode & 0xFF);
  HostExit(exitCode & 0xFF);  // a replacement that returned after all
}

}  // namespace

ErrorLocation LocationOf(const char* file, unsigned line) {
  return ErrorLocation{UnitNumber(file), static_cast<std::uint16_t>(line)};
}

void SetConsoleShutdown(ShutdownStep step) {
  consoleShutdown = step;
}
void SetServicesShutdown(ShutdownStep step) {
  servicesShutdown = step;
}
void KeepReportOffStandardOutput() {
  reportOffStandardOutput = true;
}
void KeepReportOffStandardError() {
  reportOffStandardError = true;
}

void SetProcessEnd(ProcessEnd end) {
  processEnd = end != nullptr ? end : EndProcess;
}

void EndProgram(int exitCode) {
  Terminate(exitCode, nullptr);
}

void RuntimeAbort(std::uint16_t errorNumber, ErrorLocation where) {
  Terminate(errorNumber, &where);
}

void FormatRuntimeErrorReport(std::uint16_t errorNumber, ErrorLocation where, char (&text)[40]) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const unsigned number = errorNumber & 0xFFu;
  char* out = text;
  for (const char c : std::string_view("Runtime error ")) {
    *out++ = c;
  }
  *out++ = static_cast<char>('0' + number / 100);
  *out++ = static_cast<char>('0' + number / 10 % 10);
  *out++ = static_cast<char>('0' + number % 10);
  for (const char c : std::string_view(" at ")) {
    *out++ = c;
  }
  for (const std::uint16_t part : {where.Unit, where.Line}) {
    for (int shift = 12; shift >= 0; shift -= 4) {
      *out++ = kHex[(part >> shift) & 0xF];
    }
    *out++ = ':';
  }
  out[-1] = '.';
  *out++ = '\r';
  *out++ = '\n';
  *out = '\0';
}
