// The event a break sets, so that a wait for a key can watch it beside the keyboard.
#pragma once

// A handle of an auto-reset event, or null before the break handling is installed.
void* BreakEvent();
