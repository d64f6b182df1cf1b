#include "program_arguments.h"

#include <string>

#include "host_process.h"
#include "termination.h"

namespace {

std::string Usage(std::string_view name, std::string_view description) {
  const std::string program(name);
  return "Usage: " + program + " [--help | --version]\n" + program + " converts " +
         std::string(description) +
         ".\n"
         "It asks for the name of the file to convert and the name of the file to write,\n"
         "on the terminal, or from standard input when that is not a terminal, then\n"
         "converts; an empty target name writes to standard output.\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n"
         "Any other argument is ignored. The manual: " +
         HostManualReference(name) + "\n";
}

}  // namespace

void HandleProgramArguments(int argc, char** argv, std::string_view name,
                            std::string_view description) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") {
      // Straight to the host: termination ends the process without flushing any stream.
      HostWriteStandardOutput(Usage(name, description));
      EndProgram(0);
    }
    if (argument == "--version") {
      HostWriteStandardOutput(std::string(name) + " (" + std::string(kProductVersion) + ")\n");
      EndProgram(0);
    }
  }
}
