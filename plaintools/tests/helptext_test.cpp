// Help wrapped for a terminal, as rows of texts and widths.
#include "plaintools/HelpText.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WrapRow {
    std::string name;
    std::string text;
    std::size_t columns;
    std::string wrapped;
};

class HelpWrap : public ::testing::TestWithParam<WrapRow> {};

TEST_P(HelpWrap, BreaksAtBlanksAndGoesOnAtItsColumn)
{
    EXPECT_EQ(WrapHelp(GetParam().text, GetParam().columns, 10), GetParam().wrapped);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HelpWrap,
    ::testing::Values(
        WrapRow {"ShortLinesStay", "Usage: qbx\n  -a      all\n\n", 20, "Usage: qbx\n  -a      all\n\n"},
        WrapRow {"ExactlyTheWidthStays", "  -a      1234567890", 20, "  -a      1234567890"},
        // A description goes on at the hanging column, however many lines.
        WrapRow {"ADescriptionHangs", "  -a      one two three four five", 20,
                 "  -a      one two\n          three four\n          five"},
        // Characters, not bytes: nine columns of two-byte letters fit in ten.
        WrapRow {"CharactersAreCounted", "  -a      \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 x", 20,
                 "  -a      \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n          x"},
        // Text without a term wraps at its own indentation.
        WrapRow {"AParagraphKeepsItsIndentation", "   aaaa bbbb cccc dddd", 12, "   aaaa bbbb\n   cccc dddd"},
        WrapRow {"AContinuationLineHangsToo", "          aaaa bbbb cccc", 20, "          aaaa bbbb\n          cccc"},
        // A word wider than the room is not cut; blanks at a break go.
        WrapRow {"AWideWordStaysWhole", "  -a      https://example.org/a/long/path end", 20,
                 "  -a      https://example.org/a/long/path\n          end"},
        WrapRow {"BlanksAtABreakGo", "  -a      one     two", 16, "  -a      one\n          two"},
        // An option too long for its column: a list of choices breaks after
        // a comma and goes on where descriptions start, never two blanks in.
        WrapRow {"AListOfChoicesBreaksAfterACommaBelowTheDescriptions", "  -k,--kind {topic,note,task,image} (required)",
                 20, "  -k,--kind {topic,\n          note,task,\n          image}\n          (required)"},
        WrapRow {"ACommaOutsideBracesIsNoBreak", "  -k,--kind,--sort,--type x", 12,
                 "  -k,--kind,--sort,--type\n          x"}),
    RowName<WrapRow>);

}  // namespace
