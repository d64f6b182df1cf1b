#include "services.h"

#include <csignal>

namespace {

// A write past the file-size limit or into a pipe nobody reads would end the process by
// SIGXFSZ or SIGPIPE, with no report and the terminal left raw. Ignored, they make the write fail
// (EFBIG, EPIPE), and the failure ends the run through CheckIo like any other. They stay ignored
// through termination, so the report's own write cannot raise them either.
void IgnoreWriteSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace

void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    StandInForClosedStandardHandle(fd);
  }
}

void StartServices() {
  ResetServicesState();
  IgnoreWriteSignals();
  InstallBreakHandling();
  SetServicesShutdown(RestoreBreakHandling);
}
