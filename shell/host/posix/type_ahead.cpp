#include "type_ahead.h"

#include <sys/ioctl.h>

namespace {

// Bytes typed ahead not yet read.
int typeAhead = 0;
bool lastTypedAhead = false;

}  // namespace

void CountTypeAhead(int fd) {
  typeAhead = 0;
  if (::ioctl(fd, FIONREAD, &typeAhead) != 0 || typeAhead < 0) {
    typeAhead = 0;
  }
  lastTypedAhead = false;
}

int TranslateTypeAhead(int byte) {
  lastTypedAhead = typeAhead > 0 && byte >= 0;
  if (!lastTypedAhead) {
    return byte;
  }
  --typeAhead;  // every byte counts, NUL too
  return byte == '\n' ? '\r' : byte;
}

bool LastByteWasTypedAhead() {
  return lastTypedAhead;
}
