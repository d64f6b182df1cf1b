// The PC hardware and DOS services the sound-card unit talks to: byte input and output on I/O
// ports, and DOS calls made through a block of registers.
//
// The unit reaches them only through the platform in use, Pc(). On this host that is the
// simulated PC (simulated_pc.h); tests put a recording fake in its place.
//
// DOS services the unit calls (service number in AH):
//   25h  set interrupt vector AL to the handler at DS:DX
//   34h  address of DOS's busy flag (the InDOS flag), answered in ES:BX
//   51h  segment of the running program's PSP, answered in BX
#pragma once

#include <cstdint>

// A real-mode segment:offset address, as DOS hands it out and takes it.
struct FarAddress {
  std::uint16_t Segment = 0;
  std::uint16_t Offset = 0;

  friend bool operator==(const FarAddress&, const FarAddress&) = default;
};

// The registers of a DOS call, in the order the unit keeps them.
struct RegisterBlock {
  std::uint16_t AX = 0;
  std::uint16_t BX = 0;
  std::uint16_t CX = 0;
  std::uint16_t DX = 0;
  std::uint16_t BP = 0;
  std::uint16_t SI = 0;
  std::uint16_t DI = 0;
  std::uint16_t DS = 0;
  std::uint16_t ES = 0;
  std::uint16_t Flags = 0;

  friend bool operator==(const RegisterBlock&, const RegisterBlock&) = default;
};

inline constexpr std::uint8_t kDosSetVector = 0x25;
inline constexpr std::uint8_t kDosInDosFlag = 0x34;
inline constexpr std::uint8_t kDosPspSegment = 0x51;

inline std::uint8_t HighByte(std::uint16_t word) {
  return static_cast<std::uint8_t>(word >> 8);
}
inline std::uint8_t LowByte(std::uint16_t word) {
  return static_cast<std::uint8_t>(word & 0xFF);
}
inline void SetHighByte(std::uint16_t& word, std::uint8_t value) {
  word = static_cast<std::uint16_t>((value << 8) | LowByte(word));
}
inline void SetLowByte(std::uint16_t& word, std::uint8_t value) {
  word = static_cast<std::uint16_t>((word & 0xFF00) | value);
}

class PcPlatform {
 public:
  virtual ~PcPlatform() = default;

  virtual std::uint8_t ReadPort(std::uint16_t port) = 0;
  virtual void WritePort(std::uint16_t port, std::uint8_t value) = 0;

  // A DOS call: the service number in AH, its arguments in the other registers; the answers
  // come back in the same block.
  virtual void CallDos(RegisterBlock& registers) = 0;
};

// The platform in use; the simulated PC until UsePc() puts another in its place. Both live
// beside the simulated PC (simulated_pc.cpp), so this interface needs no implementation.
PcPlatform& Pc();
void UsePc(PcPlatform& platform);
