#include "key_events.h"

#include <windows.h>

#include <string_view>

#include "wide_text.h"

namespace {

constexpr char kEscape = '\x1b';

// The control sequence an xterm sends for a key that has no character, by its virtual-key code;
// null for a key it sends nothing for (Shift, Ctrl, Alt, Caps Lock and the like).
const char* SequenceOf(std::uint16_t virtualKey) {
  switch (virtualKey) {
    case VK_UP:
      return "\x1b[A";
    case VK_DOWN:
      return "\x1b[B";
    case VK_RIGHT:
      return "\x1b[C";
    case VK_LEFT:
      return "\x1b[D";
    case VK_HOME:
      return "\x1b[H";
    case VK_END:
      return "\x1b[F";
    case VK_INSERT:
      return "\x1b[2~";
    case VK_DELETE:
      return "\x1b[3~";
    case VK_PRIOR:
      return "\x1b[5~";
    case VK_NEXT:
      return "\x1b[6~";
    case VK_F1:
      return "\x1bOP";
    case VK_F2:
      return "\x1bOQ";
    case VK_F3:
      return "\x1bOR";
    case VK_F4:
      return "\x1bOS";
    case VK_F5:
      return "\x1b[15~";
    case VK_F6:
      return "\x1b[17~";
    case VK_F7:
      return "\x1b[18~";
    case VK_F8:
      return "\x1b[19~";
    case VK_F9:
      return "\x1b[20~";
    case VK_F10:
      return "\x1b[21~";
    case VK_F11:
      return "\x1b[23~";
    case VK_F12:
      return "\x1b[24~";
    default:
      return nullptr;
  }
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Alt held without Ctrl: AltGr, which types characters of its own, is Ctrl and right Alt.
bool IsAltCombination(std::uint32_t controlKeys) {
  return (controlKeys & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
         (controlKeys & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
}

}  // namespace

std::string KeyEventTranslator::BytesOf(const KeyEvent& event) {
  if (!event.KeyDown) {
    return {};
  }
  std::string bytes;
  const int repeats = event.RepeatCount == 0 ? 1 : event.RepeatCount;
  for (int i = 0; i < repeats; ++i) {
    bytes += BytesOfOne(event);
  }
  return bytes;
}

std::string KeyEventTranslator::BytesOfOne(const KeyEvent& event) {
  // Escape is sent as ESC whatever character the event carries: a real console gives 27, wine's
  // console in a terminal gives 0.
  if (event.VirtualKey == VK_ESCAPE) {
    return std::string(1, kEscape);
  }
  if (event.VirtualKey == VK_TAB && (event.ControlKeys & SHIFT_PRESSED) != 0) {
    return "\x1b[Z";
  }
  const char16_t unit = event.Character;
  const bool ctrl = (event.ControlKeys & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  if (unit == 0 && ctrl && (event.VirtualKey == VK_LEFT || event.VirtualKey == VK_RIGHT)) {
    return event.VirtualKey == VK_LEFT ? "\x1b[1;5D" : "\x1b[1;5C";  // a word back, a word on
  }
  if (unit == 0) {
    // A key without a character. Its other modifiers change nothing, as the Shift- and Alt-
    // forms of an xterm's sequences give the plain key.
    const char* const sequence = SequenceOf(event.VirtualKey);
    return sequence != nullptr ? std::string(sequence) : std::string();
  }
  std::string character;
  if (IsHighSurrogate(unit)) {
    highSurrogate_ = unit;
    return {};
  }
  if (IsLowSurrogate(unit)) {
    if (highSurrogate_ == 0) {
      return {};
    }
    const char32_t codePoint =
        0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    highSurrogate_ = 0;
    character = Utf8OfCodePoint(codePoint);
  } else {
    highSurrogate_ = 0;
    character = Utf8OfCodePoint(unit);
  }
  if (IsAltCombination(event.ControlKeys)) {
    return kEscape + character;
  }
  return character;
}
