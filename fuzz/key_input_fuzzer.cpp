// The console's key decoder and line input on any bytes: lines are read one after the other, as
// the dialogue reads the two names and the answer to its question, until the input closes and
// the program ends with exit code 255. No line is longer than the capacity allows (nor than 126
// characters or 255 bytes) or holds a control code, and nothing echoed to the screen is a control
// code but the line end, backspace and bell, or on a terminal one of the cursor moves and the erase
// that take a line back: whatever is typed, the echo cannot start a terminal sequence.
//
// An input is laid out as:
//   byte 0   bit 0: the console is a pipe, not a terminal (LF is Enter too)
//            bit 1: 0xFF opens a signal, below
//            bit 2: after each line one key is read and shown, as for the overwrite question
//            bit 3: every key was typed ahead, waiting before raw mode began
//   byte 1   the capacity ReadLine is given
//   then     the bytes the keyboard sends. With bit 1, 0xFF 0x00 is a pause (a timed wait finds
//            no byte), 0xFF 0x01 the break key, 0xFF 0x02 a wake-up with no break behind
//            it, 0xFF 0x03 a continue after a stop and 0xFF 0x04 a change of the terminal's size;
//            0xFF before any other byte is the byte 0xFF.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console.h"
#include "harness.h"
#include "services_state.h"
#include "text_width.h"

namespace {

constexpr std::uint8_t kPipeFlag = 0x01;
constexpr std::uint8_t kSignalFlag = 0x02;
constexpr std::uint8_t kQuestionFlag = 0x04;
constexpr std::uint8_t kTypedAheadFlag = 0x08;
constexpr std::uint8_t kSignalByte = 0xFF;
constexpr std::size_t kMaxLineBytes = 255;
constexpr std::size_t kMaxLineCharacters = 126;
constexpr std::uint8_t kEscape = 0x1B;
constexpr int kColumns = 20;  // narrow, so that lines wrap and are erased across rows

bool IsControl(std::uint8_t byte) {
  return byte < 0x20 || byte == 0x7F;
}

// Characters as line input gathers them: a whole UTF-8 sequence is one, any other byte is one of
// its own. (A character dropped at the limit can leave a lead byte beside a continuation byte in
// the line; counted here as one, they were two, so the count never comes out too high.)
std::size_t CharacterCount(std::string_view line) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < line.size(); ++count) {
    const auto length =
        static_cast<std::size_t>(Utf8SequenceLength(static_cast<std::uint8_t>(line[at])));
    const bool whole =
        length > 1 && at + length <= line.size() &&
        std::all_of(line.begin() + static_cast<std::ptrdiff_t>(at + 1),
                    line.begin() + static_cast<std::ptrdiff_t>(at + length),
                    [](char c) { return IsUtf8Continuation(static_cast<std::uint8_t>(c)); });
    at += whole ? length : 1;
  }
  return count;
}

class Keyboard final : public ConsoleDevice {
 public:
  Keyboard(std::span<const std::uint8_t> keys, bool isTerminal, bool signals, bool typedAhead)
      : keys_(keys), isTerminal_(isTerminal), signals_(signals), typedAhead_(typedAhead) {}

  int NextByte(int timeoutMs) override {
    for (;;) {
      if (BreakRequest) {
        return kBreakSignal;  // as the terminal answers while a break waits to be acted on
      }
      if (position_ >= keys_.size()) {
        return timeoutMs == kWaitForever ? kEndOfInput : kNoByte;
      }
      const std::uint8_t byte = keys_[position_++];
      if (!signals_ || byte != kSignalByte || position_ >= keys_.size() || keys_[position_] > 4) {
        return byte;
      }
      switch (keys_[position_++]) {
        case 0:
          if (timeoutMs != kWaitForever) {
            return kNoByte;
          }
          continue;  // an endless wait sees no pause
        case 1:
          BreakRequest = 1;
          return kBreakSignal;
        case 3:
          return kContinuedSignal;
        case 4:
          return kResizedSignal;
        default:
          return kBreakSignal;
      }
    }
  }

  void Write(std::string_view bytes) override {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      const auto byte = static_cast<std::uint8_t>(bytes[at]);
      if (byte == kEscape) {
        at = EndOfEraseSequence(bytes, at);
        continue;
      }
      if (IsControl(byte) && byte != '\r' && byte != '\n' && byte != '\b' && byte != '\a') {
        fuzz::Fail("control code " + std::to_string(byte) + " echoed to the screen");
      }
    }
  }

  bool LastByteTypedAhead() const override { return typedAhead_; }
  void DiscardInput() override { position_ = keys_.size(); }
  bool IsTerminal() const override { return isTerminal_; }
  int Columns() const override { return kColumns; }

 private:
  // Where the sequence at `at` ends: one of those line input erases with (ESC [ n A, ESC [ n G,
  // ESC [ J), sent only to a terminal. Anything else fails.
  std::size_t EndOfEraseSequence(std::string_view bytes, std::size_t at) const {
    std::size_t end = at + 1;
    fuzz::Require(isTerminal_ && end < bytes.size() && bytes[end] == '[',
                  "an escape sequence echoed to the screen");
    ++end;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') {
      ++end;
    }
    fuzz::Require(end < bytes.size() && (bytes[end] == 'A' || bytes[end] == 'G' ||
                                         (bytes[end] == 'J' && end == at + 2)),
                  "an escape sequence echoed to the screen");
    return end;
  }

  std::span<const std::uint8_t> keys_;
  bool isTerminal_;
  bool signals_;
  bool typedAhead_;
  std::size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const std::uint8_t flags = data[0];
  const std::size_t capacity = data[1];
  Keyboard keyboard(std::span(data + 2, size - 2), (flags & kPipeFlag) == 0,
                    (flags & kSignalFlag) != 0, (flags & kTypedAheadFlag) != 0);
  AttachConsole(keyboard);
  const int outcome = fuzz::RunInProcess(
      [&] {
        for (;;) {
          const std::string line = ReadLine(capacity);
          if (line.size() > std::min(capacity, kMaxLineBytes)) {
            fuzz::Fail("a line of " + std::to_string(line.size()) + " bytes");
          }
          if (CharacterCount(line) > kMaxLineCharacters) {
            fuzz::Fail("a line of " + std::to_string(CharacterCount(line)) + " characters");
          }
          fuzz::Require(
              std::none_of(line.begin(), line.end(),
                           [](char c) { return IsControl(static_cast<std::uint8_t>(c)); }),
              "a control code in the line");
          if ((flags & kQuestionFlag) != 0) {
            const std::uint8_t key = GetKey();
            const std::string typed = WholeCharacter(key);
            if (typed.size() > 1) {
              WriteText(typed);
            } else {
              WriteChar(UpperAscii(key));
            }
            WriteLineEnd();
          }
        }
      },
      0);
  fuzz::Require(outcome == 255, "ended with exit code " + std::to_string(outcome));
  return 0;
}
