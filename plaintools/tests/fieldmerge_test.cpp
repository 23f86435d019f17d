/*
 * Checks how values are put in place of markers in a text, first one marker at a time with
 * MergeFieldIntoText, then with ReplaceFields, which takes its values from the lines behind a
 * marker word in a source text. Both groups copy the row's text, let the function change the copy
 * in place and compare the whole result. \r ends a line, \x17 is the soft line end, and \x01 to
 * \x02 encloses a command that is not visible text.
 */
#include "plaintools/FieldMerge.h"

#include "tests/support/timetest.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

namespace {

struct MergeRow {
    const char* name;
    std::string text;
    std::string marker;
    std::string value;
    std::string expected;
};

class MergeFieldCases : public ::testing::TestWithParam<MergeRow> {};

TEST_P(MergeFieldCases, MergesTheValue)
{
    const MergeRow& row = GetParam();
    std::string text = row.text;
    MergeFieldIntoText(text, row.marker, row.value);
    EXPECT_EQ(text, row.expected);
}

// A marker that itself starts with "{" names a field whose width is the run of blanks before "}".
// With six blanks, Bob becomes "Bob" plus three, and a longer value is not cut. Width counts
// visible characters: a two-byte letter is one, a command none. An empty value for a marker in
// braces takes the whole line and the line end before it, so "A\rx {@2} y\rB" leaves "A\rB"; the
// first line has no end before it and leaves "\rB".
INSTANTIATE_TEST_SUITE_P(
    Rows, MergeFieldCases,
    ::testing::Values(
        MergeRow{"closedMarkerLosesItsBraces", "Dear {@1},", "@1", "Ann", "Dear Ann,"},
        MergeRow{"closedMarkerWithoutBraces", "Hi @1!", "@1", "Bo", "Hi Bo!"},
        MergeRow{"markerIgnoresCase", "Hi @a!", "@A", "Bo", "Hi Bo!"},
        MergeRow{"everyOccurrence", "@1 and @1", "@1", "X", "X and X"},
        MergeRow{"valueLosesFinalSoftLineEnd", "x @1 y", "@1", "Ann\x17", "x Ann y"},
        MergeRow{"openFieldIsPadded", "[{Name      }]", "{Name", "Bob", "[Bob   ]"},
        MergeRow{"openFieldEmptyKeepsWidth", "[{Name      }]", "{Name", "", "[      ]"},
        MergeRow{"openFieldCountsVisibleCharacters", "[{Name      }]", "{Name", "\x01"
                                                                            "b\x02"
                                                                            "Bo",
                 "[\x01"
                 "b\x02"
                 "Bo    ]"},
        MergeRow{"openFieldPadsCharactersNotBytes", "[{Name    }]", "{Name", "J\xC3\xB6", "[J\xC3\xB6  ]"},
        MergeRow{"openFieldLongerValueIsNotCut", "{Name  }", "{Name", "Roberta", "Roberta"},
        MergeRow{"openFieldDropsOuterBraces", "{{Name  }}", "{Name", "Al", "Al"},
        MergeRow{"openMarkerWithoutCloseIsText", "x {Name y", "{Name", "Bob", "x {Name y"},
        MergeRow{"emptyValueRemovesItsLine", "A\rx {@2} y\rB", "@2", "", "A\rB"},
        MergeRow{"invisibleValueCountsAsEmpty", "A\r{@1}\rB", "@1", " \x01"
                                                                   "cmd\x02\x17 ",
                 "A\rB"},
        MergeRow{"emptyValueOnFirstLineKeepsItsEnd", "x {@2} y\rB", "@2", "", "\rB"},
        MergeRow{"emptyValueOnLastLineEndsText", "A\rx {@2}", "@2", "", "A"},
        MergeRow{"emptyValueWithoutBracesIsRemoved", "a @2 b", "@2", "", "a  b"},
        MergeRow{"emptyValueAtTextStartKeepsBraces", "{@2}\rB", "@2", "", "{}\rB"}),
    RowName<MergeRow>);

TEST(MergeFieldIntoText, EmptyMarkerIsAsserted)
{
    timetest::CAssertions recorder;
    std::string text = "unchanged";
    // An empty marker is reported and the text left as it is.
    MergeFieldIntoText(text, "", "x");
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(recorder.Expressions(), std::vector<std::string>{"!marker.IsEmpty()"});
}

struct FieldsRow {
    const char* name;
    // The values start on the line after MARK; the first fills @1, the second @2, and so on.
    const char* source;
    std::string text;
    std::string expected;
};

class ReplaceFieldsCases : public ::testing::TestWithParam<FieldsRow> {};

TEST_P(ReplaceFieldsCases, MergesTheLinesBehindTheMarker)
{
    std::string text = GetParam().text;
    ReplaceFields("MARK", GetParam().source, text);
    EXPECT_EQ(text, GetParam().expected);
}

// Reading ends at the next MARK, so {@2} stays unfilled in that row. A MARK inside a command is
// passed over, and one without a line feed behind it supplies no values.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReplaceFieldsCases,
    ::testing::Values(
        FieldsRow{"valuesInTurn", "header MARK\nAnn\nBob\n", "To {@1} and {@2}", "To Ann and Bob"},
        FieldsRow{"stopsAtTheNextMarker", "MARK\nAnn\nMARK\nBob\n", "{@1}/{@2}", "Ann/{@2}"},
        FieldsRow{"softLineEndWithoutLineFeed", "MARK\nAnn\x17", "{@1}", "Ann"},
        FieldsRow{"noLineFeedAfterMarker", "MARK Ann", "{@1}", "{@1}"},
        FieldsRow{"markerInCommandIsSkipped", "\x01MARK\x02x\nNo\nMARK\nAnn\n", "{@1}", "Ann"},
        FieldsRow{"atMostNineValues", "MARK\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", "{@9}", "9"},
        FieldsRow{"emptySourceDoesNothing", "", "{@1}", "{@1}"}),
    RowName<FieldsRow>);

}  // namespace
