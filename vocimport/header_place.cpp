#include "header_place.h"

#include "checked_io.h"
#include "error_numbers.h"
#include "termination.h"

std::int64_t HeaderPlaceOf(BlockFile& target, const char* file, unsigned line) {
  if (AppendsOnly(target)) {
    RuntimeAbort(kErrorIllegalSeek, file, line);
  }
  return PositionWhereSeekable(target);
}

std::int64_t ReturnToHeaderPlace(BlockFile& target, std::int64_t place, const char* file,
                                 unsigned line) {
  const std::int64_t end = CheckedFilePosition(target, file, line);
  CheckedSeekTo(target, place, file, line);
  return end;
}

void WriteHeaderBytes(BlockFile& target, const QobHeaderBytes& bytes,
                      std::optional<std::int64_t> end, const char* file, unsigned line) {
  CheckedWriteBlock(target, bytes.data(), kQobHeaderSize, file, line);
  if (end) {
    CheckedSeekTo(target, *end, file, line);
  }
}
