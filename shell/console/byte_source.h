// Where the console's input bytes come from: a terminal, a pipe, or a string in a test.
#pragma once

inline constexpr int kNoByte = -1;       // nothing arrived within the timeout
inline constexpr int kEndOfInput = -2;   // the input is closed
inline constexpr int kBreakSignal = -3;  // the break key was pressed
// The program was stopped and has been continued as the terminal's foreground job: what the
// screen shows may have changed under the console (the shell wrote its lines meanwhile).
inline constexpr int kContinuedSignal = -4;
// The terminal's size has changed: it may have wrapped anew what it shows.
inline constexpr int kResizedSignal = -5;

inline constexpr int kWaitForever = -1;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // A byte 0 to 255, or kNoByte, kEndOfInput, kBreakSignal, kContinuedSignal or
  // kResizedSignal. `timeoutMs` may be kWaitForever.
  virtual int NextByte(int timeoutMs) = 0;
  // True when the byte NextByte gave last was typed ahead: it was already waiting when the
  // console began to read the terminal key by key, typed while the terminal still took whole
  // lines. Such bytes all come at once, so their timing cannot tell one key from the next.
  virtual bool LastByteTypedAhead() const { return false; }
};
