#include "key_decoder.h"

#include <string_view>
#include <utility>

#include "control_sequence.h"
#include "text_width.h"
#include "upper_ascii.h"

namespace {

Key Character(std::uint8_t code) {
  return Key{Key::Kind::kCharacter, code};
}
Key Extended(std::uint8_t scan) {
  return Key{Key::Kind::kExtended, scan};
}

// The parameter of CSI n ~ that opens a paste, and the sequence that ends it.
constexpr std::string_view kPasteStart = "200";
constexpr std::string_view kPasteEnd = "\x1b[201~";

bool IsParameterByte(int byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediateByte(int byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinalByte(int byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// The final letter shared by the CSI and SS3 forms.
std::optional<Key> KeyForFinalLetter(int final) {
  switch (final) {
    case 'A':
      return Extended(kScanUp);
    case 'B':
      return Extended(kScanDown);
    case 'C':
      return Extended(kScanRight);
    case 'D':
      return Extended(kScanLeft);
    case 'H':
      return Extended(kScanHome);
    case 'F':
      return Extended(kScanEnd);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Extended(static_cast<std::uint8_t>(kScanF1 + (final - 'P')));
    default:
      return std::nullopt;
  }
}

// CSI n ~, by its first parameter n.
std::optional<Key> KeyForTildeCode(int number) {
  switch (number) {
    case 1:
    case 7:
      return Extended(kScanHome);
    case 2:
      return Extended(kScanInsert);
    case 3:
      return Extended(kScanDelete);
    case 4:
    case 8:
      return Extended(kScanEnd);
    case 5:
      return Extended(kScanPageUp);
    case 6:
      return Extended(kScanPageDown);
    case 23:
      return Extended(kScanF11);
    case 24:
      return Extended(kScanF12);
    default:
      break;
  }
  if (number >= 11 && number <= 15) {
    return Extended(static_cast<std::uint8_t>(kScanF1 + (number - 11)));
  }
  if (number >= 17 && number <= 21) {
    return Extended(static_cast<std::uint8_t>(kScanF6 + (number - 17)));
  }
  return std::nullopt;
}

// The rows of the PC keyboard, each with the Alt scan code of its first key; the codes run on
// along the row.
struct AltRow {
  std::string_view Keys;
  std::uint8_t FirstScan;
};
constexpr AltRow kAltRows[] = {
    {"QWERTYUIOP", kScanAltQ},
    {"ASDFGHJKL", kScanAltA},
    {"ZXCVBNM", kScanAltZ},
    {"1234567890", kScanAlt1},
};

// Alt with the key that sent `byte`, when the PC keyboard gives that combination a scan code.
std::optional<Key> AltKey(int byte) {
  if (byte == 127 || byte == kKeyBackspace) {
    return Extended(kScanAltBackspace);
  }
  const std::uint8_t upper = UpperAscii(static_cast<std::uint8_t>(byte));
  for (const AltRow& row : kAltRows) {
    const std::size_t at = row.Keys.find(static_cast<char>(upper));
    if (at != std::string_view::npos) {
      return Extended(static_cast<std::uint8_t>(row.FirstScan + at));
    }
  }
  return std::nullopt;
}

// The modifier parameter of a key's sequence ("1;5": 1 plus 4 for Ctrl, 2 for Alt, 1 for
// Shift) holds Ctrl.
bool HasCtrl(std::string_view parameters) {
  const std::size_t separator = parameters.find(';');
  if (separator == std::string_view::npos) {
    return false;
  }
  const int modifiers = FirstParameter(parameters.substr(separator + 1));
  return modifiers > 1 && ((modifiers - 1) & 4) != 0;
}

}  // namespace

KeyDecoder::KeyDecoder(ByteSource& source, bool lineFeedIsEnter)
    : source_(source), lineFeedIsEnter_(lineFeedIsEnter) {}

// A resize inside a sequence (a timed wait) is kept for Next: it breaks off no key.
int KeyDecoder::Take(int timeoutMs) {
  if (pushedBack_) {
    const TakenByte taken = *pushedBack_;
    pushedBack_.reset();
    lastTypedAhead_ = taken.TypedAhead;
    return taken.Byte;
  }
  int byte = source_.NextByte(timeoutMs);
  while (byte == kResizedSignal && timeoutMs != kWaitForever) {
    resized_ = true;
    byte = source_.NextByte(timeoutMs);
  }
  lastTypedAhead_ = byte >= 0 && source_.LastByteTypedAhead();
  return byte;
}

// Keeps the byte taken last for the next Take.
void KeyDecoder::PushBack(int byte) {
  pushedBack_ = TakenByte{byte, lastTypedAhead_};
}

Key KeyDecoder::Next() {
  for (;;) {
    if (resized_) {
      resized_ = false;
      return Key{Key::Kind::kResized, 0};
    }
    const int byte = Take(kWaitForever);
    if (byte == kResizedSignal) {
      return Key{Key::Kind::kResized, 0};
    }
    if (byte == kBreakSignal) {
      return Key{Key::Kind::kBreak, 0};
    }
    if (byte == kEndOfInput) {
      return Key{Key::Kind::kEnd, 0};
    }
    if (byte == kContinuedSignal) {
      return Key{Key::Kind::kContinued, 0};
    }
    if (byte == kNoByte) {
      continue;
    }
    const std::optional<Key> key = byte == kKeyEscape ? DecodeEscape() : MapCharacter(byte);
    if (key) {
      return *key;
    }
  }
}

int KeyDecoder::NextByte() {
  for (;;) {
    const int byte = Take(kWaitForever);
    if (byte != kNoByte && byte != kResizedSignal) {
      lastWasCarriageReturn_ = byte == '\r';
      return byte;
    }
  }
}

void KeyDecoder::TakeRestOfEnter() {
  if (!lastWasCarriageReturn_) {
    return;
  }
  const int byte = Take(0);
  if (byte == '\n' || (byte == 0 && !lineFeedIsEnter_)) {
    lastWasCarriageReturn_ = false;
  } else if (byte != kNoByte) {
    PushBack(byte);
  }
}

std::optional<Key> KeyDecoder::MapCharacter(int byte) {
  const bool afterCarriageReturn = lastWasCarriageReturn_;
  lastWasCarriageReturn_ = byte == '\r';
  if (afterCarriageReturn && (byte == '\n' || (byte == 0 && !lineFeedIsEnter_))) {
    return std::nullopt;  // the rest of the Enter that CR began
  }
  if (byte == 127) {
    return Character(kKeyBackspace);
  }
  if (lineFeedIsEnter_ && byte == '\n') {
    return Character(kKeyEnter);
  }
  return Character(static_cast<std::uint8_t>(byte));
}

std::optional<Key> KeyDecoder::DecodeEscape() {
  lastWasCarriageReturn_ = false;
  if (lastTypedAhead_) {
    // What follows a typed-ahead ESC is there already, if anything is.
    const int byte = Take(0);
    if (byte >= 0 && lastTypedAhead_ && (byte == '[' || byte == 'O')) {
      return byte == '[' ? DecodeControlSequence() : DecodeSingleShift();
    }
    if (byte != kNoByte) {
      PushBack(byte);
    }
    return Character(kKeyEscape);
  }
  const int byte = Take(kEscapeTimeoutMs);
  if (byte == '[') {
    return DecodeControlSequence();
  }
  if (byte == 'O') {
    return DecodeSingleShift();
  }
  if (byte >= 0) {
    return DecodeAlt(byte);
  }
  if (byte != kNoByte) {
    PushBack(byte);  // a break or the end of input right after a lone ESC
  }
  return Character(kKeyEscape);
}

// The terminal sends Alt with a key as ESC and that key. A combination without a PC scan code
// is swallowed whole: all of a UTF-8 character, or the sequence a second ESC opens.
std::optional<Key> KeyDecoder::DecodeAlt(int byte) {
  if (const std::optional<Key> key = AltKey(byte)) {
    return key;
  }
  if (byte == kKeyEscape) {
    const int next = Take(kEscapeTimeoutMs);
    if (next == '[') {
      DecodeControlSequence();
    } else if (next == 'O') {
      DecodeSingleShift();
    } else if (next != kNoByte) {
      PushBack(next);
    }
    return std::nullopt;
  }
  for (int more = Utf8SequenceLength(static_cast<unsigned char>(byte)) - 1;
       more > 0 && TakeContinuation(kEscapeTimeoutMs); --more) {
  }
  return std::nullopt;
}

std::optional<std::uint8_t> KeyDecoder::TakeContinuation(int timeoutMs) {
  const int byte = Take(timeoutMs);
  if (byte >= 0 && IsUtf8Continuation(static_cast<unsigned char>(byte))) {
    lastWasCarriageReturn_ = false;
    return static_cast<std::uint8_t>(byte);
  }
  if (byte != kNoByte) {
    PushBack(byte);
  }
  return std::nullopt;
}

// An incomplete sequence is dropped; the byte that broke it off is kept when it is a signal of
// its own (break, end of input) or a control code such as Enter.
std::optional<Key> KeyDecoder::Abandon(int byte) {
  if (byte != kNoByte && (byte < 0x20 || byte == 127)) {
    PushBack(byte);
  }
  return std::nullopt;
}

std::optional<Key> KeyDecoder::DecodeControlSequence() {
  std::string parameters;
  int byte = Take(kEscapeTimeoutMs);
  if (byte == '[') {  // ESC [ [ A to ESC [ [ E: F1 to F5 on the Linux console
    byte = Take(kEscapeTimeoutMs);
    if (byte >= 'A' && byte <= 'E') {
      return Extended(static_cast<std::uint8_t>(kScanF1 + (byte - 'A')));
    }
    return Abandon(byte);
  }
  while (IsParameterByte(byte)) {
    if (parameters.size() < 16) {
      parameters.push_back(static_cast<char>(byte));
    }
    byte = Take(kEscapeTimeoutMs);
  }
  bool intermediate = false;
  while (IsIntermediateByte(byte)) {
    intermediate = true;
    byte = Take(kEscapeTimeoutMs);
  }
  if (!IsFinalByte(byte)) {
    return Abandon(byte);
  }
  if (intermediate) {
    return std::nullopt;  // no key sends intermediate bytes
  }
  if (byte == '~' && parameters == kPasteStart) {
    return ReadPaste();
  }
  if (byte == '~') {
    return KeyForTildeCode(FirstParameter(parameters));
  }
  if (byte == 'Z') {
    return Extended(kScanShiftTab);
  }
  if ((byte == 'C' || byte == 'D') && HasCtrl(parameters)) {
    return Extended(byte == 'C' ? kScanCtrlRight : kScanCtrlLeft);
  }
  return KeyForFinalLetter(byte);
}

std::optional<Key> KeyDecoder::DecodeSingleShift() {
  int byte = Take(kEscapeTimeoutMs);
  while (IsParameterByte(byte)) {
    byte = Take(kEscapeTimeoutMs);
  }
  if (!IsFinalByte(byte)) {
    return Abandon(byte);
  }
  return KeyForFinalLetter(byte);
}

// The bytes up to the paste's end mark, taken as they come. A break or the end of the input ends
// the paste unfinished: it is dropped, and the break or the end acted on. A continue meanwhile is
// handed on after the paste.
Key KeyDecoder::ReadPaste() {
  lastWasCarriageReturn_ = false;
  pasted_.clear();
  std::string tail;  // the last bytes taken, where the end mark is looked for
  bool continued = false;
  for (;;) {
    const int byte = Take(kWaitForever);
    if (byte == kBreakSignal || byte == kEndOfInput) {
      pasted_.clear();
      return Key{byte == kBreakSignal ? Key::Kind::kBreak : Key::Kind::kEnd, 0};
    }
    if (byte == kContinuedSignal) {
      continued = true;
      continue;
    }
    if (byte < 0) {
      continue;
    }
    tail.push_back(static_cast<char>(byte));
    if (tail.size() > kPasteEnd.size()) {
      const char first = tail.front();
      tail.erase(0, 1);
      if (pasted_.size() < kPasteKeptAtMost) {
        pasted_.push_back(first);
      }
    }
    if (tail == kPasteEnd) {
      break;
    }
  }
  if (continued) {
    PushBack(kContinuedSignal);
  }
  return Key{Key::Kind::kPaste, 0};
}

std::string KeyDecoder::TakePasted() {
  return std::exchange(pasted_, {});
}
