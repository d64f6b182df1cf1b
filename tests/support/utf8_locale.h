// Whether the C library has a UTF-8 locale to give the console its character widths. Under the
// emulator of a cross build (qemu-user) it may have none: the C.UTF-8 files on the build machine
// are made for its own CPU. A test whose echo depends on the widths of UTF-8 characters skips
// then, naming the reason.
#pragma once

#include <clocale>
#include <string>
#include <string_view>

namespace testsupport {

inline constexpr const char* kNoUtf8Locale =
    "no UTF-8 locale: the C library finds no C.UTF-8 (under qemu-user it cannot read the build "
    "machine's locale files)";

// True when the C library takes the locale `name` for LC_CTYPE; the locale the process had is
// kept. A program of the same build, given that locale, takes it too.
inline bool LocaleAvailable(const char* name) {
  const std::string current = std::setlocale(LC_CTYPE, nullptr);
  const bool available = std::setlocale(LC_CTYPE, name) != nullptr;
  std::setlocale(LC_CTYPE, current.c_str());
  return available;
}

// True when C.UTF-8 can be taken for LC_CTYPE; the locale the process had is kept.
inline bool Utf8LocaleAvailable() {
#ifdef _WIN32
  return true;  // the Windows host takes every text as UTF-8, whatever the C library's locale
#endif
  return LocaleAvailable("C.UTF-8");
}

// True when `bytes` holds a byte beyond ASCII.
inline bool HasNonAscii(std::string_view bytes) {
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) >= 0x80) {
      return true;
    }
  }
  return false;
}

}  // namespace testsupport
