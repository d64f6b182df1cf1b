// The console takes character widths from the locale, as the programs do under the user's
// (HostUseUserLocale): the unit tests run under C.UTF-8, whatever the environment holds.
#include <gtest/gtest.h>

#include <clocale>

namespace {

class Utf8Locale final : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr) << "no C.UTF-8 locale";
  }
};

[[maybe_unused]] testing::Environment* const kUtf8Locale =
    testing::AddGlobalTestEnvironment(new Utf8Locale);

}  // namespace
