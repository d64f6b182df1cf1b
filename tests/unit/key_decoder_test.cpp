#include "key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_console.h"

namespace {

// Renders keys as text: a character as its code, an extended key as "0,scan", a paste as its
// bytes in brackets.
std::string Decode(const std::string& bytes, bool lineFeedIsEnter = false) {
  FakeConsole source(bytes);
  KeyDecoder decoder(source, lineFeedIsEnter);
  std::string keys;
  for (;;) {
    const Key key = decoder.Next();
    if (key.KeyKind == Key::Kind::kEnd) {
      return keys;
    }
    if (!keys.empty()) {
      keys += ' ';
    }
    if (key.KeyKind == Key::Kind::kPaste) {
      keys += "[" + decoder.TakePasted() + "]";
      continue;
    }
    if (key.KeyKind == Key::Kind::kExtended) {
      keys += "0,";
    }
    keys += std::to_string(key.Code);
  }
}

struct DecodeCase {
  const char* Name;
  std::string Bytes;
  std::string Keys;
};

// GoogleTest finds this overload through the row's namespace; without it a failing row would be
// shown as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.Name;
}

class KeyDecoderTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTest, DecodesToPcKeyCodes) {
  EXPECT_EQ(Decode(GetParam().Bytes), GetParam().Keys);
}

const DecodeCase kCases[] = {
    {"PlainLetters", "ab", "97 98"},
    {"CarriageReturnIsEnter", "\r", "13"},
    {"DeleteIsBackspace", "\x7f", "8"},
    {"LoneEscape", "\x1b", "27"},
    {"AltLetterRows",
     "\x1bq\x1bP\x1b"
     "a\x1bL\x1bz\x1bM\x1bX",
     "0,16 0,25 0,30 0,38 0,44 0,50 0,45"},
    {"AltDigits",
     "\x1b"
     "1\x1b"
     "9\x1b"
     "0",
     "0,120 0,128 0,129"},
    {"AltBackspaceAndAltDelete", "\x1b\x7f\x1b\x08", "0,14 0,14"},
    {"OtherAltCombinationsAreSwallowedWhole",
     "\x1b-\x1b\r\x1b\xc3\xa9\x1b\x1b\x1b\x1b[1;3A"
     "x",
     "120"},
    // Alt with F1 as an SS3 key: swallowed whole, so that none of "OP" reaches the line.
    {"AltWithAnSs3KeyIsSwallowedWhole",
     "\x1b\x1bOP"
     "x",
     "120"},
    {"NulIsCharacterZeroWithNoScanCode", std::string("\0x", 2), "0 120"},
    {"CursorKeys", "\x1b[A\x1b[B\x1b[C\x1b[D", "0,72 0,80 0,77 0,75"},
    {"ApplicationCursorKeys", "\x1bOA\x1bOD", "0,72 0,75"},
    {"HomeEndForms", "\x1b[H\x1b[F\x1bOH\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     "0,71 0,79 0,71 0,71 0,79 0,71 0,79"},
    {"EditingKeys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "0,82 0,83 0,73 0,81"},
    {"FunctionKeysSs3", "\x1bOP\x1bOQ\x1bOR\x1bOS", "0,59 0,60 0,61 0,62"},
    {"FunctionKeysTilde", "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
     "0,59 0,63 0,64 0,68 0,133 0,134"},
    {"LinuxConsoleFunctionKeys", "\x1b[[A\x1b[[E", "0,59 0,63"},
    {"ModifiedKeyLeavesNoTail",
     "\x1b[1;2C"
     "x",
     "0,77 120"},
    {"ModifiedFunctionKey", "\x1b[15;2~", "0,63"},
    // Ctrl, alone or with Shift or Alt, makes Left and Right the word moves; Shift and Alt alone
    // leave the plain keys.
    {"CtrlLeftAndCtrlRight", "\x1b[1;5D\x1b[1;5C\x1b[1;6D\x1b[1;7C", "0,115 0,116 0,115 0,116"},
    {"ShiftAndAltArrowsArePlain", "\x1b[1;2D\x1b[1;3C\x1b[1;5A", "0,75 0,77 0,72"},
    {"ShiftTab", "\x1b[Z", "0,15"},
    {"UnknownSequenceIsSwallowed",
     "\x1b[99~"
     "a",
     "97"},
    // A paste the terminal marks is one key, its bytes as they came: no Enter, Escape or
    // sequence in it is decoded.
    {"PasteIsOneKeyOfItsOwn",
     "a\x1b[200~b\r\n\x1b[A\x1b\x7f\x1b[201~"
     "c",
     "97 [b\r\n\x1b[A\x1b\x7f] 99"},
    {"EmptyPaste",
     "\x1b[200~\x1b[201~"
     "a",
     "[] 97"},
    {"PasteWithTheStartOfAnEndMark", "\x1b[200~\x1b[20\x1b[201~", "[\x1b[20]"},
    {"PasteNotEndedIsDropped", "a\x1b[200~bc\r", "97"},
    {"OnlyCsi200TildeStartsAPaste",
     "\x1b[200;1~"
     "a\x1b[2000~"
     "b",
     "97 98"},
    {"IntermediateBytesAreSwallowed",
     "\x1b[1 !q"
     "a",
     "97"},
    {"BrokenSequenceKeepsEnter", "\x1b[\r", "13"},
    // Sequences no key sends, each swallowed whole: nothing of them reaches the line.
    {"PrivateParameterSequenceIsSwallowed",
     "\x1b[?1~"
     "a",
     "97"},
    {"SequenceWithAnIntermediateByteIsNoKey",
     "\x1b[/A"
     "a",
     "97"},
    {"LinuxConsolePrefixWithoutAFunctionKeyIsSwallowed",
     "\x1b[[Z"
     "a",
     "97"},
    {"EscapeNulIsSwallowed", std::string("\x1b\0a", 3), "97"},
    // A terminal in new-line mode or a telnet-style link sends Enter as CR LF or CR NUL.
    {"CarriageReturnLineFeedOrNulIsOneEnter", std::string("a\r\nb\r\0c\r\r\n\n\0", 12),
     "97 13 98 13 99 13 13 10 0"},
    {"Utf8BytesPassThrough", "\xc3\xa4", "195 164"},
    {"CtrlCIsACharacter", "\x03", "3"},
};

// Row names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DecodeCase>& row) {
                           return std::string(row.param.Name);
                         });

