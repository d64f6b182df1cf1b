#include "line_keys.h"

#include <optional>

#include "console.h"
#include "console_cursor.h"
#include "key_decoder.h"
#include "line_completion.h"
#include "pasted_name.h"

namespace {

constexpr std::uint8_t kCtrlA = 0x01;
constexpr std::uint8_t kCtrlE = 0x05;
constexpr std::uint8_t kCtrlK = 0x0B;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kScanAltB = kScanAltZ + 4;  // Z X C V B
constexpr std::uint8_t kScanAltF = kScanAltA + 3;  // A S D F

class LineKeys {
 public:
  LineKeys(LineEditor& editor, std::string_view prompt, std::string_view recalled)
      : editor_(editor),
        line_(editor.Line()),
        prompt_(prompt),
        recalled_(recalled),
        kill_(ConsoleKillCharacters()),
        width_(ConsoleWidth()),
        completion_(editor, prompt, ConsoleNameCompletion(), ConsoleListFolder) {}

  std::string Run() {
    for (;;) {
      const ConsoleEvent event = NextConsoleEvent();
      if (event.EventKind == ConsoleEvent::Kind::kPaste) {
        completion_.EndRun();
        Paste(event.Pasted);
        continue;
      }
      if (event.EventKind == ConsoleEvent::Kind::kContinued) {
        width_ = ConsoleWidth();  // drawn again for the width the terminal has now
        editor_.ShowAgain(prompt_);
        continue;
      }
      if (event.EventKind == ConsoleEvent::Kind::kResized) {
        // What the terminal shows was wrapped for the old width: the line goes on below it,
        // drawn for the new one. A change of the height alone, or a size told again unchanged,
        // leaves the line as it is.
        if (ConsoleWidth() != width_) {
          width_ = ConsoleWidth();
          editor_.MoveToEnd();
          editor_.ShowAgain(prompt_);
        }
        continue;
      }
      if (event.Code == 0 && ScanCodePending()) {
        const std::uint8_t scan = GetKey();
        if (scan == kScanShiftTab) {
          completion_.Complete(true);
          continue;
        }
        completion_.EndRun();
        ExtendedKey(scan);
      } else if (event.Code == kTab) {
        completion_.Complete(false);
      } else if (event.Code == kKeyEnter) {
        editor_.FlushPartial();
        editor_.MoveToEnd();
        TakeRestOfEnter();
        WriteLineEnd();
        return editor_.Text();
      } else {
        completion_.EndRun();
        Character(event.Code);
      }
    }
  }

 private:
  bool IsEditingCharacter(std::uint8_t code) const {
    return code == kKeyBackspace || code == kKeyEscape || code == kill_.LineKill ||
           code == kill_.WordErase || code == kCtrlK || code == kCtrlA || code == kCtrlE;
  }

  void Character(std::uint8_t code) {
    if (code >= 0x20 && code != kill_.LineKill && code != kill_.WordErase) {
      editor_.Feed(code);
      return;
    }
    if (!IsEditingCharacter(code)) {
      return;  // every other control code changes nothing
    }
    if (code == kKeyEscape) {
      editor_.DropPartial();  // nothing of a character begun comes back
    }
    editor_.FlushPartial();
    if (code == kKeyBackspace) {
      if (line_.Cursor() > 0) {
        line_.Erase(line_.Cursor() - 1, line_.Cursor());
      }
    } else if (code == kKeyEscape) {
      editor_.DropPartial();
      line_.Erase(0, line_.Size());
    } else if (code == kill_.LineKill) {
      line_.Erase(0, line_.Cursor());
    } else if (code == kill_.WordErase) {
      line_.Erase(line_.PathPartStartBefore(), line_.Cursor());
    } else if (code == kCtrlK) {
      line_.Erase(line_.Cursor(), line_.Size());
    } else if (code == kCtrlA) {
      line_.MoveCursor(0);
    } else if (code == kCtrlE) {
      line_.MoveCursor(line_.Size());
    }
    editor_.Show();
  }

  static bool IsEditingKey(std::uint8_t scan) {
    switch (scan) {
      case kScanLeft:
      case kScanRight:
      case kScanHome:
      case kScanEnd:
      case kScanCtrlLeft:
      case kScanAltB:
      case kScanCtrlRight:
      case kScanAltF:
      case kScanDelete:
      case kScanUp:
      case kScanDown:
        return true;
      default:
        return false;  // F1-F12, PgUp, PgDn, Insert, Shift-Tab and the rest change nothing
    }
  }

  void ExtendedKey(std::uint8_t scan) {
    if (!IsEditingKey(scan)) {
      return;
    }
    editor_.FlushPartial();
    switch (scan) {
      case kScanLeft:
        line_.MoveCursor(line_.CellBefore());
        break;
      case kScanRight:
        line_.MoveCursor(line_.CellAfter());
        break;
      case kScanHome:
        line_.MoveCursor(0);
        break;
      case kScanEnd:
        line_.MoveCursor(line_.Size());
        break;
      case kScanCtrlLeft:
      case kScanAltB:
        line_.MoveCursor(line_.WordStartBefore());
        break;
      case kScanCtrlRight:
      case kScanAltF:
        line_.MoveCursor(line_.WordEndAfter());
        break;
      case kScanDelete:
        line_.Erase(line_.Cursor(), line_.CellAfter());
        break;
      case kScanUp:
        Recall();
        break;
      case kScanDown:
        GiveBack();
        break;
      default:
        break;
    }
    editor_.Show();
  }

  // A paste goes in at the cursor as if typed, without its control codes: a line end in it is
  // no Enter. A dropped file's name is taken out of its quoting.
  void Paste(std::string_view pasted) {
    for (const char byte : PastedText(pasted)) {
      editor_.Feed(static_cast<std::uint8_t>(byte));
    }
    editor_.FlushPartial();
  }

  // Up: the recalled text in the line, the cursor at its end; the line as it was is kept for
  // Down.
  void Recall() {
    if (recalled_.empty() || beforeRecall_) {
      return;
    }
    LineBuffer recalled = line_;
    recalled.Erase(0, recalled.Size());
    if (!recalled.Insert(recalled_)) {
      return;  // it does not fit this line's caps
    }
    beforeRecall_ = line_;
    line_ = recalled;
  }

  // Down: the line as it was before Up.
  void GiveBack() {
    if (beforeRecall_) {
      line_ = *beforeRecall_;
      beforeRecall_.reset();
    }
  }

  LineEditor& editor_;
  LineBuffer& line_;
  std::string_view prompt_;
  std::string_view recalled_;
  KillCharacters kill_;
  int width_;  // the screen's width the line is drawn for
  std::optional<LineBuffer> beforeRecall_;
  LineCompletion completion_;
};

}  // namespace

std::string EditLine(LineEditor& editor, std::string_view prompt, std::string_view recalled) {
  return LineKeys(editor, prompt, recalled).Run();
}
