// Horizontal scrolling: the column is as wide as the widest row painted in
// view, the rows and everything that hits them follow the scroll position.
#include "selector/tests/SelectorFixture.h"

#include "corestore/tests/support/FakeOptions.h"
#include "platform/wintypes/clock.h"
#include "selector/SelectorEdit.h"

#include <gtest/gtest.h>

namespace selectortest {
namespace {

// Checks the sideways scroll position, first on a bare CSelectorRowView and then through the whole
// window. In the window tests the order matters: OnSize sets the visible width, PaintAll measures
// the rows, and OnIdle(2) then fits the column to the widest one in view; before that the column
// is too narrow to scroll. Key, edit, drag and tip tests build on this state and compare against
// the position, which runs from 0 to the column width less the client width.
struct HRangeCase {
    const char* name;
    int column, client, scrollBy;
    bool range;
    int max, pos;
};

class SelectorHRange : public ::testing::TestWithParam<HRangeCase> {};

// With a column of 500 and a client width of 300 the range ends at 499, the last pixel, and the
// position can reach 500 - 300 = 200: a scroll by 1000 stops there and one by -10 stays at 0. A
// column of 300 or less has no range, and its maximum is reported as 0.
TEST_P(SelectorHRange, ThePositionStaysWithinTheColumnLessTheClientWidth)
{
    const HRangeCase& c = GetParam();
    CSelectorRowView view;
    view.SetClientWidth(c.client);
    view.SetColumnWidth(c.column);
    view.ScrollHorizontal(c.scrollBy);
    // Starting at -1 shows that the values are filled in even when the call returns false.
    int nMin = -1, nMax = -1, nPage = -1;
    EXPECT_EQ(view.GetHScrollRange(nMin, nMax, nPage), c.range);
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, c.max);
    EXPECT_EQ(nPage, c.client);
    EXPECT_EQ(view.GetHScrollPos(), c.pos);
}

INSTANTIATE_TEST_SUITE_P(
    Range, SelectorHRange,
    ::testing::Values(HRangeCase{"ColumnFits", 300, 300, 50, false, 0, 0},
                      HRangeCase{"NarrowerColumn", 200, 300, 50, false, 0, 0},
                      HRangeCase{"WiderColumnScrolls", 500, 300, 50, true, 499, 50},
                      HRangeCase{"StopsAtTheRightEnd", 500, 300, 1000, true, 499, 200},
                      HRangeCase{"StopsAtTheLeftEdge", 500, 300, -10, true, 499, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is the column less the client width, and it is applied again at each change of either:
// 800 - 300 = 500, then 600 - 300 = 300, then 600 - 500 = 100, and 0 once the column of 400 is
// narrower than the window.
TEST(SelectorHRangeShrink, ANarrowerColumnOrAWiderWindowPullsThePositionBack)
{
    CSelectorRowView view;
    view.SetClientWidth(300);
    view.SetColumnWidth(800);
    view.ScrollHorizontal(500);
    ASSERT_EQ(view.GetHScrollPos(), 500);
    view.SetColumnWidth(600);
    EXPECT_EQ(view.GetHScrollPos(), 300);
    view.SetClientWidth(500);
    EXPECT_EQ(view.GetHScrollPos(), 100);
    view.SetColumnWidth(400);
    EXPECT_EQ(view.GetHScrollPos(), 0);
}

// Rows: root, Garden, Roses, Beds, Tools, Spade, Kitchen, Bread; Beds gets
// a caption far wider than the window.
class SelectorHScrollTest : public SelectorTest {
protected:
    SelectorHScrollTest()
    {
        m_pBeds->SetCaption(std::string(150, 'W'));
        m_wnd.UpdateAll();
        // A memory device context lets the rows be painted and measured without a window on
        // screen; the destructor frees it.
        m_dc = CreateCompatibleDC(nullptr);
        m_nRowHeight = m_wnd.GetItemHeight();
        m_wnd.SetRowMetrics({m_nRowHeight, 1, m_wnd.GetIndent(), 23});
    }
    ~SelectorHScrollTest() override { DeleteDC(m_dc); }

    // Paints every row as the screen does, across the column; the widest.
    int PaintAll()
    {
        int w = 0;
        // DrawItem returns the width the row took, so the loop gives the same maximum that the
        // idle pass should find when all rows are in view.
        for (int i = 0; i < m_wnd.GetCount(); ++i)
            w = std::max(w, m_wnd.DrawItem(m_dc, i, RECT{0, 0, m_view.GetColumnWidth(), m_nRowHeight}, false));
        return w;
    }

    HDC m_dc = nullptr;
    int m_nRowHeight = 0;
};

TEST_F(SelectorHScrollTest, TheIdlePassFitsTheColumnToTheWidestPaintedRowInView)
{
    m_wnd.OnSize(300, 20 * m_nRowHeight);
    const int nWidest = PaintAll();
    ASSERT_GT(nWidest, 600);
    // The return value 1 asks for another idle call and 0 ends them. The column keeps its starting
    // width until the call with count 2.
    EXPECT_EQ(m_wnd.OnIdle(1), 1);
    EXPECT_EQ(m_view.GetColumnWidth(), 200) << "counts 1 and 3 only scroll the current row into view";
    EXPECT_EQ(m_wnd.OnIdle(2), 0);
    EXPECT_EQ(m_view.GetColumnWidth(), nWidest);
    EXPECT_EQ(m_wnd.GetHScrollPos(), 0);

    // Far more than the column holds, so the position stops at the right end.
    m_view.ScrollHorizontal(10000);
    EXPECT_EQ(m_wnd.GetHScrollPos(), nWidest - 300);
    // The wide caption is gone: the column falls back to the window's width.
    m_pBeds->SetCaption("Beds");
    // The widths come from painting, so the rows must be painted again before the idle pass can
    // see that the wide one is gone. The column then falls to the client width and not below it,
    // and the position goes back to 0.
    m_wnd.UpdateAll();
    PaintAll();
    m_wnd.OnIdle(2);
    EXPECT_EQ(m_view.GetColumnWidth(), 300);
    EXPECT_EQ(m_wnd.GetHScrollPos(), 0);
    int nMin = 0, nMax = 0, nPage = 0, nPos = -1;
    EXPECT_FALSE(m_wnd.GetHScrollInfo(nMin, nMax, nPage, nPos));
}

TEST_F(SelectorHScrollTest, ARowOutOfViewDoesNotWidenTheColumnButOneHalfShownDoes)
{
    m_view.SetCountPerPage(3);  // root, Garden, Roses; Beds is the fourth row
    m_wnd.OnSize(300, 3 * m_nRowHeight);
    const int nWidest = PaintAll();
    m_wnd.OnIdle(2);
    EXPECT_EQ(m_view.GetColumnWidth(), 300);

    // Nothing is painted again here: the width of Beds is known from PaintAll, and half a row more
    // of height is enough to bring it into the measure.
    m_wnd.OnSize(300, 3 * m_nRowHeight + m_nRowHeight / 2);
    m_wnd.OnIdle(2);
    EXPECT_EQ(m_view.GetColumnWidth(), nWidest) << "the row under the bottom edge counts";
}

TEST_F(SelectorHScrollTest, RightScrollsAPageAtATimeThenGoesToTheNextRowBackAtTheLeftEdge)
{
    m_wnd.OnSize(300, 20 * m_nRowHeight);
    m_wnd.MakeCurrent(Row(m_pRoses));
    const int nWidest = PaintAll();
    m_wnd.OnIdle(2);
    ASSERT_EQ(m_view.GetColumnWidth(), nWidest);

    // A page is the client width, so the first step goes from 0 to 300 and the current row stays.
    m_wnd.OnKeyDown(VK_RIGHT, false, false, false);
    EXPECT_EQ(m_wnd.GetHScrollPos(), 300);
    EXPECT_EQ(Current(), "Roses");
    // The last step may be shorter than a page. The bound of 10 ends the loop if the position
    // stops moving.
    for (int i = 0; i < 10 && m_wnd.GetHScrollPos() < nWidest - 300; ++i)
        m_wnd.OnKeyDown(VK_RIGHT, false, false, false);
    ASSERT_EQ(m_wnd.GetHScrollPos(), nWidest - 300);
    EXPECT_EQ(Current(), "Roses");

    // Left scrolls back a page before it goes to the parent.
    m_wnd.OnKeyDown(VK_LEFT, false, false, false);
    EXPECT_EQ(m_wnd.GetHScrollPos(), std::max(nWidest - 600, 0));
    EXPECT_EQ(Current(), "Roses");
    // Back to the right end, the place from which Right moves to the next row instead of
    // scrolling.
    m_view.ScrollHorizontal(10000);

    m_wnd.OnKeyDown(VK_RIGHT, false, false, false);
    EXPECT_EQ(Current(), m_pBeds->GetCaption());
    EXPECT_EQ(m_wnd.GetHScrollPos(), 0);
}

TEST_F(SelectorHScrollTest, EditingScrollsTheCaptionBackIntoViewAndTheEditorAndHitsFollowThePosition)
{
    m_wnd.OnSize(300, 20 * m_nRowHeight);
    PaintAll();
    m_wnd.OnIdle(2);
    const int nBeds = Row(m_pBeds);
    int left0 = 0, right0 = 0;
    // Taken at position 0, so these are also the caption's limits within the column; the right one
    // is the column's edge.
    ASSERT_TRUE(m_wnd.GetEditRect(nBeds, left0, right0));
    EXPECT_EQ(right0, m_view.GetColumnWidth());

    m_view.ScrollHorizontal(120);
    int left = 0, right = 0;
    ASSERT_TRUE(m_wnd.GetEditRect(nBeds, left, right));
    EXPECT_EQ(left, left0 - 120);
    EXPECT_EQ(right, right0 - 120);
    // The count is one past the last row and has no edit rectangle.
    EXPECT_FALSE(m_wnd.GetEditRect(m_wnd.GetCount(), left, right));

    m_wnd.MakeCurrent(nBeds);
    ASSERT_TRUE(m_wnd.EnterEditMode(false));
    EXPECT_EQ(m_wnd.GetHScrollPos(), 0) << "the caption's column 0 starts at the left edge";

    // Scrolling by the bar ends editing and keeps the text typed.
    m_wnd.GetSelectorEditCtrl()->SetText("Raised beds");
    m_wnd.GetSelectorEditCtrl()->SetModified();
    m_wnd.OnHScroll(40);
    EXPECT_FALSE(m_wnd.InEditMode());
    EXPECT_EQ(m_pBeds->GetCaption(), "Raised beds");
}

// ---- Scrolling during a drag ---------------------------------------------------------

TEST_F(SelectorHScrollTest, ADragScrollsARowAtATimeUpAndDownWhileRowsRemain)
{
    m_view.SetCountPerPage(3);
    m_wnd.OnSize(300, 3 * m_nRowHeight);
    EXPECT_FALSE(m_wnd.DndScroll(DNDSCROLL_UP, CPoint()));
    std::vector<int> tops;
    // The loop ends when DndScroll returns false. With 8 rows and 3 in view the last top row is 8
    // - 3 = 5.
    while (m_wnd.DndScroll(DNDSCROLL_DOWN, CPoint()))
        tops.push_back(m_view.GetTopIndex());
    EXPECT_EQ(tops, (std::vector<int> {1, 2, 3, 4, 5}));  // 8 rows, 3 in view
    EXPECT_TRUE(m_wnd.DndScroll(DNDSCROLL_UP, CPoint()));
    EXPECT_EQ(m_view.GetTopIndex(), 4);
    EXPECT_FALSE(m_wnd.DndScroll(DNDSCROLL_NONE, CPoint()));
}

TEST_F(SelectorHScrollTest, ADragScrollsLeftAndRightByARowHeightOnlyWhileTheColumnIsWider)
{
    m_wnd.OnSize(300, 20 * m_nRowHeight);
    EXPECT_FALSE(m_wnd.DndScroll(DNDSCROLL_RIGHT, CPoint())) << "the column fits before the idle pass";
    const int nWidest = PaintAll();
    m_wnd.OnIdle(2);
    ASSERT_EQ(m_view.GetColumnWidth(), nWidest);
    // At position 0 there is nothing to the left, although the column is wider than the window.
    EXPECT_FALSE(m_wnd.DndScroll(DNDSCROLL_LEFT, CPoint()));
    EXPECT_TRUE(m_wnd.DndScroll(DNDSCROLL_RIGHT, CPoint()));
    EXPECT_EQ(m_wnd.GetHScrollPos(), m_nRowHeight);
    // Down cannot move, as all 8 rows fit into the height of 20, but the step to the right alone
    // makes the result true.
    EXPECT_TRUE(m_wnd.DndScroll(DNDSCROLL_RIGHT | DNDSCROLL_DOWN, CPoint()));
    EXPECT_EQ(m_wnd.GetHScrollPos(), 2 * m_nRowHeight);
    EXPECT_EQ(m_view.GetTopIndex(), 0) << "every row is in view";
    int nSteps = 0;
    // The last step may be shorter than a row height, as the position stops at the right end. The
    // count only guards against an endless loop.
    while (m_wnd.DndScroll(DNDSCROLL_RIGHT, CPoint()) && nSteps < 1000)
        ++nSteps;
    EXPECT_EQ(m_wnd.GetHScrollPos(), nWidest - 300);
    EXPECT_TRUE(m_wnd.DndScroll(DNDSCROLL_LEFT, CPoint()));
    EXPECT_EQ(m_wnd.GetHScrollPos(), nWidest - 300 - m_nRowHeight);
}

// One call of the drop target: where the drag is, the clock's tick at that moment, and whether the
// call must report a scroll.
struct AutoScrollStep {
    int x, y;
    unsigned long tick;
    bool scrolled;
};

// Through the window's drop target, as a drag that rests is told.
TEST_F(SelectorHScrollTest, ADragRestingNearAnEdgeScrollsAfterTheDelayThenOncePerInterval)
{
    // The clock moves only when the test sets it, so the delay and the interval are measured
    // exactly.
    wintypes::CScopedManualClock clock(0);
    m_view.SetCountPerPage(3);
    const int h = 3 * m_nRowHeight;
    ASSERT_TRUE(m_wnd.CreateEx(0, WS_POPUP, "", RECT{0, 0, 300, h}, nullptr, 0));
    m_wnd.OnSize(300, h);
    ASSERT_NE(m_wnd.GetDropTarget(), nullptr);
    CDndDropTarget& target = *m_wnd.GetDropTarget();
    const int nInset = COleDropTarget::nScrollInset;
    // The scrolling band lies inside the window's edges: the last pixel line is in it, and a point
    // nInset further up is out. A corner lies in two bands and gives both directions.
    EXPECT_EQ(target.GetScrollMode(CPoint(150, h / 2)), DNDSCROLL_NONE);
    EXPECT_EQ(target.GetScrollMode(CPoint(150, h - 1)), DNDSCROLL_DOWN);
    EXPECT_EQ(target.GetScrollMode(CPoint(150, h - nInset - 1)), DNDSCROLL_NONE);
    EXPECT_EQ(target.GetScrollMode(CPoint(nInset - 1, 0)), DNDSCROLL_LEFT | DNDSCROLL_UP);
    EXPECT_EQ(target.GetScrollMode(CPoint(299, h / 2)), DNDSCROLL_RIGHT);
    EXPECT_EQ(target.GetScrollMode(CPoint(300, h / 2)), DNDSCROLL_NONE) << "outside the window";
    // More than 50 ticks must pass. The delay from 1000 is not over at 1050 but is at 1051; the
    // next step waits from 1051, so 1100 is too early and 1102 is enough. A new edge at 1103, or a
    // return to one at 1301, starts the delay afresh.
    const std::vector<AutoScrollStep> steps {
        {150, h - 2, 1000, false},  // the delay starts
        {150, h - 2, 1050, false},
        {150, h - 2, 1051, true},   // then a step per interval
        {150, h - 2, 1100, false},
        {150, h - 2, 1102, true},
        {150, 2, 1103, false},      // another edge: the delay again
        {150, 2, 1154, true},
        {150, h / 2, 1300, false},  // away from the edges
        {150, 2, 1301, false},
        {150, 2, 1352, true},
    };
    std::vector<int> tops;
    for (const AutoScrollStep& step : steps) {
        clock.Set(step.tick);
        // The effect may carry other bits, so only the scroll bit is looked at.
        const bool bScrolled = (target.OnDragScroll(&m_wnd, 0, CPoint(step.x, step.y)) & DROPEFFECT_SCROLL) != 0;
        EXPECT_EQ(bScrolled, step.scrolled) << "at " << step.tick;
        tops.push_back(m_view.GetTopIndex());
    }
    // Two steps down take the top row from 0 to 2, and the two steps up, at 1154 and 1352, bring
    // it back to 0.
    EXPECT_EQ(tops, (std::vector<int> {0, 0, 1, 1, 2, 2, 1, 1, 1, 0}));
}

TEST_F(SelectorHScrollTest, AWideCaptionsTipComesWhenTheScrollPositionHidesPartOfIt)
{
    testsupport::CFakeOptions options;
    options.SetFlag("SelectorGroup", "SelectorShowIconTips", true);
    m_Doc.SetOptions(&options);
    m_wnd.OnSize(300, 20 * m_nRowHeight);
    PaintAll();
    m_wnd.OnIdle(2);
    const CSelectorItem& roses = *m_wnd.GetItem(Row(m_pRoses));
    const int nStart = roses.GetCaptionStartPos(), nEnd = roses.GetSelectorTextEndPos(true);
    // Room for the scroll by 5 below: the caption's start must still be in view after it.
    ASSERT_GT(nStart, 10);
    // A window a little narrower than the row cuts its end off; scrolled
    // right by 5 the whole caption is in view again.
    m_wnd.OnSize(nEnd - 5, 20 * m_nRowHeight);
    // One pixel inside the caption, counted from the column's start. GetTipAt takes window
    // positions, so after the scroll by 5 the same pixel is at x - 5.
    const int x = nStart + 1;
    EXPECT_EQ(m_wnd.GetTipAt(Row(m_pRoses), x), "Roses");
    m_view.ScrollHorizontal(5);
    ASSERT_EQ(m_wnd.GetHScrollPos(), 5);
    EXPECT_EQ(m_wnd.GetTipAt(Row(m_pRoses), x - 5), "");
    // Scrolled past its start, the caption is cut at the left.
    m_view.ScrollHorizontal(nStart + 1 - 5);
    // The position is now nStart + 1, so the caption's first pixel is hidden and window position 0
    // falls just inside the caption.
    EXPECT_EQ(m_wnd.GetTipAt(Row(m_pRoses), 0), "Roses");
    // The options are a local of this test while the document belongs to the fixture, so they are
    // detached before they are destroyed.
    m_Doc.SetOptions(nullptr);
}

}  // namespace
}  // namespace selectortest
