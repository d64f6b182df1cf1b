// Turns the bytes a terminal sends into PC key codes: a character, or an extended key given by
// its scan code.
//
// Sequences decoded (ESC = 0x1B; CSI = ESC [; SS3 = ESC O; n;m parameters are accepted and
// ignored, so Ctrl- and Shift- forms give the plain key, but for the two below):
//   CSI A / B / C / D, SS3 A / B / C / D      Up 72, Down 80, Right 77, Left 75
//   CSI 1;m C / CSI 1;m D, m with Ctrl        Ctrl-Right 116, Ctrl-Left 115 (m is 1 plus 4 for
//                                              Ctrl, 2 for Alt, 1 for Shift: 5 is Ctrl alone)
//   CSI H, CSI F, SS3 H, SS3 F                 Home 71, End 79
//   CSI 1~ 7~ / 4~ 8~                          Home 71 / End 79
//   CSI 2~ 3~ 5~ 6~                            Ins 82, Del 83, PgUp 73, PgDn 81
//   SS3 P Q R S, CSI P Q R S                   F1 to F4, 59 to 62
//   CSI 11~ to 15~, CSI [A to CSI [E           F1 to F5, 59 to 63
//   CSI 17~ to 21~                             F6 to F10, 64 to 68
//   CSI 23~ 24~                                F11 133, F12 134
//   CSI Z                                      Shift-Tab 15
//   ESC letter (either case), ESC digit        Alt and the key: Q..P 16-25, A..L 30-38,
//                                              Z..M 44-50, 1..9 0 120-129
//   ESC DEL, ESC BS                            Alt-Backspace 14
// Any other complete sequence is swallowed whole (one with intermediate bytes too: no key sends
// those), and so is any other byte or UTF-8 character after an ESC (Alt with that key; after
// ESC ESC, the sequence the second ESC opens). An ESC that nothing follows within
// kEscapeTimeoutMs is the Escape key, 27; DEL (127), which the Backspace key sends, is
// Backspace, 8. NUL (Ctrl-@) is character 0, with no scan code.
//
// Keys typed ahead (ByteSource::LastByteTypedAhead) come all at once, so there an ESC followed
// by anything but [ or O is the Escape key, and what follows is a key of its own.
//
// Enter is CR. The LF that a terminal in new-line mode sends after it, or the NUL of a
// telnet-style link, belongs to that Enter and is dropped.
//
// A paste comes marked by the terminal while its bracketed paste is on: CSI 200~, the pasted
// bytes, CSI 201~. It is one key of its own (Kind::kPaste), its bytes as they came, none of them
// decoded: a line end in it is no Enter, an ESC no Escape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "byte_source.h"

inline constexpr int kEscapeTimeoutMs = 100;

inline constexpr std::uint8_t kKeyBackspace = 8;
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyEscape = 27;

inline constexpr std::uint8_t kScanAltBackspace = 14;
inline constexpr std::uint8_t kScanShiftTab = 15;
// The Alt scan codes follow the rows of the PC keyboard: the first key of each row is named.
inline constexpr std::uint8_t kScanAltQ = 16;   // Q W E R T Y U I O P: 16 to 25
inline constexpr std::uint8_t kScanAltA = 30;   // A S D F G H J K L: 30 to 38
inline constexpr std::uint8_t kScanAltZ = 44;   // Z X C V B N M: 44 to 50
inline constexpr std::uint8_t kScanAlt1 = 120;  // 1 2 3 4 5 6 7 8 9 0: 120 to 129
inline constexpr std::uint8_t kScanF1 = 59;
inline constexpr std::uint8_t kScanF5 = 63;
inline constexpr std::uint8_t kScanF6 = 64;
inline constexpr std::uint8_t kScanF10 = 68;
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPageUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPageDown = 81;
inline constexpr std::uint8_t kScanInsert = 82;
inline constexpr std::uint8_t kScanDelete = 83;
inline constexpr std::uint8_t kScanCtrlLeft = 115;
inline constexpr std::uint8_t kScanCtrlRight = 116;
inline constexpr std::uint8_t kScanF11 = 133;
inline constexpr std::uint8_t kScanF12 = 134;

// The most of a paste that is kept; the rest is dropped. A name is far shorter.
inline constexpr std::size_t kPasteKeptAtMost = 4096;

struct Key {
  enum class Kind { kCharacter, kExtended, kBreak, kEnd, kContinued, kResized, kPaste };
  Kind KeyKind = Kind::kCharacter;
  std::uint8_t Code = 0;  // the character, or the scan code of an extended key
};

class KeyDecoder {
 public:
  // With `lineFeedIsEnter` (input that is not a terminal) LF is Enter too, and the LF of a
  // CR LF pair is dropped; a NUL after CR is then a key of its own.
  KeyDecoder(ByteSource& source, bool lineFeedIsEnter);

  // The next key, or a signal: a resize that comes while a key's sequence is read is handed out
  // after that key.
  Key Next();

  // The bytes of the paste Next gave last (Kind::kPaste), without its marks; emptied.
  std::string TakePasted();

  // The next byte as it came, decoded into no key: a byte 0 to 255, kEndOfInput or kBreakSignal
  // (kContinuedSignal too, from a terminal). For input whose lines are taken as they are.
  int NextByte();

  // The next byte when it continues a UTF-8 sequence and arrives within `timeoutMs`; any other
  // byte, a break or an end of input is kept for Next.
  std::optional<std::uint8_t> TakeContinuation(int timeoutMs);

  // After an Enter (CR): takes the LF or NUL that follows it when it is already waiting, which
  // Next would drop. Any other byte is kept for Next.
  void TakeRestOfEnter();

 private:
  int Take(int timeoutMs);
  void PushBack(int byte);
  std::optional<Key> DecodeEscape();
  std::optional<Key> DecodeAlt(int byte);
  std::optional<Key> DecodeControlSequence();
  std::optional<Key> DecodeSingleShift();
  Key ReadPaste();
  std::optional<Key> Abandon(int byte);
  std::optional<Key> MapCharacter(int byte);

  ByteSource& source_;
  bool lineFeedIsEnter_;
  bool lastWasCarriageReturn_ = false;
  bool resized_ = false;  // a resize seen inside a sequence, for Next to hand out
  // The byte taken last was typed ahead.
  bool lastTypedAhead_ = false;
  struct TakenByte {
    int Byte;
    bool TypedAhead;
  };
  std::optional<TakenByte> pushedBack_;
  std::string pasted_;
};
