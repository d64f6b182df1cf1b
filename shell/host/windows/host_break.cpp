// The break key on Windows: Ctrl-C and Ctrl-Break both reach the console control handler, which
// runs on a thread of its own, calls the break action and wakes a console wait through an
// event. The console acts on the break request at its next operation, as on Linux.
#include "host_break.h"

#include <windows.h>

#include "break_event.h"
#include "console_modes.h"

namespace {

HostBreakAction breakAction = nullptr;
HANDLE wakeEvent = nullptr;
bool installed = false;

BOOL WINAPI OnControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (breakAction != nullptr) {
        breakAction();
      }
      if (wakeEvent != nullptr) {
        ::SetEvent(wakeEvent);
      }
      return TRUE;
    default:
      // The console window closes, or the user logs off: the system ends the process once this
      // returns; the console gets its modes back first.
      RestoreConsoleModes();
      return FALSE;
  }
}

}  // namespace

void HostInstallBreakHandling(HostBreakAction onBreak) {
  if (installed) {
    return;
  }
  breakAction = onBreak;
  if (wakeEvent == nullptr) {
    wakeEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  ::SetConsoleCtrlHandler(OnControlEvent, TRUE);
  installed = true;
}

void HostRestoreBreakHandling() {
  if (!installed) {
    return;
  }
  ::SetConsoleCtrlHandler(OnControlEvent, FALSE);
  installed = false;
}

// A file operation of this host is not woken: a transfer of a pipe waits on through a break, which
// the console acts on at its next operation.
void HostSetFileWaitAction(HostFileWaitAction /*onWake*/) {}

void* BreakEvent() {
  return wakeEvent;
}
