/*
 * Readies the services state and host handling at start-up; a break only sets BreakRequest, and
 * the services' shutdown restores break handling.
 */
#include "start_up.h"

#include "host_break.h"
#include "host_process.h"
#include "services_state.h"
#include "termination.h"

namespace {

void RequestBreak() {
  BreakRequest = 1;
}

}  // namespace

void OpenClosedStandardDescriptors() {
  HostStandInForClosedStandardFiles();
}

void StartServices() {
  ResetServicesState();
  HostMakeWriteFailuresReturn();
  HostInstallBreakHandling(RequestBreak);
  SetServicesShutdown(HostRestoreBreakHandling);
}
