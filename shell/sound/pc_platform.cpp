#include "pc_platform.h"

#include "simulated_pc.h"

namespace {

PcPlatform* current = nullptr;

}  // namespace

PcPlatform& Pc() {
  return current != nullptr ? *current : HostPc();
}

void UsePc(PcPlatform& platform) {
  current = &platform;
}
