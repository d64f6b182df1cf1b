#include "dialogue.h"

#include <cstdint>

#include "host_process.h"
#include "refusal.h"
#include "services.h"
#include "terminal_device.h"

namespace {

constexpr std::size_t kNameCapacity = 255;
constexpr std::string_view kMissingSource = "Source File Doesn't Exist!";
constexpr std::string_view kOverwriteQuestion =
    "File exists! overwrite? ('N' for No, any other key kills it): ";
constexpr std::string_view kSameFile = "Source and target are the same file!";
constexpr std::string_view kNameTooLong = "File name too long (126 characters at most).";
constexpr std::string_view kControlInName = "File name holds a control character.";
constexpr std::string_view kTerminalTarget = "Sound data is not written to a terminal.";

// What the dialogue asks for lives in locals: the two names pass from RunDialogue to
// ConfirmOverwrite and to the conversion, and the answer to the overwrite question lives only
// while it is asked.

// A name line of standard input that holds more than a name can is refused whole: cut short, it
// would name another file. So is one that holds a control code (a TAB, an ESC): without it, it
// would name another file too. At a terminal the user sees where the input stops taking
// characters, and the keys that edit the line are keys; Up there brings `recalled`.
std::string ReadName(std::string_view recalled = {}) {
  std::string name = CheckedReadLine(kNameCapacity, recalled);
  if (!ConsoleIsTerminal() && LineInputHeldControl()) {
    RefuseConversion(kControlInName);
  }
  if (!ConsoleIsTerminal() && LineInputOverflowed()) {
    RefuseConversion(kNameTooLong);
  }
  return name;
}

// The same-file end once the target has been opened: the console says so, and neither file has
// been touched.
void EndAsSameFile() {
  CheckedWriteLine(kSameFile);
  EndProgram(0);
}

// Nothing the program writes may reach the file it reads. Standard output or error that leads
// to the source takes no runtime-error report. Without a terminal the dialogue itself goes to
// standard output, held back while that is a regular file until the names are known: on the
// source, none of it is written, and the program ends with the same-file line on standard
// error (unless that leads to the source too).
void KeepOffTheSource(const std::string& sourceName) {
  const bool errorIsSource = LeadsToStandardError(sourceName);
  if (errorIsSource) {
    KeepReportOffStandardError();
  }
  if (IsSameFile(sourceName, "")) {
    KeepReportOffStandardOutput();
    if (!ConsoleIsTerminal()) {
      DropConsoleOutput();
      if (!errorIsSource) {
        HostWriteStandardError(std::string(kSameFile) + "\r\n");
      }
      EndProgram(0);
    }
  }
}

// A target that is the source itself is never written: converting a file onto itself would
// destroy it. This holds for the standard output behind an empty target name too.
void RefuseSameFile(const std::string& sourceName, const std::string& targetName) {
  if (IsSameFile(sourceName, targetName)) {
    CheckedWriteLine(kSameFile);
    EndProgram(0);
  }
}

// Sound data poured onto a terminal is no sound to anyone, and its bytes can change the
// terminal's character sets, modes and title: a target that is one, the standard output behind
// the empty name included, is refused before anything is made or written.
void EndAsTerminalTarget() {
  RefuseConversion(kTerminalTarget);
}
void RefuseTerminalTarget(const std::string& targetName) {
  if (TargetIsTerminal(targetName)) {
    EndAsTerminalTarget();
  }
}

// Nothing but the target's data may reach the target: once it is known, a standard output or
// error that leads to it takes no runtime-error report, and without a terminal the console's
// output, which goes to standard output, goes to standard error from then on, or nowhere when
// that is the target or the source too (`errorIsSource`). The dialogue held back so far goes
// with it. The target then holds what a clean conversion writes, whatever its name.
void KeepOffTheTarget(const std::string& targetName, bool errorIsSource) {
  const bool errorIsTarget = TargetIsStandardError(targetName);
  if (errorIsTarget) {
    KeepReportOffStandardError();
  }
  if (TargetIsStandardOutput(targetName)) {
    KeepReportOffStandardOutput();
    if (errorIsTarget || errorIsSource) {
      SilenceConsoleOutput();
    } else {
      MoveConsoleOutputToStandardError();
    }
  }
  ReleaseConsoleOutput();
}

// Asks before an existing target is replaced; ends the program when the answer is "N". Any other
// answer lets the conversion replace it.
void ConfirmOverwrite(const std::string& targetName) {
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
  AllowReplacing(targetName);
}

}  // namespace

bool FileExists(std::string name) {
  BlockFile probe;
  FileOpenMode = kOpenReadOnly;
  if (IsFifo(name)) {
    return MayOpenForReading(name);  // not opened: that would wait for, or disturb, its writer
  }
  OpenExisting(probe, name, 1);
  // A file that opened exists, whatever its close answers.
  const bool opened = TakeIoResult() == 0;
  RememberProbedFile(probe);  // the file the question is about is the one this open found
  CloseBlockFile(probe);
  TakeIoResult();
  return opened && !name.empty();
}

void RunDialogue(const DialogueTexts& texts) {
  ClearScreen();
  CheckedWriteLine(texts.BannerLine1);
  CheckedWriteLine(texts.BannerLine2);
  CheckedWriteText(texts.SourcePrompt);
  const std::string sourceName = ReadName();
  if (!FileExists(sourceName)) {
    ReleaseConsoleOutput();
    CheckedWriteLine(kMissingSource);
    EndProgram(0);
  }
  KeepOffTheSource(sourceName);
  CheckedWriteText(texts.TargetPrompt);
  const std::string targetName = ReadName(sourceName);  // the target is often the source renamed
  RefuseSameFile(sourceName, targetName);
  RefuseTerminalTarget(targetName);
  KeepOffTheTarget(targetName, LeadsToStandardError(sourceName));
  SetSameFileEnd(EndAsSameFile);
  SetTerminalTargetEnd(EndAsTerminalTarget);  // a name made to lead to one since it was looked at
  RememberAsProbed(targetName);  // before the probe: what takes the name after it is new
  if (FileExists(targetName)) {
    ConfirmOverwrite(targetName);
  }
  texts.Convert(sourceName, targetName);
  EndProgram(0);
}