// The pause alone decides here: ESC and 1 in one burst are Alt+1, "0,120", but split over two
// bursts they are 27 and 49.
TEST(KeyDecoderEscape, EscapeBeforeAPauseIsTheEscapeKey) {
  FakeConsole source(std::vector<std::string>{"\x1b", "a\x1b", "\x1b", "1"});
  KeyDecoder decoder(source, false);
  std::string keys;
  for (Key key = decoder.Next(); key.KeyKind != Key::Kind::kEnd; key = decoder.Next()) {
    keys += std::to_string(key.Code) + " ";
  }
  EXPECT_EQ(keys, "27 97 27 27 49 ");
}

TEST(KeyDecoderLineFeed, LineFeedIsEnterOnlyWithoutTerminal) {
  EXPECT_EQ(Decode("a\nb", false), "97 10 98");
  EXPECT_EQ(Decode("a\nb", true), "97 13 98");
  EXPECT_EQ(Decode("a\r\nb\n\n", true), "97 13 98 13 13");
  // Only the byte right after the CR belongs to its Enter: here a cursor key comes between.
  EXPECT_EQ(Decode("a\r\x1b[A\n", true), "97 13 0,72 13");
  EXPECT_EQ(Decode(std::string("a\r\0", 3), true), "97 13 0");
}

// Keys typed before raw mode began were waiting in the terminal and come all at once: an ESC
// among them followed by anything but the start of a sequence is the Escape key, then that key.
// Typed afterwards, ESC and a letter at once stay Alt with the letter.
TEST(KeyDecoderTypeAhead, EscapeTypedAheadIsTheEscapeKey) {
  const std::string typedAhead =
      "ab\x1b"
      "c\x1b\x1b[A\x1bOP\x1b";
  FakeConsole source(typedAhead +
                     "d\x1b"
                     "e");
  source.typedAhead = typedAhead.size();
  KeyDecoder decoder(source, false);
  std::string keys;
  for (Key key = decoder.Next(); key.KeyKind != Key::Kind::kEnd; key = decoder.Next()) {
    keys += (key.KeyKind == Key::Kind::kExtended ? "0," : "") + std::to_string(key.Code) + " ";
  }
  EXPECT_EQ(keys, "97 98 27 99 27 0,72 0,59 27 100 0,18 ");
}

