// Tests of the sound-card unit against a recording PC, and of the simulated PC that stands in
// for the hardware on this host. The unit's heap is the program heap, emptied around each test.
#include "sound_card.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "program_heap.h"
#include "run_converter.h"
#include "simulated_pc.h"
#include "termination.h"

void PrintTo(const RegisterBlock& r, std::ostream* os) {
  char text[96];
  std::snprintf(text, sizeof text, "AX=%04X BX=%04X CX=%04X DX=%04X DS=%04X ES=%04X", r.AX, r.BX,
                r.CX, r.DX, r.DS, r.ES);
  *os << text;
}

namespace {

// The rows of the parameterised tests below print by their name, in the test listing and in
// failure messages, rather than as raw bytes.
template <typename Row>
requires std::is_same_v<decltype(Row::Name), const char*>
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.Name;
}

// Logs every port access and DOS call in order: "in 22E", "out 22C D0", "dos 34". A port reads
// its scripted values first, then its steady value (0xFF unless set).
class RecordingPc final : public PcPlatform {
 public:
  std::uint8_t ReadPort(std::uint16_t port) override {
    Record("in %X", port);
    std::deque<std::uint8_t>& script = scripts_[port];
    if (script.empty()) {
      const auto steady = steady_.find(port);
      return steady != steady_.end() ? steady->second : kAbsentPortValue;
    }
    const std::uint8_t value = script.front();
    script.pop_front();
    return value;
  }

  void WritePort(std::uint16_t port, std::uint8_t value) override {
    Record("out %X %02X", port, value);
  }

  void CallDos(RegisterBlock& registers) override {
    Record("dos %02X", HighByte(registers.AX));
    dosCalls.push_back(registers);
    if (HighByte(registers.AX) == kDosInDosFlag) {
      registers.ES = inDosAnswer.Segment;
      registers.BX = inDosAnswer.Offset;
    } else if (HighByte(registers.AX) == kDosPspSegment) {
      registers.BX = pspAnswer;
    }
  }

  void Script(std::uint16_t port, std::vector<std::uint8_t> values, std::uint8_t then) {
    scripts_[port].assign(values.begin(), values.end());
    steady_[port] = then;
  }

  std::vector<std::string> log;
  std::vector<RegisterBlock> dosCalls;
  FarAddress inDosAnswer;
  std::uint16_t pspAnswer = 0;
  bool echoToStderr = false;  // for death tests, whose regex sees only standard error

 private:
  template <typename... Values>
  void Record(const char* format, Values... values) {
    char text[32];
    std::snprintf(text, sizeof text, format, values...);
    log.emplace_back(text);
    if (echoToStderr) {
      std::fprintf(stderr, "%s ", text);
    }
  }

  std::map<std::uint16_t, std::deque<std::uint8_t>> scripts_;
  std::map<std::uint16_t, std::uint8_t> steady_;
};

constexpr std::uint16_t kCommandPort = 0x22C;
constexpr std::uint16_t kStatusPort = 0x22E;
constexpr std::uint8_t kMaskPort = 0x21;
constexpr std::uint8_t kMaskBit = 0x20;
constexpr std::uint8_t kVector = 0x0D;
constexpr FarAddress kSavedHandler = {0xF000, 0xFF53};
constexpr std::size_t kHeapParagraphs = kProgramHeapSize / Heap::kParagraph;

// Ports and vector of a card as a playback routine would have set them up.
void WireCard() {
  DspCommandPort = kCommandPort;
  DspStatusPort = kStatusPort;
  PicMaskPort = kMaskPort;
  IrqMaskBit = kMaskBit;
  IrqVector = kVector;
  SavedIrqHandler = kSavedHandler;
}

// Takes all of the empty program heap but `bytes`.
void LeaveFree(std::size_t bytes) {
  ASSERT_NE(ProgramHeap().Take(kProgramHeapSize - bytes), nullptr);
}

bool ProgramHeapIsEmpty() {
  return ProgramHeap().ParagraphsAboveTop() == kHeapParagraphs;
}

bool StartsOnParagraph(const std::byte* address) {
  return reinterpret_cast<std::uintptr_t>(address) % Heap::kParagraph == 0;
}

void PreviousProcedure() {}

// Exit procedures for the death tests; each follows the chain rule and says it ran.
ExitProcedure keptByLater = nullptr;
void EarlierProcedure() {
  std::fputs("earlier ", stderr);
  ExitHook = nullptr;  // it was the first to be installed
}
void LaterProcedure() {
  std::fputs("later ", stderr);
  ExitHook = keptByLater;
}

class SoundCardTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetSoundUnitState();
    ResetServicesState();  // the program heap emptied, no exit procedure
    UsePc(pc_);
  }
  void TearDown() override {
    UsePc(HostPc());
    ResetServicesState();
    ResetSoundUnitState();
  }

  RecordingPc pc_;
};
using SoundCardDeathTest = SoundCardTest;

// --- start-up ---

struct InitCase {
  const char* Name;
  std::uint16_t BufSize;
  std::size_t HalfBufferSize;
};

class SoundUnitInitTest : public SoundCardTest, public testing::WithParamInterface<InitCase> {};

TEST_P(SoundUnitInitTest, InstallsTheHookReservesTwoHalfBuffersAndAsksDos) {
  BufSize = GetParam().BufSize;
  ExitHook = PreviousProcedure;
  DmaActive = AuxFlagA = AuxFlagB = true;
  const RegisterBlock preset = {0x12AB, 0x2222, 0x3333, 0x4444, 5, 6, 7, 8, 9, 0x0202};
  DosRegisters = preset;
  pc_.inDosAnswer = {0x0123, 0x0456};
  pc_.pspAnswer = 0x0789;

  SoundUnitInit();

  EXPECT_EQ(ExitHook, SoundExitHook);
  EXPECT_EQ(PreviousExitHook, PreviousProcedure);
  EXPECT_FALSE(DmaActive);
  EXPECT_FALSE(AuxFlagA);
  EXPECT_FALSE(AuxFlagB);

  const std::size_t size = GetParam().HalfBufferSize;
  ASSERT_NE(HalfBufferA, nullptr);
  ASSERT_NE(HalfBufferB, nullptr);
  EXPECT_TRUE(StartsOnParagraph(HalfBufferA));
  EXPECT_TRUE(StartsOnParagraph(HalfBufferB));
  EXPECT_TRUE(HalfBufferA + size <= HalfBufferB || HalfBufferB + size <= HalfBufferA);
  EXPECT_TRUE(ProgramHeap().Give(HalfBufferA, size));
  EXPECT_TRUE(ProgramHeap().Give(HalfBufferB, size));
  EXPECT_TRUE(ProgramHeapIsEmpty()) << "more than the two half-buffers kept";

  // Only AH changes before each call; the second call sees what the first one answered.
  ASSERT_EQ(pc_.log, (std::vector<std::string>{"dos 34", "dos 51"}));
  RegisterBlock first = preset;
  first.AX = 0x34AB;
  EXPECT_EQ(pc_.dosCalls[0], first);
  RegisterBlock second = first;
  second.AX = 0x51AB;
  second.ES = 0x0123;
  second.BX = 0x0456;
  EXPECT_EQ(pc_.dosCalls[1], second);
  EXPECT_EQ(InDosFlag, (FarAddress{0x0123, 0x0456}));
  EXPECT_EQ(PspSegment, 0x0789);
}

INSTANTIATE_TEST_SUITE_P(BufSizes, SoundUnitInitTest,
                         // 1,009 halves to 504, a multiple of 8, or up to 505, which would
                         // take 512: it tells rounding down from rounding up.
                         testing::Values(InitCase{"AsTheProgramsHaveIt", 32767, 16384},
                                         InitCase{"Smaller", 1000, 504},
                                         InitCase{"OddHalvesDown", 1009, 504}),
                         [](const testing::TestParamInfo<InitCase>& row) {
                           return std::string(row.param.Name);
                         });

struct ExhaustionCase {
  const char* Name;
  std::size_t FreeBytes;
};

class SoundUnitInitDeathTest : public SoundCardTest,
                               public testing::WithParamInterface<ExhaustionCase> {};

// An IRQ left installed gives the hook work that shows on standard error: its release comes
// first, then the procedure it displaced. No DOS query may come before it, since DOS is asked
// only once both half-buffers are reserved.
TEST_P(SoundUnitInitDeathTest, HeapThatCannotSupplyAHalfBufferIs203BeforeDosIsAskedAndTheHookRuns) {
  EXPECT_EXIT(
      {
        LeaveFree(GetParam().FreeBytes);
        WireCard();
        IrqInstalled = true;
        pc_.Script(kMaskPort, {0x00}, 0x00);
        pc_.echoToStderr = true;
        ExitHook = EarlierProcedure;
        SoundUnitInit();
        std::fputs("past start-up ", stderr);
        EndProgram(0);
      },
      testing::ExitedWithCode(203), "^in 21 out 21 20 dos 25 earlier $");
}

