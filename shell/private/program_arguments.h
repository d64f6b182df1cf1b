// The two arguments every program answers by Unix habit, --help and --version. Any other
// argument is ignored: the programs are used through their dialogue alone.
#pragma once

#include <string_view>

// The product name and version that --version shows after the program name.
inline constexpr std::string_view kProductVersion = "QOB Sound Tools 1.0";

// The first step of RunConverter, before start-up. When an argument is "--help" or "--version"
// (the first such one counts), writes the usage or the version line to standard output with "\n"
// line ends and ends the program through EndProgram(0). Otherwise returns and changes nothing.
// `name` is the program's lower-case name, `description` says in a few words what it converts,
// e.g. "a WAV file into a QOB file".
void HandleProgramArguments(int argc, char** argv, std::string_view name,
                            std::string_view description);
