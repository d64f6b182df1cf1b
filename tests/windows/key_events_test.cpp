// The keys of a Windows console, through the translation into a terminal's bytes and the key
// decoder, give the codes the Linux build gives for the same keys.
#include "key_events.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "fake_console.h"
#include "key_decoder.h"

namespace {

KeyEvent Press(std::uint16_t virtualKey, char16_t character, std::uint32_t controlKeys = 0) {
  return KeyEvent{true, 1, virtualKey, character, controlKeys};
}

// Renders the keys the decoder makes of the events: a character as its code, an extended key as
// "0,scan".
std::string Keys(const std::vector<KeyEvent>& events) {
  KeyEventTranslator translator;
  std::string bytes;
  for (const KeyEvent& event : events) {
    bytes += translator.BytesOf(event);
  }
  FakeConsole source(bytes);
  KeyDecoder decoder(source, false);
  std::string keys;
  for (Key key = decoder.Next(); key.KeyKind != Key::Kind::kEnd; key = decoder.Next()) {
    keys += keys.empty() ? "" : " ";
    keys += key.KeyKind == Key::Kind::kExtended ? "0," : "";
    keys += std::to_string(key.Code);
  }
  return keys;
}

struct KeyCase {
  const char* Name;
  std::vector<KeyEvent> Events;
  std::string Keys;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.Name;
}

class KeyEventTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyEventTest, GivesTheCodesOfTheLinuxBuild) {
  EXPECT_EQ(Keys(GetParam().Events), GetParam().Keys);
}

constexpr std::uint32_t kShift = SHIFT_PRESSED;
constexpr std::uint32_t kLeftAlt = LEFT_ALT_PRESSED;
constexpr std::uint32_t kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEventTest,
    testing::Values(
        KeyCase{"Letter", {Press('A', u'a')}, "97"},
        KeyCase{"Enter", {Press(VK_RETURN, u'\r')}, "13"},
        KeyCase{"Backspace", {Press(VK_BACK, u'\b')}, "8"},
        KeyCase{"Tab", {Press(VK_TAB, u'\t')}, "9"},
        KeyCase{"CtrlC", {Press('C', u'\x03', LEFT_CTRL_PRESSED)}, "3"},
        KeyCase{"EscapeOfAConsole", {Press(VK_ESCAPE, u'\x1b')}, "27"},
        // wine's console in a terminal gives Escape without its character.
        KeyCase{"EscapeOfWine", {Press(VK_ESCAPE, 0)}, "27"},
        KeyCase{"F1", {Press(VK_F1, 0)}, "0,59"}, KeyCase{"F5", {Press(VK_F5, 0)}, "0,63"},
        KeyCase{"F10", {Press(VK_F10, 0)}, "0,68"}, KeyCase{"F11", {Press(VK_F11, 0)}, "0,133"},
        KeyCase{"F12", {Press(VK_F12, 0)}, "0,134"},
        KeyCase{"ShiftF1", {Press(VK_F1, 0, kShift)}, "0,59"},
        KeyCase{"Arrows",
                {Press(VK_UP, 0), Press(VK_DOWN, 0), Press(VK_LEFT, 0), Press(VK_RIGHT, 0)},
                "0,72 0,80 0,75 0,77"},
        KeyCase{"EditingKeys",
                {Press(VK_HOME, 0), Press(VK_END, 0), Press(VK_INSERT, 0), Press(VK_DELETE, 0),
                 Press(VK_PRIOR, 0), Press(VK_NEXT, 0)},
                "0,71 0,79 0,82 0,83 0,73 0,81"},
        // Ctrl with Left and Right moves a word; Shift or Alt with them leaves the plain keys.
        KeyCase{"CtrlLeftAndCtrlRight",
                {Press(VK_LEFT, 0, LEFT_CTRL_PRESSED), Press(VK_RIGHT, 0, RIGHT_CTRL_PRESSED)},
                "0,115 0,116"},
        KeyCase{"ShiftAndAltArrows",
                {Press(VK_LEFT, 0, kShift), Press(VK_RIGHT, 0, kLeftAlt)},
                "0,75 0,77"},
        KeyCase{"ShiftTab", {Press(VK_TAB, u'\t', kShift)}, "0,15"},
        KeyCase{
            "AltLetters", {Press('Q', u'q', kLeftAlt), Press('M', u'm', kLeftAlt)}, "0,16 0,50"},
        KeyCase{"AltDigit", {Press('1', u'1', kLeftAlt)}, "0,120"},
        KeyCase{"AltBackspace", {Press(VK_BACK, u'\b', kLeftAlt)}, "0,14"},
        // AltGr is Ctrl with the right Alt: it types a character of its own.
        KeyCase{"AltGrCharacter", {Press('Q', u'@', kAltGr)}, "64"},
        KeyCase{"NonAsciiCharacter", {Press(0xDE, u'\u00e4')}, "195 164"},
        KeyCase{"SurrogatePair", {Press(0, u'\xd83d'), Press(0, u'\xde00')}, "240 159 152 128"},
        KeyCase{"RepeatCount", {KeyEvent{true, 3, 'X', u'x', 0}}, "120 120 120"},
        KeyCase{"KeyRelease", {KeyEvent{false, 1, 'A', u'a', 0}}, ""},
        KeyCase{"ModifierAlone",
                {Press(VK_SHIFT, 0, kShift), Press(VK_CONTROL, 0), Press(VK_MENU, 0)},
                ""},
        // wine's console in tmux gives its Home and End keys as records without a key or a
        // character; they are dropped like any key that sends nothing.
        KeyCase{"EmptyRecordOfWine", {Press(0, 0)}, ""}),
    [](const testing::TestParamInfo<KeyCase>& row) { return row.param.Name; });

}  // namespace
