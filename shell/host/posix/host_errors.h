// Translation of the host's errno values into the error numbers the programs report.
#pragma once

#include <cstdint>
#include <string_view>

// `name` is the path the failing call was given; it tells a missing file (2) from a missing
// directory on its path (3).
std::uint16_t ErrorNumberFromErrno(int error, std::string_view name);
