// The break key. The host calls the action from wherever it stands when the user asks for a
// break (on a terminal, the interrupt key), and wakes a console wait; the action may only store
// to a lock-free flag.
#pragma once

using HostBreakAction = void (*)();

void HostInstallBreakHandling(HostBreakAction onBreak);
void HostRestoreBreakHandling();
