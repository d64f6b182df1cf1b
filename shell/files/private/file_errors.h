// The error number a host failure leaves in PendingIoError.
#pragma once

#include <cstdint>

#include "host_file.h"

std::uint16_t ErrorNumberOf(HostError error);
