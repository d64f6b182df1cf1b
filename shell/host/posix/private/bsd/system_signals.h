// What macOS and the BSDs do with a standard signal where no name tells them apart from the
// other systems.
#pragma once

// SIGIO is ignored by default, as SIGURG and SIGWINCH are; on Linux it ends the process.
constexpr bool kIoSignalEndsProcess = false;
