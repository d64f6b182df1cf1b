// The console dialogue shared by the three converters, and the probe that tells whether a file
// can be opened for reading.
#pragma once

#include <string>
#include <string_view>

using ConversionRoutine = void (*)(std::string sourceName, std::string targetName);

// The four texts and the routine by which the programs differ.
struct DialogueTexts {
  std::string_view BannerLine1;
  std::string_view BannerLine2;
  std::string_view SourcePrompt;
  std::string_view TargetPrompt;
  ConversionRoutine Convert = nullptr;
};

inline constexpr std::string_view kBannerLine2 =
    "                            QOB Sound Tools 1.0             ";

// True when a file of that name can be opened for reading and the name is not empty. Leaves
// FileOpenMode at read-only for the rest of the run; never ends the program.
bool FileExists(std::string name);

// Clears the screen, shows the banner, asks for the two names and, for an existing target,
// whether to overwrite it; then converts and ends the program. Does not return.
[[noreturn]] void RunDialogue(const DialogueTexts& texts);
