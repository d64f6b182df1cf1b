// What a paste puts in a name line: a dropped file's name taken out of its quoting, or the paste
// as it came; never a control code.
#include "pasted_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct PasteCase {
  const char* Name;
  std::string Paste;
  std::string Text;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
  *os << c.Name;
}

class PastedTextTest : public testing::TestWithParam<PasteCase> {};

TEST_P(PastedTextTest, TakesTheNameOutOfADroppedFilesQuoting) {
  EXPECT_EQ(PastedText(GetParam().Paste), GetParam().Text);
}

const PasteCase kPasteCases[] = {
    // Dropped files, as terminals write them.
    {"SingleQuoted", "'/home/me/my take.voc' ", "/home/me/my take.voc"},
    {"SingleQuotedWithAQuoteInside", "'/music/it'\\''s.voc' ", "/music/it's.voc"},
    {"SingleQuotedStartingWithAQuote", "''\\''a' ", "'a"},
    {"BackslashBeforeEachSpecialCharacter", "/home/me/my\\ take\\ \\(1\\).voc ",
     "/home/me/my take (1).voc"},
    {"BackslashEscapedQuoteAndDollar", "it\\'s\\$1.voc ", "it's$1.voc"},
    {"BackslashEscapedSpaceAtTheEnd", "name\\  ", "name "},
    {"PlainNameAndOneSpace", "/tmp/in.voc ", "/tmp/in.voc"},
    // Any other paste: as it came.
    {"PlainText", "in.voc", "in.voc"},
    {"TwoSpacesAfterTheName", "in.voc  ", "in.voc  "},
    {"TwoNames", "'a.voc' 'b.voc' ", "'a.voc' 'b.voc' "},
    {"QuotesNotClosed", "'a.voc ", "'a.voc "},
    {"TextAfterTheQuotes", "'a'b ", "'a'b "},
    {"AnUnescapedSpecialCharacter", "my take.voc ", "my take.voc "},
    {"ABackslashAtTheEnd", "a\\ ", "a\\ "},
    {"EmptyQuotes", "'' ", "'' "},
    {"ASpaceAlone", " ", " "},
    // Control codes, line ends included, never reach the line.
    {"LineEndsAreDropped", "in.voc\r\n", "in.voc"},
    {"ControlCodesAreDropped", "a\tb\x1b[Ac\x7f", "ab[Ac"},
    {"TwoLinesAreNoDroppedName", "a.voc\nb.voc ", "a.vocb.voc "},
    {"ControlCodesOfADroppedNameAreDropped", "'a\nb' ", "ab"},
    {"BytesBeyondAsciiStay", "'\xc3\xa9t\xc3\xa9' ", "\xc3\xa9t\xc3\xa9"},
};

INSTANTIATE_TEST_SUITE_P(Pastes, PastedTextTest, testing::ValuesIn(kPasteCases),
                         [](const testing::TestParamInfo<PasteCase>& row) {
                           return std::string(row.param.Name);
                         });

}  // namespace
