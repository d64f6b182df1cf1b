// A converter for the tests alone, whose conversion recurses until the stack runs out: the fault
// that ends it comes while raw mode is on, with no room left on the stack to run a handler.
#include <string>

#include "run_converter.h"

namespace {

// Deeper than any stack can go, and volatile, so that the compiler neither sees the recursion
// end nor turns it into a loop.
volatile unsigned depthLimit = ~0u;

[[gnu::noinline]] unsigned Recurse(unsigned depth) {
  volatile unsigned char frame[512] = {};
  frame[depth % sizeof frame] = static_cast<unsigned char>(depth);
  if (depth >= depthLimit) {
    return depth;
  }
  return Recurse(depth + 1) + frame[depth % sizeof frame];
}

void RecurseWithoutEnd(std::string /*sourceName*/, std::string /*targetName*/) {
  Recurse(0);
}

constexpr ConverterProgram kRecursing = {
    "recursing",
    "nothing: its conversion recurses until the stack runs out",
    {
        "           RECURSING: a conversion without end",
        kBannerLine2,
        "Enter in file to be converted: ",
        "Enter in file to convert to: ",
        RecurseWithoutEnd,
    },
};

}  // namespace

int main(int argc, char** argv) {
  RunConverter(argc, argv, kRecursing);
}
