#include "dialogue.h"

#include <cstdint>

#include "services.h"

namespace {

constexpr std::size_t kNameCapacity = 255;
constexpr std::string_view kMissingSource = "Source File Doesn't Exist!";
constexpr std::string_view kOverwriteQuestion =
    "File exists! overwrite? ('N' for No, any other key kills it): ";
constexpr std::string_view kSameFile = "Source and target are the same file!";

// What the dialogue asks for lives in locals: the two names pass from RunDialogue to
// ConfirmOverwrite and to the conversion, and the answer to the overwrite question lives only
// while it is asked.

// Asks before an existing target is replaced; ends the program when the answer is "N". A target
// that is the source itself is never replaced: converting a file onto itself would destroy it.
void ConfirmOverwrite(const std::string& sourceName, const std::string& targetName) {
  if (IsSameFile(sourceName, targetName)) {
    CheckedWriteLine(kSameFile);
    EndProgram(0);
  }
  CheckedWriteText(kOverwriteQuestion);
  const std::uint8_t key = GetKey();
  const std::uint8_t answer = UpperAscii(key);
  const std::string typed = WholeCharacter(key);
  if (typed.size() > 1) {
    CheckedWriteText(typed);  // a UTF-8 character: read and shown whole, never a broken glyph
  } else {
    CheckedWriteChar(answer);
  }
  CheckedWriteLineEnd();
  if (answer == 'N') {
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
  const std::string sourceName = CheckedReadLine(kNameCapacity);
  if (!FileExists(sourceName)) {
    CheckedWriteLine(kMissingSource);
    EndProgram(0);
  }
  CheckedWriteText(texts.TargetPrompt);
  const std::string targetName = CheckedReadLine(kNameCapacity);
  if (FileExists(targetName)) {
    ConfirmOverwrite(sourceName, targetName);
  }
  texts.Convert(sourceName, targetName);
  EndProgram(0);
}