INSTANTIATE_TEST_SUITE_P(FreeBytes, SoundUnitInitDeathTest,
                         testing::Values(ExhaustionCase{"FirstHalfBuffer", 16384},
                                         ExhaustionCase{"SecondHalfBuffer", 16392 + 16384}),
                         [](const testing::TestParamInfo<ExhaustionCase>& row) {
                           return std::string(row.param.Name);
                         });

// --- the exit hook ---

TEST_F(SoundCardTest, AfterStartUpTheHookOnlyPutsBackThePreviousProcedure) {
  ExitHook = PreviousProcedure;
  SoundUnitInit();
  pc_.log.clear();
  ExitHook = nullptr;  // termination empties the slot before it calls the procedure
  SoundExitHook();
  EXPECT_EQ(ExitHook, PreviousProcedure);
  EXPECT_TRUE(pc_.log.empty()) << "touched a port or a vector";
}

struct HookCase {
  const char* Name;
  bool DmaActive;
  bool IrqInstalled;
  std::vector<std::string> Log;
};

class SoundExitHookTest : public SoundCardTest, public testing::WithParamInterface<HookCase> {};

TEST_P(SoundExitHookTest, HaltsTheDspFirstThenReleasesTheIrq) {
  WireCard();
  DmaActive = GetParam().DmaActive;
  IrqInstalled = GetParam().IrqInstalled;
  PreviousExitHook = PreviousProcedure;
  pc_.Script(kStatusPort, {0x80, 0xFF, 0x7F}, 0xFF);  // only bit 7 tells busy
  pc_.Script(kMaskPort, {0x9A}, 0x00);

  SoundExitHook();

  EXPECT_EQ(pc_.log, GetParam().Log);
  EXPECT_EQ(ExitHook, PreviousProcedure);
  EXPECT_FALSE(IrqInstalled);
  EXPECT_EQ(DmaActive, GetParam().DmaActive);
  if (GetParam().IrqInstalled) {
    const RegisterBlock& call = pc_.dosCalls.back();
    EXPECT_EQ(call.AX, 0x2500 | kVector);
    EXPECT_EQ((FarAddress{call.DS, call.DX}), kSavedHandler);
  }
}

const std::vector<std::string> kHaltDma = {"in 22E", "in 22E", "in 22E", "out 22C D0"};
const std::vector<std::string> kReleaseIrq = {"in 21", "out 21 BA", "dos 25"};

std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& next) {
  first.insert(first.end(), next.begin(), next.end());
  return first;
}

INSTANTIATE_TEST_SUITE_P(Flags, SoundExitHookTest,
                         testing::Values(HookCase{"Neither", false, false, {}},
                                         HookCase{"DmaActive", true, false, kHaltDma},
                                         HookCase{"IrqInstalled", false, true, kReleaseIrq},
                                         HookCase{"Both", true, true, Then(kHaltDma, kReleaseIrq)}),
                         [](const testing::TestParamInfo<HookCase>& row) {
                           return std::string(row.param.Name);
                         });

TEST_F(SoundCardDeathTest, ExitProceduresRunOnceEachLastInstalledFirst) {
  EXPECT_EXIT(
      {
        ExitHook = EarlierProcedure;
        SoundUnitInit();
        WireCard();
        DmaActive = true;
        pc_.Script(kStatusPort, {}, 0x00);
        pc_.echoToStderr = true;
        keptByLater = ExitHook;
        ExitHook = LaterProcedure;
        EndProgram(0);
      },
      testing::ExitedWithCode(0), "^later in 22E out 22C D0 earlier $");
}

TEST_F(SoundCardTest, OnTheHostTheHookGivesUpOnTheAbsentCardAndPutsTheVectorBack) {
  UsePc(HostPc());
  WireCard();
  DmaActive = true;
  IrqInstalled = true;
  SoundExitHook();
  EXPECT_EQ(HostPc().InterruptVector(kVector), kSavedHandler);
  EXPECT_FALSE(IrqInstalled);
}

// --- the programs' start-up ---

// A program of test texts and no conversion: its dialogue never gets that far.
constexpr ConverterProgram kProbeProgram = {
    "probe", "nothing", {"BANNER", "SECOND", "SOURCE? ", "TARGET? ", nullptr}};

struct StartUpCase {
  const char* Name;
  std::vector<std::string> Arguments;
  int ExitCode;
  const char* Stderr;
};

void PrintTo(const StartUpCase& row, std::ostream* os) {
  *os << row.Name;
}

class StartUpDeathTest : public SoundCardTest, public testing::WithParamInterface<StartUpCase> {};

