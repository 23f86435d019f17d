/*
 * Checks how CCaptionInfo edits a text whose cells are divided by tabs, and which changes it
 * reports to its owner. A table gives each edit a starting text, one operation, the text expected
 * and the answer expected, and a single parameterised test runs all rows. CRecordingOwner keeps
 * the notifications in the order they come, so a test can compare the whole sequence and notice a
 * missing or a doubled one. The owner has to be attached after the starting text is set, or that
 * first change would be recorded as well. Separate tests cover reading cells, colours, styles and
 * assignment.
 */
#include "corestore/tree/CaptionInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class CRecordingOwner : public CContentOwner {
public:
    // Keeps the number alone and drops the second argument, so these tests say nothing about what
    // is passed along with a notification.
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf*) override { calls.push_back(notification); }
    std::vector<int> calls;
};

// In each row of the table the answer is true exactly when before and after differ, so an
// operation that finds nothing to change has to answer false.
struct CellCase {
    const char* name;
    const char* before;
    std::function<bool(CCaptionInfo&)> operation;
    const char* after;
    bool answer;
};

void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

// SwapCells takes the left cell of the pair: 2 swaps "c" with the absent cell 3, which counts as
// empty, giving "a\tb\t\tc". JoinCells takes the index of the tab; in "a \tb" a blank already
// stands before the tab, so the tab goes and no second blank is added. The names become test names
// and have to stay unique.
const CellCase kCells[] = {
    {"swapFirstTwo", "a\tb\tc", [](CCaptionInfo& c) { return c.SwapCells(0); }, "b\ta\tc", true},
    {"swapLastTwo", "a\tb\tc", [](CCaptionInfo& c) { return c.SwapCells(1); }, "a\tc\tb", true},
    {"swapLastMovesBehindEmpty", "a\tb\tc", [](CCaptionInfo& c) { return c.SwapCells(2); }, "a\tb\t\tc", true},
    {"swapBeyondTheCells", "a\tb\tc", [](CCaptionInfo& c) { return c.SwapCells(4); }, "a\tb\tc", false},
    {"deleteMiddleWithSeparator", "a\tb\tc", [](CCaptionInfo& c) { return c.DeleteCell(1, true); }, "a\tc", true},
    {"deleteFirstWithSeparator", "a\tb\tc", [](CCaptionInfo& c) { return c.DeleteCell(0, true); }, "b\tc", true},
    {"deleteWithoutSeparator", "a\tb\tc", [](CCaptionInfo& c) { return c.DeleteCell(1, false); }, "a\t\tc", true},
    {"deleteMissingCell", "a\tb\tc", [](CCaptionInfo& c) { return c.DeleteCell(5, true); }, "a\tb\tc", false},
    {"joinWithSpace", "a\tb\tc", [](CCaptionInfo& c) { return c.JoinCells(0, true); }, "a b\tc", true},
    {"joinWithoutSpace", "a\tb\tc", [](CCaptionInfo& c) { return c.JoinCells(1, false); }, "a\tbc", true},
    {"joinNextToABlankRemovesTheTab", "a \tb", [](CCaptionInfo& c) { return c.JoinCells(0, true); }, "a b", true},
    {"joinWithoutSuchTab", "a\tb", [](CCaptionInfo& c) { return c.JoinCells(1, true); }, "a\tb", false},
    {"setReplacesACell", "a\tb\tc", [](CCaptionInfo& c) { return c.SetCell(1, "x", false); }, "a\tx\tc", true},
    {"setAppendsMissingCells", "a", [](CCaptionInfo& c) { return c.SetCell(2, "x", false); }, "a\t\tx", true},
    {"setEmptyMissingCellChangesNothing", "a", [](CCaptionInfo& c) { return c.SetCell(2, "", false); }, "a",
     false},
    {"setEmptyMissingCellEvenIfEmpty", "a", [](CCaptionInfo& c) { return c.SetCell(2, "", true); }, "a\t\t", true},
    {"setEmptyCellToEmpty", "a\t\tc", [](CCaptionInfo& c) { return c.SetCell(1, "", true); }, "a\t\tc", false},
    {"insertAtTheFirstCell", "a\tb", [](CCaptionInfo& c) { return c.InsertCell(0, "x", false); }, "x\ta\tb", true},
    {"insertAtANegativeCell", "a\tb", [](CCaptionInfo& c) { return c.InsertCell(-1, "x", false); }, "x\ta\tb",
     true},
    {"insertBeyondAppends", "a", [](CCaptionInfo& c) { return c.InsertCell(2, "x", false); }, "a\t\tx", true},
};

class CaptionCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(CaptionCells, GiveTheirResult)
{
    const CellCase& c = GetParam();
    CCaptionInfo caption;
    caption.SetCaption(c.before);
    CRecordingOwner owner;
    caption.SetOwner(&owner);
    EXPECT_EQ(c.operation(caption), c.answer);
    EXPECT_EQ(caption.GetCaption(), c.after);
    // One side has to be a std::string: comparing the two const char pointers would compare
    // addresses, not texts.
    bool changed = std::string(c.before) != c.after;
    // One edit gives one notification, even where it adds several tabs, as in "a" to "a\t\tx".
    EXPECT_EQ(owner.calls, changed ? std::vector<int>{QN_CAPTION_TEXT} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptionCells, ::testing::ValuesIn(kCells),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionInfo, CellsAreReadBetweenTabs)
{
    CCaptionInfo caption;
    caption.SetCaption("a\t\tc");
    EXPECT_EQ(caption.GetCell(0), "a");
    EXPECT_EQ(caption.GetCell(1), "");
    EXPECT_EQ(caption.GetCell(2), "c");
    // A cell past the end reads as empty, just like the empty cell 1, so GetCell alone cannot tell
    // the two apart.
    EXPECT_EQ(caption.GetCell(3), "");
}

TEST(CaptionInfo, ColoursOutsideThePaletteBecomeTheDefault)
{
    CCaptionInfo caption;
    CRecordingOwner owner;
    caption.SetOwner(&owner);
    EXPECT_TRUE(caption.SetCaptionColor(static_cast<OURCOLOR>(3)));
    EXPECT_TRUE(caption.SetCaptionColor(static_cast<OURCOLOR>(20)));
    EXPECT_EQ(caption.GetCaptionColor(), OC_DEFAULT);
    // By now the colour is OC_DEFAULT, and -1 is turned into the default too, so nothing changes:
    // the answer is false and no third notification follows.
    EXPECT_FALSE(caption.SetCaptionColor(static_cast<OURCOLOR>(-1)));
    EXPECT_EQ(owner.calls, (std::vector<int>{QN_CAPTION_COLOR, QN_CAPTION_COLOR}));
}

TEST(CaptionInfo, EachStyleReportsItsOwnNumberOnce)
{
    CCaptionInfo caption;
    CRecordingOwner owner;
    caption.SetOwner(&owner);
    EXPECT_TRUE(caption.SetBold(true));
    EXPECT_FALSE(caption.SetBold(true));
    caption.SetItalic(true);
    caption.SetUnderline(true);
    caption.SetStrikeout(true);
    caption.SetSubscript(true);
    caption.SetSuperscript(true);
    EXPECT_EQ(owner.calls, (std::vector<int>{QN_CAPTION_BOLD, QN_CAPTION_ITALIC, QN_CAPTION_UNDERLINE,
                                           QN_CAPTION_STRIKEOUT, QN_CAPTION_SUBSCRIPT, QN_CAPTION_SUPERSCRIPT}));
    // 0x3F is six set bits, one for each of the six styles switched on above.
    EXPECT_EQ(caption.GetFlags().GetFlags(), 0x3Ful);
    EXPECT_TRUE(caption.SetItalic(false));
    EXPECT_FALSE(caption.IsItalic());
    EXPECT_TRUE(caption.IsBold());
}

TEST(CaptionInfo, AssignmentCopiesTheValueButKeepsTheOwner)
{
    CRecordingOwner first, second;
    CCaptionInfo a, b;
    a.SetOwner(&first);
    b.SetOwner(&second);
    b.SetCaption("b");
    b.SetBold(true);
    second.calls.clear();
    a = b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetOwner(), &first);
    // Assignment changes the value of a without telling its owner, unlike the setters.
    EXPECT_TRUE(first.calls.empty());
    b.SetCaption("B");
    EXPECT_NE(a, b) << "texts compare exactly";
}

}  // namespace
