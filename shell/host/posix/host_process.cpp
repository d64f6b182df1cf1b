#include "host_process.h"

#include <unistd.h>

#include <csignal>

#include "host_file.h"
#include "write_all.h"

void HostMakeWriteFailuresReturn() {
  // A write past the file-size limit or into a pipe nobody reads would end the process by
  // SIGXFSZ or SIGPIPE, with no report and the terminal left raw. Ignored, they make the write
  // fail (EFBIG, EPIPE). They stay ignored through termination, so the report's own write cannot
  // raise them either.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

bool HostWriteStandardOutput(std::string_view bytes) {
  return HostStandardOutput() != kNoHostFile && WriteAll(STDOUT_FILENO, bytes);
}

bool HostWriteStandardError(std::string_view bytes) {
  return HostStandardError() != kNoHostFile && WriteAll(STDERR_FILENO, bytes);
}

void HostExit(int exitCode) {
  ::_exit(exitCode & 0xFF);
}

std::string HostManualReference(std::string_view program) {
  return "man " + std::string(program);
}