// Run as a program is, with no controlling terminal and an input that is closed at once, so the
// console takes standard input and output; that output goes to standard error, after the
// recording PC's log. The card is wired with its handler in place, so the unit's exit procedure
// shows in the log when it runs at the end: the services' start, which empties ExitHook, came
// before the unit's.
TEST_P(StartUpDeathTest, UnitStartsAfterTheServicesAndBeforeTheDialogue) {
  EXPECT_EXIT(
      {
        WireCard();
        IrqInstalled = true;
        pc_.echoToStderr = true;
        ::setsid();
        const int closedInput = ::open("/dev/null", O_RDONLY);
        ::dup2(closedInput, STDIN_FILENO);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : GetParam().Arguments) {
          argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        RunConverter(static_cast<int>(argv.size() - 1), argv.data(), kProbeProgram);
      },
      testing::ExitedWithCode(GetParam().ExitCode), GetParam().Stderr);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, StartUpDeathTest,
    testing::Values(
        StartUpCase{
            "None",
            {"probe"},
            255,
            "^dos 34 dos 51 BANNER\r\nSECOND\r\nSOURCE\\? \\^C\r\nin 21 out 21 FF dos 25 $"},
        // --version ends the program before anything starts: no unit, no dialogue.
        StartUpCase{"Version", {"probe", "--version"}, 0, "^probe \\(QOB Sound Tools 1\\.0\\)\n$"}),
    [](const testing::TestParamInfo<StartUpCase>& row) { return std::string(row.param.Name); });

// --- DspWrite ---

struct PollCase {
  const char* Name;
  std::size_t BusyReads;
  std::size_t StatusReads;  // before the write, or before giving up
  bool Writes;
};

class DspWriteTest : public SoundCardTest, public testing::WithParamInterface<PollCase> {};

TEST_P(DspWriteTest, WritesOnceTheStatusShowsReadyAndGivesUpAfterTheLimit) {
  WireCard();
  pc_.Script(kStatusPort, std::vector<std::uint8_t>(GetParam().BusyReads, 0xFF), 0x00);
  DspWrite(0x5A);
  std::vector<std::string> expected(GetParam().StatusReads, "in 22E");
  if (GetParam().Writes) {
    expected.emplace_back("out 22C 5A");
  }
  EXPECT_EQ(pc_.log, expected);
}

// The DSP is given 65,536 status reads to become ready, the bound written out here rather than
// taken from the unit.
INSTANTIATE_TEST_SUITE_P(StatusReads, DspWriteTest,
                         testing::Values(PollCase{"ReadyAtOnce", 0, 1, true},
                                         PollCase{"BusyThrice", 3, 4, true},
                                         PollCase{"ReadyOnTheLastPoll", 65535, 65536, true},
                                         PollCase{"NeverReadyInTime", 65536, 65536, false},
                                         PollCase{"BusyForLonger", 70000, 65536, false}),
                         [](const testing::TestParamInfo<PollCase>& row) {
                           return std::string(row.param.Name);
                         });

// --- MaskIrq ---

struct MaskCase {
  const char* Name;
  std::uint8_t Before;  // what the mask register holds
  std::uint8_t After;   // what is written back, with IrqMaskBit 0x20
};

class MaskIrqTest : public SoundCardTest, public testing::WithParamInterface<MaskCase> {};

TEST_P(MaskIrqTest, SetsTheIrqBitAndKeepsTheOthers) {
  WireCard();
  pc_.Script(kMaskPort, {GetParam().Before}, 0x00);
  MaskIrq();
  char written[16];
  std::snprintf(written, sizeof written, "out 21 %02X", GetParam().After);
  EXPECT_EQ(pc_.log, (std::vector<std::string>{"in 21", written}));
}

// With the bit already set, an OR leaves the byte as it was where an XOR would clear the bit and
// an addition would carry into the next.
INSTANTIATE_TEST_SUITE_P(Masks, MaskIrqTest,
                         testing::Values(MaskCase{"NothingMasked", 0x00, 0x20},
                                         MaskCase{"BitClear", 0x9A, 0xBA},
                                         MaskCase{"BitAlreadySet", 0xB9, 0xB9}),
                         [](const testing::TestParamInfo<MaskCase>& row) {
                           return std::string(row.param.Name);
                         });

// --- ReserveAlignedBlock ---

struct AlignedCase {
  const char* Name;
  std::uint16_t Asked;
  std::size_t Reserved;
  bool TopOnParagraph;
};

class ReserveAlignedBlockTest : public SoundCardTest,
                                public testing::WithParamInterface<AlignedCase> {};

