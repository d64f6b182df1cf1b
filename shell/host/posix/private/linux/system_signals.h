// What Linux does with a standard signal where no name tells it apart from the other systems.
#pragma once

// SIGIO (POSIX's SIGPOLL) ends the process by default.
constexpr bool kIoSignalEndsProcess = true;
