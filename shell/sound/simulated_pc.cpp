/*
 * Answers port reads and DOS calls from constants and memory; Pc() gives this PC until UsePc names
 * another platform.
 */
#include "simulated_pc.h"

std::uint8_t SimulatedPc::ReadPort(std::uint16_t) {
  return kAbsentPortValue;
}

void SimulatedPc::WritePort(std::uint16_t, std::uint8_t) {}

void SimulatedPc::CallDos(RegisterBlock& registers) {
  switch (HighByte(registers.AX)) {
    case kDosSetVector:
      // AL picks the slot: AX 0x250F stores DS:DX at 0x0F.
      vectors_[LowByte(registers.AX)] = FarAddress{registers.DS, registers.DX};
      break;
    case kDosInDosFlag:
      registers.ES = kSimulatedInDosFlag.Segment;
      registers.BX = kSimulatedInDosFlag.Offset;
      break;
    case kDosPspSegment:
      registers.BX = kSimulatedPspSegment;
      break;
    default:
      break;
  }
}

SimulatedPc& HostPc() {
  static SimulatedPc pc;
  return pc;
}

namespace {

PcPlatform* current = nullptr;

}  // namespace

PcPlatform& Pc() {
  return current != nullptr ? *current : HostPc();
}

void UsePc(PcPlatform& platform) {
  // Only the address is kept, so the platform must outlive its use here.
  current = &platform;
}