// The whole reserved piece can be given back, and then the heap is empty again: nothing but the
// rounded size stayed reserved, whichever end was trimmed.
TEST_P(ReserveAlignedBlockTest, KeepsTheRoundedSizeOnAParagraph) {
  std::byte* const below = GetParam().TopOnParagraph ? nullptr : ProgramHeap().Take(8);
  std::byte* const block = ReserveAlignedBlock(GetParam().Asked);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(StartsOnParagraph(block));
  EXPECT_EQ(block - ProgramHeap().Base(), GetParam().TopOnParagraph ? 0 : 16);
  EXPECT_TRUE(ProgramHeap().Give(block, GetParam().Reserved));
  if (below != nullptr) {
    EXPECT_TRUE(ProgramHeap().Give(below, 8));
  }
  EXPECT_TRUE(ProgramHeapIsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ReserveAlignedBlockTest,
    testing::Values(AlignedCase{"OneByteTopOnParagraph", 1, 8, true},
                    AlignedCase{"OneByteTopBetween", 1, 8, false},
                    AlignedCase{"HalfBufferTopOnParagraph", 16383, 16384, true},
                    AlignedCase{"HalfBufferTopBetween", 16383, 16384, false},
                    AlignedCase{"WholeParagraphsTopOnParagraph", 16384, 16384, true},
                    AlignedCase{"WholeParagraphsTopBetween", 16384, 16384, false},
                    AlignedCase{"LargestTopOnParagraph", kLargestAlignedBlock, 65520, true}),
    [](const testing::TestParamInfo<AlignedCase>& row) { return std::string(row.param.Name); });

struct LowMemoryCase {
  const char* Name;
  std::size_t FreeAfter;  // bytes above the top once the 16,392 bytes are taken
  bool Kept;
};

class LowMemoryTest : public SoundCardTest, public testing::WithParamInterface<LowMemoryCase> {};

TEST_P(LowMemoryTest, BlockIsGivenBackWhenLessThanTheReserveWouldStayFree) {
  LeaveFree(16392 + GetParam().FreeAfter);
  const std::size_t paragraphsBefore = ProgramHeap().ParagraphsAboveTop();
  std::byte* const block = ReserveAlignedBlock(16383);
  if (GetParam().Kept) {
    EXPECT_NE(block, nullptr);
  } else {
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(ProgramHeap().ParagraphsAboveTop(), paragraphsBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(FreeAfter, LowMemoryTest,
                         testing::Values(LowMemoryCase{"ExactlyTheReserve", 4096, true},
                                         LowMemoryCase{"OneGranuleShort", 4088, false},
                                         LowMemoryCase{"Nothing", 0, false}),
                         [](const testing::TestParamInfo<LowMemoryCase>& row) {
                           return std::string(row.param.Name);
                         });

TEST_F(SoundCardDeathTest, CountAboveTheLargestIs203) {
  EXPECT_EXIT(ReserveAlignedBlock(kLargestAlignedBlock + 1), testing::ExitedWithCode(203), "");
}

// --- the simulated PC ---

TEST(SimulatedPcTest, IsThePlatformUnlessAnotherIsPutInItsPlace) {
  EXPECT_EQ(&Pc(), &HostPc());
}

TEST(SimulatedPcTest, PortsAreAbsentAndDosAnswersFromMemory) {
  SimulatedPc pc;
  for (const std::uint16_t port : std::vector<std::uint16_t>{0x21, 0x22C, 0x22E, 0xFFFF}) {
    pc.WritePort(port, 0x00);
    EXPECT_EQ(pc.ReadPort(port), 0xFF) << port;
  }

  RegisterBlock registers = {0x2500 | kVector, 0, 0, 0xFF53, 0, 0, 0, 0xF000, 0, 0};
  pc.CallDos(registers);
  EXPECT_EQ(pc.InterruptVector(kVector), kSavedHandler);
  EXPECT_EQ(pc.InterruptVector(kVector - 1), FarAddress{});

  const RegisterBlock preset = {0x3400, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  registers = preset;
  pc.CallDos(registers);
  RegisterBlock expected = preset;
  expected.ES = kSimulatedInDosFlag.Segment;
  expected.BX = kSimulatedInDosFlag.Offset;
  EXPECT_EQ(registers, expected);

  registers.AX = 0x5100;
  pc.CallDos(registers);
  EXPECT_EQ(registers.BX, kSimulatedPspSegment);

  registers = preset;
  registers.AX = 0x3000;  // a service the unit never calls
  const RegisterBlock before = registers;
  pc.CallDos(registers);
  EXPECT_EQ(registers, before);
}

}  // namespace
