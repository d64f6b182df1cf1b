#include "sound_card.h"

#include "program_heap.h"

SoundUnitState SoundUnit;

void ResetSoundUnitState() {
  SoundUnit = SoundUnitState{};
}

namespace {

// Heap blocks start on 8-byte boundaries; a block is trimmed by 8 bytes at one end or the other
// so that what is kept starts on a paragraph.
constexpr std::size_t kTrim = Heap::kGranule;

bool StartsOnParagraph(const std::byte* address) {
  return reinterpret_cast<std::uintptr_t>(address) % Heap::kParagraph == 0;
}

}  // namespace

void SoundUnitInit() {
  PreviousExitHook = ExitHook;
  ExitHook = SoundExitHook;
  DmaActive = false;
  AuxFlagA = false;
  HalfBufferA = ReserveAlignedBlock(static_cast<std::uint16_t>(BufSize / 2));
  HalfBufferB = ReserveAlignedBlock(static_cast<std::uint16_t>(BufSize / 2));
  QueryDos();
  AuxFlagB = false;
}

void SoundExitHook() {
  ExitHook = PreviousExitHook;  // runs after this one
  if (DmaActive) {
    DspHaltDma();
  }
  if (IrqInstalled) {
    ReleaseIrq();
  }
}

void DspWrite(std::uint8_t value) {
  for (std::uint32_t poll = 0; poll < kDspPollLimit; ++poll) {
    if ((Pc().ReadPort(DspStatusPort) & kDspBusyBit) == 0) {
      Pc().WritePort(DspCommandPort, value);
      return;
    }
  }
}

void DspHaltDma() {
  DspWrite(kDspHaltDma8Bit);
}

void MaskIrq() {
  const std::uint8_t mask = Pc().ReadPort(PicMaskPort);
  Pc().WritePort(PicMaskPort, static_cast<std::uint8_t>(mask | IrqMaskBit));
}

void ReleaseIrq() {
  MaskIrq();
  SetHighByte(DosRegisters.AX, kDosSetVector);
  SetLowByte(DosRegisters.AX, IrqVector);
  DosRegisters.DS = SavedIrqHandler.Segment;
  DosRegisters.DX = SavedIrqHandler.Offset;
  Pc().CallDos(DosRegisters);
  IrqInstalled = false;
}

// Only AH is set before each call; the other registers go to DOS as the block holds them.
void QueryDos() {
  SetHighByte(DosRegisters.AX, kDosInDosFlag);
  Pc().CallDos(DosRegisters);
  InDosFlag = FarAddress{DosRegisters.ES, DosRegisters.BX};
  SetHighByte(DosRegisters.AX, kDosPspSegment);
  Pc().CallDos(DosRegisters);
  PspSegment = DosRegisters.BX;
}

std::byte* ReserveAlignedBlock(std::uint16_t n) {
  if (n > kLargestAlignedBlock) {
    RuntimeAbort(kErrorHeapExhausted);
  }
  const auto size = static_cast<std::uint16_t>((n + 7) & ~7u);
  const auto request = static_cast<std::uint16_t>(size + kTrim);
  auto* const block = static_cast<std::byte*>(AllocateBlock(request));
  if (ProgramHeap().ParagraphsAboveTop() < LowMemoryReserve) {
    ReleaseBlock(block, request);
    return nullptr;
  }
  if (StartsOnParagraph(block)) {
    ReleaseBlock(block + size, kTrim);
    return block;
  }
  ReleaseBlock(block, kTrim);
  return block + kTrim;
}
