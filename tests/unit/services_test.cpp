/*
 * Checks the runtime services at their edges: rounding and division, the heap, error reports,
 * program termination and the packed QOB header. Calls that end the process run in the child
 * process of a death test, which checks the exit code and, where order matters, the text on
 * standard error. The heap tests work on a small private heap, apart from those that provoke the
 * program heap's fatal errors. PendingIoError and ExitHook are globals, so the termination tests
 * set them up just before ending the program.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>

#include "checked_arithmetic.h"
#include "io_result.h"
#include "program_heap.h"
#include "qob_header.h"
#include "termination.h"

namespace {

// Rounding halves to even would give 7812 and -2 in the first two checks. The last one is the
// largest 32-bit signed value, which must still pass.
TEST(RoundNearestTest, HalvesGoAwayFromZero) {
  EXPECT_EQ(RoundNearest(7812.5), 7813);
  EXPECT_EQ(RoundNearest(-2.5), -3);
  EXPECT_EQ(RoundNearest(0.49), 0);
  EXPECT_EQ(RoundNearest(1000000.0 / 90.0), 11111);
  EXPECT_EQ(RoundNearest(2147483647.0), 2147483647);
}

// 2147483648.0 is just one above the largest accepted value. The integer quotient is cut toward
// zero: -7 / 2 gives -3, where rounding down would give -4.
TEST(ArithmeticDeathTest, OutOfRangeRoundingIs207AndDivisionByZeroIs200) {
  EXPECT_EXIT(RoundNearest(2147483648.0), testing::ExitedWithCode(207), "");
  EXPECT_EXIT(RoundNearest(-1e300), testing::ExitedWithCode(207), "");
  EXPECT_EXIT(DivideInteger(5, 0), testing::ExitedWithCode(200), "");
  EXPECT_EXIT(DivideReal(5.0, 0.0), testing::ExitedWithCode(200), "");
  EXPECT_EQ(DivideInteger(-7, 2), -3);
}

class HeapTest : public testing::Test {
 protected:
  // Must stay declared before the heap, since members are initialised in declaration order and the
  // heap is built on this memory. Each test gets a new fixture, and so an empty heap of 256 bytes,
  // or 16 paragraphs.
  alignas(16) std::array<std::byte, 256> memory_{};
  Heap heap_{memory_};
};

// Take(1) uses 8 bytes and Take(9) uses 16, so the top stands at 24. The 232 bytes left are 14
// whole paragraphs and a half, and taking exactly 232 leaves nothing for one more byte.
TEST_F(HeapTest, RoundsToEightAndRunsOut) {
  std::byte* const first = heap_.Take(1);
  std::byte* const second = heap_.Take(9);
  EXPECT_EQ(second - first, 8);
  EXPECT_EQ(heap_.ParagraphsAboveTop(), (256u - 24u) / 16u);
  EXPECT_NE(heap_.Take(232), nullptr);
  EXPECT_EQ(heap_.Take(1), nullptr);
}

TEST_F(HeapTest, GivenBackPiecesAreReusedAndLowerTheTop) {
  std::byte* const block = heap_.Take(32);
  ASSERT_TRUE(heap_.Give(block, 8));  // the first 8 bytes of a block, on their own
  EXPECT_EQ(heap_.Take(8), block);
  EXPECT_EQ(heap_.ParagraphsAboveTop(), 14u);
  // The top drops from 32 to 24, yet the count stays at 14 because 232 / 16 is rounded down. Only
  // giving back the other 24 bytes makes it 16.
  ASSERT_TRUE(heap_.Give(block + 24, 8));  // the last 8 bytes: the top comes down
  EXPECT_EQ(heap_.ParagraphsAboveTop(), 14u);
  ASSERT_TRUE(heap_.Give(block, 24));
  EXPECT_EQ(heap_.ParagraphsAboveTop(), 16u);
}

TEST_F(HeapTest, RefusesPiecesThatAreNotReserved) {
  std::byte* const block = heap_.Take(16);
  EXPECT_FALSE(heap_.Give(block + 4, 8));   // not on an 8-byte boundary
  EXPECT_FALSE(heap_.Give(block + 16, 8));  // above the top
  // Only the lower half is given back. The upper half keeps the top at 16, so the next refusal
  // comes from the piece being free, not from its lying above the top.
  ASSERT_TRUE(heap_.Give(block, 8));
  EXPECT_FALSE(heap_.Give(block, 8));  // already free
  std::byte outside{};
  EXPECT_FALSE(heap_.Give(&outside, 8));
}

TEST(HeapDeathTest, ExhaustedProgramHeapIsError203) {
  // The loop has no exit of its own: the test relies on AllocateBlock ending the process once the
  // heap is used up, whatever its size.
  EXPECT_EXIT(
      {
        for (;;) {
          AllocateBlock(65535);
        }
      },
      testing::ExitedWithCode(203), "");
}

TEST(HeapDeathTest, ReleasingWhatWasNotTakenIsError204) {
  int notOnTheHeap = 0;
  EXPECT_EXIT(ReleaseBlock(&notOnTheHeap, 8), testing::ExitedWithCode(204), "");
}

TEST(RuntimeErrorReport, HasThreeDigitsAndTwoHexNumbers) {
  // The longest report here is 33 characters and a terminating zero, so 40 leaves room.
  char text[40];
  FormatRuntimeErrorReport(2, ErrorLocation{0x3A2F, 0x42}, text);
  EXPECT_STREQ(text, "Runtime error 002 at 3A2F:0042.\r\n");
  FormatRuntimeErrorReport(203, ErrorLocation{0, 0xFFFF}, text);
  EXPECT_STREQ(text, "Runtime error 203 at 0000:FFFF.\r\n");
}

struct LocationCase {
  const char* Name;
  const char* File;  // as the compiler names it at the check
  unsigned Line;
  const char* Report;
};

void PrintTo(const LocationCase& c, std::ostream* os) {
  *os << c.Name;
}

class ErrorLocationTest : public testing::TestWithParam<LocationCase> {};

// The unit number comes from the file's base name alone, so a check gives the same report in
// every build, wherever the sources lie, and a report can be traced back to its check.
TEST_P(ErrorLocationTest, NumbersTheFileByItsBaseNameAndGivesTheLine) {
  char text[40];
  FormatRuntimeErrorReport(2, LocationOf(GetParam().File, GetParam().Line), text);
  EXPECT_STREQ(text, GetParam().Report);
}

// The first two rows differ only in their directory and must share unit 9C54. Lines are printed in
// hexadecimal, and short numbers are padded to four digits, as in 00A7:0007.
INSTANTIATE_TEST_SUITE_P(
    Checks, ErrorLocationTest,
    testing::Values(LocationCase{"FileServices", "/src/shell/block_file.cpp", 0x42,
                                 "Runtime error 002 at 9C54:0042.\r\n"},
                    LocationCase{"SameFileBuiltElsewhere", "block_file.cpp", 0x42,
                                 "Runtime error 002 at 9C54:0042.\r\n"},
                    LocationCase{"VocConversion", "../vocimport/convert_voc_to_qob.cpp", 0x1234,
                                 "Runtime error 002 at 3A77:1234.\r\n"},
                    LocationCase{"Dialogue", "dialogue.cpp", 7,
                                 "Runtime error 002 at 00A7:0007.\r\n"}),
    [](const testing::TestParamInfo<LocationCase>& row) { return std::string(row.param.Name); });

TEST(RuntimeErrorReport, LocationsTellChecksApart) {
  // These two calls must stay on separate lines, because __builtin_LINE gives the line it is
  // written on.
  const ErrorLocation first = LocationOf(__builtin_FILE(), __builtin_LINE());
  const ErrorLocation second = LocationOf(__builtin_FILE(), __builtin_LINE());
  EXPECT_EQ(first.Unit, second.Unit);
  EXPECT_NE(first.Line, second.Line);
}

// Each procedure shows the pending error it finds, and the first leaves one behind.
void SecondProcedure() {
  std::fprintf(stderr, "second %u ", static_cast<unsigned>(PendingIoError));
}

void FirstProcedure() {
  std::fprintf(stderr, "first %u ", static_cast<unsigned>(PendingIoError));
  // Left behind on purpose: the second procedure must still print 0, which shows that the error is
  // cleared before each procedure and not just once.
  PendingIoError = kErrorDiskFull;
  ExitHook = SecondProcedure;  // what it found in the slot when it was installed
}

// An exit procedure that checks its own operations must not be ended by an error left by the
// failure that ended the run, nor by one the procedure before it left.
TEST(TerminationDeathTest, ExitProceduresRunLastInstalledFirstOnceEachWithNoPendingError) {
  // The pattern is anchored at both ends, so a procedure that ran twice or in the other order
  // would fail the test.
  EXPECT_EXIT(
      {
        PendingIoError = kErrorReadPastEnd;
        ExitHook = FirstProcedure;
        EndProgram(7);
      },
      testing::ExitedWithCode(7), "^first 0 second 0 $");
}

// 0x1FF is 511; its low eight bits are 0xFF, hence 255.
TEST(TerminationDeathTest, OnlyTheLowEightBitsReachTheHost) {
  EXPECT_EXIT(EndProgram(0x1FF), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(RuntimeAbort(100), testing::ExitedWithCode(100), "");
}

// Thrown in place of ending the process, to carry the exit code back to the test.
struct Ended {
  int Code;
};

TEST(TerminationSeam, ReplacedProcessEndGetsControlAfterTheExitProcedures) {
  // Static, so that the lambda can set it without a capture and still convert to a plain function
  // pointer.
  static bool procedureRan = false;
  ExitHook = [] { procedureRan = true; };
  SetProcessEnd([](int code) { throw Ended{code}; });
  try {
    EndProgram(0x1FF);
  } catch (const Ended& ended) {
    EXPECT_EQ(ended.Code, 255);
  }
  // The replacement would otherwise outlast this test and throw in later ones.
  SetProcessEnd(nullptr);
  EXPECT_TRUE(procedureRan);
  EXPECT_EQ(ExitHook, nullptr);
}

TEST(QobHeaderTest, PacksFieldByFieldLittleEndian) {
  QobHeader header;
  header.PlayCommand = 0x14;
  header.Stereo = 0;
  header.Rate = 11025;
  header.Channels = 1;
  header.DataLength = 1012;
  const QobHeaderBytes bytes = PackQobHeader(header);
  // Multi-byte fields have their low byte first: the rate 11025 is 0x2B11 and appears as 11 2B,
  // the length 1012 is 0x3F4 and appears as F4 03 00 00.
  const std::array<std::uint8_t, 15> expected = {0x51, 0x4F, 0x42, 0x01, 0x00, 0x14, 0x00, 0x11,
                                                 0x2B, 0x01, 0x00, 0xF4, 0x03, 0x00, 0x00};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
  EXPECT_TRUE(std::all_of(bytes.begin() + 15, bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

// The values are chosen to expose a lost field or byte: the version has two different bytes, the
// rate needs all 16 bits unsigned, and the length is negative. A round trip cannot show a layout
// error made alike in both directions; the byte comparison above covers that.
TEST(QobHeaderTest, UnpacksWhatWasPacked) {
  QobHeader header;
  header.Signature = {'X', 'Y', 'Z'};
  header.Version = 0x0203;
  header.PlayCommand = 0xB6;
  header.Stereo = 1;
  header.Rate = 44100;
  header.Channels = 7;
  header.Spare = 9;
  header.DataLength = -2;
  header.Reserved[31] = 0xEE;
  const QobHeader back = UnpackQobHeader(PackQobHeader(header));
  EXPECT_EQ(back.Signature, header.Signature);
  EXPECT_EQ(back.Version, header.Version);
  EXPECT_EQ(back.PlayCommand, header.PlayCommand);
  EXPECT_EQ(back.Stereo, header.Stereo);
  EXPECT_EQ(back.Rate, header.Rate);
  EXPECT_EQ(back.Channels, header.Channels);
  EXPECT_EQ(back.Spare, header.Spare);
  EXPECT_EQ(back.DataLength, header.DataLength);
  EXPECT_EQ(back.Reserved, header.Reserved);
}

}  // namespace
