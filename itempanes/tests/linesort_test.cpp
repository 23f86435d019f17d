// The note window's line sort: where the header and the data lines are,
// how keys of each type order, and the sort through a note's editor with
// lines of any length.
#include "itempanes/LineSort.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/tests/editor_fixture.h"
#include "itempanes/tests/window_fixture.h"

#include "platform/wintypes/date.h"
#include "plaintools/WinDateTime.h"

#include <gtest/gtest.h>

using namespace itempanes_test;

namespace {

// Lines count from 0 and last belongs to the range. A row with sort false leaves first, last,
// column and descending unread, so its zeros are mere fillers.
struct PlanRow {
    const char* name;
    std::vector<std::string> lines;
    bool sort;
    long first, last;
    int column;
    bool descending;
};

class LinePlans : public ::testing::TestWithParam<PlanRow> {};

TEST_P(LinePlans, FindTheHeaderAndTheDataLines)
{
    const PlanRow& row = GetParam();
    const CLines::Plan plan = CLines(row.lines).MakePlan();
    EXPECT_EQ(plan.bSort, row.sort);
    if (!row.sort)
        return;
    EXPECT_EQ(plan.nFirst, row.first);
    EXPECT_EQ(plan.nLast, row.last);
    EXPECT_EQ(plan.nColumn, row.column);
    EXPECT_EQ(plan.bDescending, row.descending);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LinePlans,
    ::testing::Values(
        PlanRow{"oneLine", {"only"}, false, 0, 0, 0, false},
        PlanRow{"oneDataLine", {"Name   +", "", "x"}, false, 0, 0, 0, false},
        PlanRow{"plusInTheFirstLine", {"Name   +", "", "d", "b", "c", "a"}, true, 2, 5, 7, false},
        PlanRow{"minusInsideADate", {"On 2024-05-01 list", "b", "a"}, true, 1, 2, 7, true},
        PlanRow{"markerAfterTheBlankLine", {"Title", "", "   -", "a", "c", "b"}, true, 3, 5, 3, true},
        PlanRow{"noMarkerAfterTheBlankLine", {"Title", "", "b", "a"}, true, 2, 3, 0, false},
        PlanRow{"noMarkerNoBlank", {"b", "c", "a"}, true, 0, 2, 0, false},
        PlanRow{"trailingBlanksAreOutside", {"b", "a", "", ""}, true, 0, 1, 0, false},
        PlanRow{"blankInsideTheRange", {"x +", "", "b", "", "a"}, true, 2, 4, 2, false},
        // The column counts characters, not bytes.
        PlanRow{"columnInCharacters", {"Größe +", "", "b", "a"}, true, 2, 3, 6, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinePlansQuestion, NamesTheLinesAndTheColumnFromOne)
{
    CLines lines({"1234567+", "", "d", "b", "c", "a"});
    EXPECT_EQ(CLines::Question(lines.MakePlan()), "Sort 4 data lines by column 8?");
}

// Returns the whole list, header and blank lines included, so a test also sees that lines outside
// the plan kept their places.
std::vector<std::string> Sorted(std::vector<std::string> lines, CLines::SortType* type = nullptr)
{
    CLines list(std::move(lines));
    const CLines::SortType t = list.Sort(list.MakePlan());
    if (type)
        *type = t;
    std::vector<std::string> out;
    for (long i = 0; i < list.Count(); ++i)
        out.push_back(list.Text(i));
    return out;
}

// Keys are built by the date formatter, so the expectations hold no date spelling of their own.
std::string Date(int y, int m, int d)
{
    return WinDateTime::GetDate(CDate(y, m, d), 0);
}

TEST(LineSorts, NumbersAscendWithTheNumberlessFirst)
{
    CLines::SortType type = CLines::NoType;
    // As text "10" would come before "3". The order -5, 3, 10 shows that the keys were compared by
    // value.
    EXPECT_EQ(Sorted({"+", "", "10", "-5", "3", "none"}, &type),
              (std::vector<std::string>{"+", "", "none", "-5", "3", "10"}));
    EXPECT_EQ(type, CLines::ByNumber);
}

TEST(LineSorts, TextIgnoresCase)
{
    CLines::SortType type = CLines::NoType;
    EXPECT_EQ(Sorted({"beta", "Alpha", "gamma"}, &type), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(type, CLines::ByText);
    EXPECT_EQ(Sorted({"-", "", "beta", "Alpha", "gamma"}),
              (std::vector<std::string>{"-", "", "gamma", "beta", "Alpha"}));
}

TEST(LineSorts, DatesPutLinesWithoutADateLastAndTheFirstDataLineDecides)
{
    // A short line before the first dated one and a line of numbers: both
    // sort as dates, after every dated line.
    const std::string header = "Item      +";
    // The key column is 10, where the header has its '+'. "short" ends before it, so "tax" is the
    // first line with a key there and makes this a date sort. "count" has 12 at that column, which
    // is no date, and it stays behind "short" as it came.
    EXPECT_EQ(Sorted({header, "", "short", "tax       " + Date(2024, 3, 5), "rent      " + Date(2023, 12, 1),
                      "count     12"}),
              (std::vector<std::string>{header, "", "rent      " + Date(2023, 12, 1),
                                        "tax       " + Date(2024, 3, 5), "short", "count     12"}));
}

TEST(LineSorts, NoLineReachingTheColumnSortsNothing)
{
    // Starts as ByText so that the NoType expected below has to come from the sort itself.
    CLines::SortType type = CLines::ByText;
    EXPECT_EQ(Sorted({"header        +", "", "b", "a"}, &type), (std::vector<std::string>{"header        +", "", "b", "a"}));
    EXPECT_EQ(type, CLines::NoType);
}

class NoteSort : public WindowFixture {};

TEST_F(NoteSort, LongLinesSortWholeAndEveryLineGoesBackToItsOwnPlace)
{
    // Two keys that differ only after their 1500th character, and a blank
    // line inside the data.
    const std::string longB = "row " + std::string(1500, 'x') + "b";
    const std::string longA = "row " + std::string(1500, 'x') + "a";
    m_pFirst->SetText("Key +\r\r" + longB + "\r\r" + longA + "\rrow c");
    CNoteTxWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    wnd.OnCmdMsg(CNoteTxWnd::ID_SORT_LINES, 0, nullptr, nullptr);
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0], "Sort 4 data lines by column 5?");
    EXPECT_EQ(Lines(*wnd.GetEditorWnd()), "Key +|||row c|" + longA + "|" + longB);
}

TEST_F(NoteSort, ACancelledQuestionLeavesTheNoteAlone)
{
    m_pFirst->SetText("b\ra\rc");
    CNoteTxWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    // The queued answer serves one question. The second OnSort finds none queued, gets the default
    // and sorts.
    m_Prompt.QueueAnswer(IDCANCEL);
    wnd.OnSort();
    EXPECT_EQ(Lines(*wnd.GetEditorWnd()), "b|a|c");
    wnd.OnSort();
    EXPECT_EQ(Lines(*wnd.GetEditorWnd()), "a|b|c");
    // The sort has to count as an edit of the note, or the new order would not show as a change to
    // be saved.
    EXPECT_TRUE(wnd.GetEditorWnd()->GetModify());
}

}  // namespace
