// Turns the key events of a Windows console into the bytes a terminal on Linux sends for the same
// keys, so that the console's key decoder gives the same codes on both hosts: a character as its
// UTF-8 bytes, an extended key as the control sequence of an xterm (Up ESC [ A, F1 ESC O P, F11
// ESC [ 2 3 ~ ..., Ctrl-Left ESC [ 1 ; 5 D), Alt with a character as ESC and the character.
#pragma once

#include <cstdint>
#include <string>

// The fields of a KEY_EVENT_RECORD that tell a key.
struct KeyEvent {
  bool KeyDown = true;
  std::uint16_t RepeatCount = 1;
  std::uint16_t VirtualKey = 0;
  char16_t Character = 0;  // UTF-16; one half of a surrogate pair at a time
  std::uint32_t ControlKeys = 0;
};

class KeyEventTranslator {
 public:
  // The bytes of the key, once for each repeat; nothing for a key release, a modifier alone or
  // a key that sends nothing on a terminal.
  std::string BytesOf(const KeyEvent& event);

 private:
  std::string BytesOfOne(const KeyEvent& event);

  char16_t highSurrogate_ = 0;  // the first half of a character outside the BMP
};
