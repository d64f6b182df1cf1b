#include "services.h"

void StartServices() {
  PendingIoError = 0;
  FileOpenMode = 2;
  BreakRequest = 0;
  ExitHook = nullptr;
  ProgramHeap();
  InstallBreakHandling();
  SetServicesShutdown(RestoreBreakHandling);
}
