// The one entry of the three programs: a program is its names, its texts and its conversion
// routine, and every program starts up and runs the same way.
#pragma once

#include <string_view>

#include "dialogue.h"

struct ConverterProgram {
  std::string_view Name;         // lower-case, as the command is typed
  std::string_view Description;  // what it converts, for --help
  DialogueTexts Dialogue;
};

// Runs the program, in this fixed order: stand-ins for closed standard files before anything
// else is opened, the arguments (--help and --version end the program there), the
// services, the console, the sound-card unit, then the dialogue, which converts and ends the
// program. Does not return.
[[noreturn]] void RunConverter(int argc, char** argv, const ConverterProgram& program);
