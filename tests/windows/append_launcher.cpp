// Runs a program with its standard output opened for appending only, as Windows appends: the
// handle may append data but not write it (FILE_APPEND_DATA without FILE_WRITE_DATA), so every
// write lands at the end of the file wherever its position stands. Standard input and error are
// the launcher's own; the program's exit code is the launcher's.
//
//   append_launcher FILE PROGRAM
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    return 125;
  }
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE output = ::CreateFileA(argv[1], FILE_APPEND_DATA | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      &inherited, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    return 126;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  std::string commandLine = std::string("\"") + argv[2] + "\"";
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return 127;
  }
  ::CloseHandle(output);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  return static_cast<int>(exitCode);
}
