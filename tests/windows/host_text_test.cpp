// The columns a character takes on a Windows console, which has no wcwidth(): the system's
// character types and the ranges of the wide and the combining characters.
#include "host_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct WidthCase {
  const char* Name;
  std::string Character;
  int Columns;
};

void PrintTo(const WidthCase& c, std::ostream* os) {
  *os << c.Name;
}

class HostTextTest : public testing::TestWithParam<WidthCase> {};

TEST_P(HostTextTest, ColumnsOfOneCharacter) {
  EXPECT_EQ(HostCharacterColumns(GetParam().Character), GetParam().Columns);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, HostTextTest,
    testing::Values(
        WidthCase{"Letter", "a", 1}, WidthCase{"Space", " ", 1}, WidthCase{"Umlaut", "\xc3\xa4", 1},
        WidthCase{"Euro", "\xe2\x82\xac", 1}, WidthCase{"CombiningAcute", "\xcc\x81", 0},
        WidthCase{"CombiningDottedGrave", "\xe1\xb7\x80", 0},
        WidthCase{"ZeroWidthSpace", "\xe2\x80\x8b", 0}, WidthCase{"Ideograph", "\xe4\xb8\xad", 2},
        WidthCase{"Hangul", "\xea\xb0\x80", 2}, WidthCase{"FullwidthA", "\xef\xbc\xa1", 2},
        WidthCase{"Emoji", "\xf0\x9f\x98\x80", 2}, WidthCase{"Rocket", "\xf0\x9f\x9a\x80", 2},
        WidthCase{"Unassigned", "\xcd\xb8", -1}, WidthCase{"ControlCode", "\x01", -1},
        WidthCase{"Delete", "\x7f", -1}, WidthCase{"C1Control", "\xc2\x85", -1},
        WidthCase{"LoneContinuation", "\x80", -1}, WidthCase{"CutSequence", "\xe4\xb8", -1},
        WidthCase{"Overlong", "\xc0\xaf", -1}, WidthCase{"Surrogate", "\xed\xa0\x80", -1},
        WidthCase{"TwoCharacters", "ab", -1}),
    [](const testing::TestParamInfo<WidthCase>& row) { return row.param.Name; });

}  // namespace
