// The process on Windows. A standard handle the process started without stays absent: no
// handle opened later takes its place, as a descriptor could on POSIX, so none needs a stand-in.
#include "host_process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

void HostStandInForClosedStandardFiles() {
  // Everything goes through the handles, but whatever the C runtime writes stays byte for byte
  // as well: in text mode it would write every LF as CR LF, and a CR LF as CR CR LF.
  for (FILE* stream : {stdin, stdout, stderr}) {
    const int descriptor = _fileno(stream);
    if (descriptor >= 0) {
      _setmode(descriptor, _O_BINARY);
    }
  }
}

// A write into a pipe nobody reads already fails with an error on Windows; no signal ends the
// process.
void HostMakeWriteFailuresReturn() {}

namespace {

bool WriteStandard(DWORD which, std::string_view bytes) {
  const HANDLE output = ::GetStdHandle(which);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) {
    return false;
  }
  while (!bytes.empty()) {
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(output, bytes.data(), asked, &written, nullptr) || written == 0) {
      return false;  // nothing more can be done for output nobody can receive
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool HostWriteStandardOutput(std::string_view bytes) {
  return WriteStandard(STD_OUTPUT_HANDLE, bytes);
}

bool HostWriteStandardError(std::string_view bytes) {
  return WriteStandard(STD_ERROR_HANDLE, bytes);
}

void HostExit(int exitCode) {
  ::ExitProcess(static_cast<UINT>(exitCode & 0xFF));
}

std::string HostManualReference(std::string_view program) {
  return "README.md beside " + std::string(program) + ".exe";
}