// Takes ints, so a signal can stand at a chosen place among the bytes. It ignores the timeout and
// therefore never shows a pause; once the list is used up, each call returns the end of input.
class SignalSource final : public ByteSource {
 public:
  explicit SignalSource(std::vector<int> bytes) : bytes_(std::move(bytes)) {}
  int NextByte(int) override { return next_ < bytes_.size() ? bytes_[next_++] : kEndOfInput; }

 private:
  std::vector<int> bytes_;
  std::size_t next_ = 0;
};

TEST(KeyDecoderSignals, BreakInsideASequenceIsStillABreak) {
  SignalSource source({0x1b, '[', kBreakSignal});
  KeyDecoder decoder(source, false);
  EXPECT_EQ(decoder.Next().KeyKind, Key::Kind::kBreak);
}

// A resize that comes while a key's sequence is read breaks off nothing: it comes after the key.
TEST(KeyDecoderSignals, ResizeInsideASequenceComesAfterTheKey) {
  SignalSource source({0x1b, '[', kResizedSignal, 'A', kResizedSignal, 'x'});
  KeyDecoder decoder(source, false);
  EXPECT_EQ(decoder.Next().Code, kScanUp);
  EXPECT_EQ(decoder.Next().KeyKind, Key::Kind::kResized);
  EXPECT_EQ(decoder.Next().KeyKind, Key::Kind::kResized);
  EXPECT_EQ(decoder.Next().Code, 'x');
}

// Right after an Enter its LF or NUL is taken when it is already there; any other byte is kept.
TEST(KeyDecoderEnter, TakesTheRestOfEnterOnlyWhenItIsThere) {
  FakeConsole source(std::vector<std::string>{std::string("\r\0\rx\r", 5), "\n"});
  KeyDecoder decoder(source, false);
  std::vector<std::uint8_t> keys;
  for (int i = 0; i < 3; ++i) {
    keys.push_back(decoder.Next().Code);
    decoder.TakeRestOfEnter();
  }
  EXPECT_EQ(keys, (std::vector<std::uint8_t>{13, 13, 'x'}));
  EXPECT_EQ(decoder.Next().Code, 13);
  decoder.TakeRestOfEnter();  // the LF comes after a pause: not there yet, and dropped by Next
  EXPECT_EQ(decoder.Next().KeyKind, Key::Kind::kEnd);
}

// The source hands out each value once, so a break read while looking for what follows ESC has to
// be kept for the next call.
TEST(KeyDecoderSignals, EscapeBeforeABreakIsEscapeThenBreak) {
  SignalSource source({0x1b, kBreakSignal});
  KeyDecoder decoder(source, false);
  EXPECT_EQ(decoder.Next().Code, kKeyEscape);
  EXPECT_EQ(decoder.Next().KeyKind, Key::Kind::kBreak);
}

// A paste is kept up to kPasteKeptAtMost bytes; what follows is dropped, up to its end mark.
TEST(KeyDecoderPaste, KeepsTheStartOfALongPaste) {
  const std::string pasted(kPasteKeptAtMost + 10, 'x');
  EXPECT_EQ(Decode("\x1b[200~" + pasted + "\x1b[201~y"),
            "[" + pasted.substr(0, kPasteKeptAtMost) + "] 121");
}

// A break while a paste comes in is the break, the paste dropped; a continue is handed on after
// the paste.
TEST(KeyDecoderSignals, BreakInAPasteIsTheBreakAndAContinueFollowsIt) {
  SignalSource broken({0x1b, '[', '2', '0', '0', '~', 'a', kBreakSignal});
  KeyDecoder decoder(broken, false);
  EXPECT_EQ(decoder.Next().KeyKind, Key::Kind::kBreak);
  EXPECT_EQ(decoder.TakePasted(), "");
  SignalSource continued(
      {0x1b, '[', '2', '0', '0', '~', 'a', kContinuedSignal, 'b', 0x1b, '[', '2', '0', '1', '~'});
  KeyDecoder again(continued, false);
  EXPECT_EQ(again.Next().KeyKind, Key::Kind::kPaste);
  EXPECT_EQ(again.TakePasted(), "ab");
  EXPECT_EQ(again.Next().KeyKind, Key::Kind::kContinued);
}

}  // namespace
