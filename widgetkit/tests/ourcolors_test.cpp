// The colour table and the named colour entries: what each entry resolves
// to, a changed table entry reaching the entries and the windows that draw
// from it, and numbers outside the table drawn in the default colour.
#include "widgetkit/OurColors.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/sysmetrics.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads and writes one colour table through free functions and compares what comes back by number
// and by named entry. The parameterised rows expect a named entry to equal either a system colour
// or a standard table colour, and they write nothing. The fixture's tests change the table, which
// outlives a single test, so the fixture's destructor resets it even when an ASSERT has ended the
// body early. Without that, a later row compared with the standard colours could see a changed
// entry.
class COurColorsTest : public ::testing::Test {
protected:
    ~COurColorsTest() override { ResetOurColors(); }
};

struct NamedRow {
    const char* name;
    int entry;
    const char* entryName;
    int sysColor;        // -1: a table colour
    // Read when sysColor is negative; the system colour rows carry 0 here as filler.
    int tableIndex;
};

class NamedColors : public ::testing::TestWithParam<NamedRow> {};

TEST_P(NamedColors, ResolveToTheTableOrTheSystemColour)
{
    const NamedRow& row = GetParam();
    const CNamedColorEntry* entry = GetNamedColorEntry(row.entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, row.entryName);
    EXPECT_EQ(entry->nCurrent, entry->nDefault);
    // System colour numbers start at 0, so the test is for >= 0 and -1 marks a table row:
    // sizeBarIsRed has -1 and 9 and expects GetStandardColor(9).
    const COLORREF expected = row.sysColor >= 0 ? GetSysColor(row.sysColor) : GetStandardColor(row.tableIndex);
    EXPECT_EQ(GetNamedColor(row.entry), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, NamedColors,
    ::testing::Values(NamedRow{"selectorHighlightFollowsTheDesktop", NC_SELECTOR_HIGHLIGHT, "Selector Highlight",
                               COLOR_HIGHLIGHT, 0},
                      NamedRow{"sizeBarIsRed", NC_SELECTOR_SIZE_BAR, "Selector Size Bar", -1, 9},
                      NamedRow{"notFoundBoxesAreBlack", NC_SEARCH_MAP_BOXES_NOT_FOUND, "Search Map Boxes Not Found", -1, 0},
                      NamedRow{"buttonOutlineIsTheShadow", NC_CALENDAR_BUTTON_OUTLINE, "Calendar Button Outline",
                               COLOR_BTNSHADOW, 0},
                      NamedRow{"holidayIsMaroon", NC_CALENDAR_HOLIDAY, "Calendar Holiday", -1, 1},
                      NamedRow{"linksAreWindowText", NC_HYPERTEXT_LINKS, "Hypertext Links", COLOR_WINDOWTEXT, 0}),
    RowName<NamedRow>);

TEST(NamedColorList, HasThirtyOneEntriesAndOnlyTheHotButtonUnflagged)
{
    // NC_COUNT is one past the last entry and gives null, so the loop below, which dereferences
    // without a check, has to stop before it.
    EXPECT_EQ(GetNamedColorEntry(NC_COUNT), nullptr);
    EXPECT_EQ(GetNamedColorEntry(-1), nullptr);
    EXPECT_EQ(NC_COUNT, 31);
    for (int i = 0; i < NC_COUNT; ++i)
        EXPECT_EQ(GetNamedColorEntry(i)->nFlag, i == NC_CALENDAR_HOT_BUTTON ? 0 : 1) << i;
}

TEST_F(COurColorsTest, AChangedEntryReachesTheNamedColoursAndRepaintsTheWindowsThatDrawIt)
{
    CWnd drawing, other;
    ASSERT_TRUE(drawing.CreateEx(0, WS_POPUP, "", CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, WS_POPUP, "", CRect(0, 0, 10, 10), nullptr, 0));
    // Only this window is registered; the other one is the control that must stay unpainted.
    AddColorTableWindow(drawing.GetSafeHwnd());
    // Counts are taken after creation, so the checks measure just what the colour changes add.
    const int before = drawing.GetInvalidateCount();
    const int otherBefore = other.GetInvalidateCount();
    SetOurColor(9, RGB(200, 10, 20));
    EXPECT_EQ(GetOurColor(9), RGB(200, 10, 20));
    EXPECT_EQ(GetNamedColor(NC_SELECTOR_SIZE_BAR), RGB(200, 10, 20));
    // Two named entries draw on table entry 9, so one change has to show in both.
    EXPECT_EQ(GetNamedColor(NC_MARKUP_MODE_INSERTED_TEXT), RGB(200, 10, 20));
    EXPECT_GT(drawing.GetInvalidateCount(), before);
    EXPECT_EQ(other.GetInvalidateCount(), otherBefore);
    RemoveColorTableWindow(drawing.GetSafeHwnd());
    SetOurColor(9, RGB(1, 2, 3));
    // Still one above the start: the first change added one repaint, and the second, made after
    // the removal, added none.
    EXPECT_EQ(drawing.GetInvalidateCount(), before + 1);
    ResetOurColors();
    EXPECT_EQ(GetOurColor(9), RGB(255, 0, 0));
}

TEST_F(COurColorsTest, ANumberOutsideTheTableGivesTheDefaultColourAndTraces)
{
    std::vector<std::string> traces;
    // The sink writes into traces by reference, so traces is declared first and outlives it.
    logbook::CSinkToken sink([&](const logbook::Line& line) {
        if (line.kind == logbook::LineKind::Trace)
            traces.push_back(line.text);
    });
    EXPECT_EQ(GetOurColor(16, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_TRUE(traces.empty());   // the default colour is a choice, not a fault
    EXPECT_EQ(GetOurColor(40, RGB(1, 2, 3)), RGB(1, 2, 3));
    // With no second argument the default colour is 0.
    EXPECT_EQ(GetOurColor(-3), 0u);
    // One trace each for 40 and -3.
    EXPECT_EQ(traces.size(), 2u);
    // Number 16 may be read silently but not written: the attempt is traced, and entry 15, the
    // last in the table, keeps its white.
    SetOurColor(16, RGB(9, 9, 9));
    EXPECT_EQ(traces.size(), 3u);
    EXPECT_EQ(GetOurColor(15), RGB(255, 255, 255));
}

}  // namespace
