// The PC this host stands in for: no sound card and no interrupt controller behind any port, an
// interrupt-vector table and DOS's answers kept in memory.
//
// Port reads give 0xFF, as the bus does where no card answers; port writes go nowhere. Of the
// DOS services, 25h stores a handler in the vector table, 34h and 51h give fixed answers; any
// other service leaves the registers as they are.
#pragma once

#include <array>
#include <cstdint>

#include "pc_platform.h"

inline constexpr std::uint8_t kAbsentPortValue = 0xFF;
inline constexpr FarAddress kSimulatedInDosFlag = {0x0070, 0x0321};
inline constexpr std::uint16_t kSimulatedPspSegment = 0x1000;

class SimulatedPc final : public PcPlatform {
 public:
  std::uint8_t ReadPort(std::uint16_t port) override;
  void WritePort(std::uint16_t port, std::uint8_t value) override;
  void CallDos(RegisterBlock& registers) override;

  FarAddress InterruptVector(std::uint8_t number) const { return vectors_[number]; }

 private:
  std::array<FarAddress, 256> vectors_{};
};

// The one simulated PC of the process, the platform in use unless another is put in its place.
SimulatedPc& HostPc();
