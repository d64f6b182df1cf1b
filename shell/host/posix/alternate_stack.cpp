#include "alternate_stack.h"

#include <csignal>
#include <cstddef>

namespace {

// Room for the handler's own calls (the terminal's settings put back, the end by the signal) and
// for the frame the system puts there first, which takes a few KiB on a CPU with wide registers:
// far above what any system asks for at least (MINSIGSTKSZ), and no memory to take at a fault.
constexpr std::size_t kAlternateStackSize = 64 * 1024;
alignas(64) std::byte alternateStack[kAlternateStackSize];
bool inPlace = false;

}  // namespace

void UseAlternateSignalStack() {
  if (inPlace) {
    return;
  }
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  stack.ss_flags = 0;
  inPlace = ::sigaltstack(&stack, nullptr) == 0;
}
