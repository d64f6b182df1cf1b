#include "dialogue.h"

#include <cstdint>

#include "services.h"

namespace {

constexpr std::size_t kNameCapacity = 255;
constexpr std::string_view kMissingSource = "Source File Doesn't Exist!";
constexpr std::string_view kOverwriteQuestion =
    "File exists! overwrite? ('N' for No, any other key kills it): ";
constexpr std::string_view kSameFile = "Source and target are the same file!";

std::string SourceName;
std::string TargetName;
std::uint8_t OverwriteAnswer = 0;

// Asks before an existing target is replaced; ends the program when the answer is "N". A target
// that is the source itself is never replaced: converting a file onto itself would destroy it.
void ConfirmOverwrite() {
  if (IsSameFile(SourceName, TargetName)) {
    CheckedWriteLine(kSameFile);
    EndProgram(0);
  }
  CheckedWriteText(kOverwriteQuestion);
  const std::uint8_t key = GetKey();
  OverwriteAnswer = UpperAscii(key);
  const std::string typed = WholeCharacter(key);
  if (typed.size() > 1) {
    CheckedWriteText(typed);  // a UTF-8 character: read and shown whole, never a broken glyph
  } else {
    CheckedWriteChar(OverwriteAnswer);
  }
  CheckedWriteLineEnd();
  if (OverwriteAnswer == 'N') {
    EndProgram(0);
  }
}

}  // namespace

bool FileExists(std::string name) {
  BlockFile probe;
  FileOpenMode = kOpenReadOnly;
  OpenExisting(probe, name, 1);
  CloseBlockFile(probe);
  return TakeIoResult() == 0 && !name.empty();
}

void RunDialogue(const DialogueTexts& texts) {
  ClearScreen();
  CheckedWriteLine(texts.BannerLine1);
  CheckedWriteLine(texts.BannerLine2);
  CheckedWriteText(texts.SourcePrompt);
  SourceName = CheckedReadLine(kNameCapacity);
  if (!FileExists(SourceName)) {
    CheckedWriteLine(kMissingSource);
    EndProgram(0);
  }
  CheckedWriteText(texts.TargetPrompt);
  TargetName = CheckedReadLine(kNameCapacity);
  if (FileExists(TargetName)) {
    ConfirmOverwrite();
  }
  texts.Convert(SourceName, TargetName);
  EndProgram(0);
}
