#include "write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;  // nothing more can be done for output nobody can receive
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}
