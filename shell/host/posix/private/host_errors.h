// The host's errno values in the terms of the host interface, and the last failure.
#pragma once

#include <string_view>

#include "host_file.h"

// `name` is the path the failing call was given; it tells a missing file from a missing folder
// on its path.
HostError HostErrorFromErrno(int error, std::string_view name);

// Keeps errno's failure as the one LastHostError() answers.
void NoteFailure(int error, std::string_view name = {});
