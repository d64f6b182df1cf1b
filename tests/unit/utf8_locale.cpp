// The console takes character widths from the locale, as the programs do under the user's
// (HostOpenConsole): the unit tests run under C.UTF-8 where the C library has it. Where it has
// not (utf8_locale.h), the tests whose echo depends on UTF-8 widths skip.
#include "utf8_locale.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

class Utf8Locale final : public testing::Environment {
 public:
  void SetUp() override {
    if (testsupport::Utf8LocaleAvailable()) {
      std::setlocale(LC_CTYPE, "C.UTF-8");
    }
  }
};

[[maybe_unused]] testing::Environment* const kUtf8Locale =
    testing::AddGlobalTestEnvironment(new Utf8Locale);

}  // namespace
