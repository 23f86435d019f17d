// Drag and drop in the Selector, headless: the position a point means,
// refusals with their status text, effects by keys, the 200 ms rule, the
// mark, and drops of rows and of outside data.
#include "selector/tests/SelectorFixture.h"

#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/datasource.h"
#include "platform/ui/oledata.h"
#include "platform/wintypes/clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace selectortest {
namespace {

using W = CSelectorWnd;

// Adds to the Selector fixture a clock moved by hand, options of its own and the data source of
// the drag under way. StartDrag begins a drag; the tests then call the window's Dnd methods with
// client points, or go through the drop target with screen points. PreDrop sets the drag's start
// time itself, so no test has to wait.
class SelectorDndTest : public SelectorTest {
protected:
    // A point over the row: x in pixels, dy from the row's top.
    int Y(const CElement* pItem, int dy) const { return m_wnd.GetRowTop(Row(pItem)) + dy; }
    // Turns a row into text the expected values can name: "-" for a null row or a node that is no
    // CElement, "root" for an element without a caption.
    std::string Caption(const CSelectorItem* pRow) const
    {
        const auto* pElement = pRow ? dynamic_cast<const CElement*>(pRow->GetNode()) : nullptr;
        return pElement ? (pElement->GetCaption().empty() ? "root" : pElement->GetCaption()) : "-";
    }
    void StartDrag(CElement* pItem)
    {
        // The ASSERTs leave just this helper, so the calling test runs on after a failure. The
        // source returned below belongs to m_pSource.
        ASSERT_GE(m_wnd.MakeCurrent(Row(pItem)), 0);
        m_pSource.reset(m_wnd.BeginDragOf(Row(pItem)));
        ASSERT_NE(m_pSource, nullptr);
    }
    // Whether the drop at the point may go ahead, so long after the drag's
    // start.
    bool PreDrop(int x, int y, unsigned nMsSinceStart)
    {
        // Sets the start back instead of moving the clock. If the tick count is smaller than
        // nMsSinceStart the unsigned subtraction wraps, and the tick count less the start still
        // gives nMsSinceStart.
        CDnd::dwStartDrag = GetTickCount() - nMsSinceStart;
        return m_wnd.DndPreDrop(nullptr, DROPEFFECT_MOVE, DROPEFFECT_MOVE, CPoint(x, y)) != DROPEFFECT_NONE;
    }
    // The window made, so that it takes drops through its drop target;
    // the screen point of a client point.
    CDndDropTarget& MakeDropTarget()
    {
        EXPECT_TRUE(m_wnd.CreateEx(0, WS_POPUP, "", RECT{0, 0, 300, 400}, nullptr, 0));
        EXPECT_NE(m_wnd.GetDropTarget(), nullptr);
        return *m_wnd.GetDropTarget();
    }
    POINT Screen(int x, int y) const
    {
        POINT point{x, y};
        m_wnd.ClientToScreen(&point);
        return point;
    }
    SelectorDndTest() { m_Doc.SetOptions(&m_options); }
    ~SelectorDndTest() override
    {
        // The members die after this body but before the base's window and document. So the drag
        // ends while m_pSource lives, and the document lets go of m_options here, or it would keep
        // a pointer to a dead object.
        m_wnd.EndDrag();
        m_Doc.SetOptions(nullptr);
    }
    // Time stands still unless advanced, which makes 199 and 200 ms exact.
    wintypes::CScopedManualClock m_clock;
    std::unique_ptr<COleDataSource> m_pSource;
    testsupport::CFakeOptions m_options;
};

// One point and what it must resolve to. x counts from the left of the unscrolled rows. Where row
// is "-", parent and pos are not compared.
struct PointCase {
    const char* name;
    const char* over;   // the row under the point
    int x;
    int dy;             // from the row's top (rows are 17 high)
    const char* row;    // the drop row, "-" for none
    const char* parent;
    InsertPos pos;
};

class SelectorDropPoints : public SelectorDndTest, public ::testing::WithParamInterface<PointCase> {
protected:
    // The case's point, dx pixels further left on screen.
    void Check(int dx)
    {
        const PointCase& c = GetParam();
        int nRow = -1;
        InsertPos pos = 0;
        CSelectorItem* pParent = nullptr;
        // dx is taken off because a view scrolled right by 30 shows the rows 30 pixels further
        // left: x 80 is then at client x 50, and x 20 at -10.
        const CSelectorItem* pRow = m_wnd.DndHelper(c.x - dx, Y(ByCaption(c.over), c.dy), nRow, pos, pParent);
        EXPECT_EQ(Caption(pRow), c.row);
        if (pRow) {
            EXPECT_EQ(Caption(pParent), c.parent);
            EXPECT_EQ(pos, c.pos);
        }
    }
};

TEST_P(SelectorDropPoints, ResolveToARowAPositionAndAParent)
{
    Check(0);
}

TEST_P(SelectorDropPoints, ResolveAlikeWhereTheRowsAreWhenTheViewIsScrolledRight)
{
    // A column of 400 in a client area of 100 leaves 300 pixels to scroll. The ASSERT matters,
    // since in a view left at 0 the points would be 30 pixels off.
    m_view.SetClientWidth(100);
    m_view.SetColumnWidth(400);
    m_view.ScrollHorizontal(30);
    ASSERT_EQ(m_wnd.GetHScrollPos(), 30);
    Check(30);
}

// Rows are 17 high, so a quarter is about 4 pixels and a half about 8. On the closed Beds dy 1 is
// the top quarter, 8 the middle and 15 the lowest quarter; the open Tools is split in halves, 4
// above and 12 below. On Spade, the last child of Tools, x picks the level: 40 gives parent Tools
// with 1 in the position, 20 gives Garden with 2. The upper half of root would mean the place
// after the row above, and there is none.
INSTANTIATE_TEST_SUITE_P(
    Dnd, SelectorDropPoints,
    ::testing::Values(
        PointCase {"MiddleOfAClosedTopicIsInside", "Beds", 80, 8, "Beds", "Beds", IP_HOT_SPOT},
        PointCase {"LowestQuarterOfAClosedTopicIsAfterIt", "Beds", 80, 15, "Beds", "Garden", IP_LEVELS_UP},
        PointCase {"TopQuarterIsAfterTheRowAbove", "Beds", 80, 1, "Roses", "Garden", IP_LEVELS_UP},
        PointCase {"UpperHalfOfAnOpenTopicIsAfterTheRowAbove", "Tools", 80, 4, "Beds", "Garden", IP_LEVELS_UP},
        PointCase {"LowerHalfOfAnOpenTopicIsItsFirstChild", "Tools", 80, 12, "Tools", "Tools", IP_HOT_SPOT},
        PointCase {"LeftOfALastChildIsAfterItAtItsLevel", "Spade", 40, 12, "Spade", "Tools", IP_LEVELS_UP | 1},
        PointCase {"AStepFurtherLeftClimbsALevel", "Spade", 20, 12, "Spade", "Garden", IP_LEVELS_UP | 2},
        PointCase {"TheExpanderCellOfAClosedTopicIsItsEnd", "Beds", 40, 8, "Beds", "Beds", IP_AT_END | IP_LEVELS_UP},
        PointCase {"UpperHalfOfTheFirstRowIsRefused", "root", 80, 2, "-", "-", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectorDndTest, ARowDroppedIntoAClosedTopicMovesThereInOneUndoStep)
{
    StartDrag(m_pRoses);
    // Beds is closed, so its middle means inside it, before its present child. y is worked out
    // before the drop, while the rows stand still.
    const int x = 80, y = Y(m_pBeds, 8);
    EXPECT_EQ(m_wnd.DndEnter(nullptr, CPoint(x, y)), DROPEFFECT_MOVE);
    EXPECT_TRUE(PreDrop(x, y, 250));
    const std::size_t nSteps = m_Doc.GetUndoManager().GetUndoList().size();
    EXPECT_TRUE(m_wnd.DndDrop(nullptr, DROPEFFECT_MOVE, CPoint(x, y)));
    EXPECT_EQ(m_pRoses->GetParent(), m_pBeds);
    EXPECT_EQ(m_pBeds->GetNode(0, 0), m_pRoses);
    // Roses now lies hidden in the closed topic, so the topic itself is the current row.
    EXPECT_EQ(Current(), "Beds");
    EXPECT_EQ(m_Doc.GetUndoManager().GetUndoList().size(), nSteps + 1);
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    EXPECT_EQ(m_pRoses->GetParent(), m_pGarden);
}

// A record or field dragged onto another row of its database moves behind
// it, its values with it, in one undo step.
TEST_F(SelectorDndTest, ARecordOrAFieldDraggedWithinItsDatabaseMovesWithItsValues)
{
    ASSERT_NE(m_Doc.GetContextManager().GetDefaultContext(), nullptr);
    auto* pBase = dynamic_cast<CFormBase*>(Add(m_pKitchen, NT_DATABASE, "Stock"));
    ASSERT_NE(pBase, nullptr);
    for (const char* caption : {"Name", "Size"})
        pBase->AddField(static_cast<NODETYPE>(15))->SetCaption(caption);
    while (pBase->GetCountRecord() < 3)
        pBase->AddRecord();
    // Gives the records the values a, b and c in their first field, so names() reads "abc" and the
    // order of the letters shows the order of the records.
    for (int r = 0; r < 3; ++r) {
        CDBValue value = pBase->GetField(0)->GetDBValue(r);
        value.SetCommonValue(std::string(1, static_cast<char>('a' + r)));
        pBase->GetField(0)->SetDBValue(r, value);
    }
    // The host must count the database as expanded, or its records and fields would have no rows
    // to drag; the ASSERT on Row(pOnto) checks this.
    m_host.m_expanded.insert(pBase->GetID());
    auto names = [&] {
        std::string out;
        for (int r = 0; r < pBase->GetCountRecord(); ++r)
            out += pBase->GetField(0)->GetDBValue(r).GetCommonValue(false);
        return out;
    };
    auto fields = [&] { return pBase->GetField(0)->GetCaption() + pBase->GetField(1)->GetCaption(); };
    CUndoManager& undo = m_Doc.GetUndoManager();
    // Both passes share one database, first with records, then with fields. The undo at the end of
    // a pass also puts back the order the next one starts from.
    for (const bool records : {true, false}) {
        SCOPED_TRACE(records ? "a record" : "a field");
        pBase->SetRecordMode(records, true);
        m_wnd.RebuildAll(false);
        // The cast to CNode gives both arms of the conditional one type, as records and fields are
        // different classes.
        auto* pDragged = dynamic_cast<CElement*>(records ? static_cast<CNode*>(pBase->GetRecord(0)) : pBase->GetField(0));
        auto* pOnto = dynamic_cast<CElement*>(records ? static_cast<CNode*>(pBase->GetRecord(2)) : pBase->GetField(1));
        ASSERT_TRUE(pDragged && pOnto);
        ASSERT_GE(Row(pOnto), 0);
        StartDrag(pDragged);
        // dy 15 is in the lowest quarter, which means behind the row. Record a put behind c turns
        // abc into bca; field Name put behind Size gives SizeName.
        const int x = 120, y = Y(pOnto, 15);
        EXPECT_EQ(m_wnd.DndEnter(nullptr, CPoint(x, y)), DROPEFFECT_MOVE);
        EXPECT_TRUE(PreDrop(x, y, 250));
        const std::size_t nSteps = undo.GetUndoList().size();
        EXPECT_TRUE(m_wnd.DndDrop(nullptr, DROPEFFECT_MOVE, CPoint(x, y)));
        m_wnd.EndDrag();
        m_pSource.reset();
        EXPECT_EQ(undo.GetUndoList().size(), nSteps + 1);
        EXPECT_EQ(records ? names() : fields(), records ? "bca" : "SizeName");
        ASSERT_TRUE(undo.Undo(true));
        EXPECT_EQ(records ? names() : fields(), records ? "abc" : "NameSize");
    }
}

TEST_F(SelectorDndTest, ARowDroppedOntoItsOwnPlaceChangesNothing)
{
    StartDrag(m_pRoses);
    const std::size_t nSteps = m_Doc.GetUndoManager().GetUndoList().size();
    EXPECT_FALSE(m_wnd.DndDrop(nullptr, DROPEFFECT_MOVE, CPoint(80, Y(m_pRoses, 12))));
    EXPECT_EQ(m_Doc.GetUndoManager().GetUndoList().size(), nSteps);
    EXPECT_EQ(m_pGarden->GetNode(0, 0), m_pRoses);
}

TEST_F(SelectorDndTest, AnItemDraggedIntoItsOwnChildIsRefusedWithTheReason)
{
    StartDrag(m_pGarden);
    // The lower half of the open Tools means its first child, and Tools is itself a child of
    // Garden, so the move would put Garden below itself.
    EXPECT_EQ(m_wnd.DndDrag(nullptr, CPoint(80, Y(m_pTools, 12))), 0u);
    EXPECT_EQ(m_wnd.GetDndStatus(), "Can't drag: Can't add item into itself");
    EXPECT_FALSE(m_wnd.DndDrop(nullptr, DROPEFFECT_MOVE, CPoint(80, Y(m_pTools, 12))));
    EXPECT_EQ(m_pTools->GetParent(), m_pGarden);
    // A place that takes it clears the text.
    EXPECT_EQ(m_wnd.DndDrag(nullptr, CPoint(80, Y(m_pBread, 12))), DROPEFFECT_MOVE);
    EXPECT_EQ(m_wnd.GetDndStatus(), "");
}

TEST_F(SelectorDndTest, ADropWithinTwoHundredMillisecondsOfTheStartIsRefused)
{
    StartDrag(m_pRoses);
    // The limit itself is late enough: 199 ms is refused, 200 ms accepted. The place is one that
    // takes the row, so time alone makes the difference.
    EXPECT_FALSE(PreDrop(80, Y(m_pBeds, 8), 199));
    EXPECT_TRUE(PreDrop(80, Y(m_pBeds, 8), 200));
}

TEST_F(SelectorDndTest, TheMarkIsShownOverTheDropRowAndGoneWhenTheDragLeaves)
{
    StartDrag(m_pRoses);
    ASSERT_NE(m_wnd.DndEnter(nullptr, CPoint(80, Y(m_pBeds, 15))), 0u);
    int nRow = -1, xBar = 0;
    // Starts as true so that the EXPECT_FALSE below shows that GetDndMark wrote it.
    bool bArrows = true;
    ASSERT_TRUE(m_wnd.GetDndMark(nRow, xBar, bArrows));
    EXPECT_EQ(nRow, Row(m_pBeds));
    EXPECT_FALSE(bArrows);
    EXPECT_EQ(xBar, 4 + 2 * 16);  // at the level of the rows under Garden
    m_view.SetClientWidth(100);
    m_view.SetColumnWidth(400);
    m_view.ScrollHorizontal(30);
    // Asked again with no drag event in between: the bar must follow the scrolling, from 36 to 6.
    ASSERT_TRUE(m_wnd.GetDndMark(nRow, xBar, bArrows));
    EXPECT_EQ(xBar, 4 + 2 * 16 - 30) << "drawn where the row is now";
    // Forgets the redraws made so far, so that a match below must come from DndLeave. The pair is
    // the first and last row; a wider range would not match.
    m_view.m_redraws.clear();
    m_wnd.DndLeave();
    EXPECT_FALSE(m_wnd.GetDndMark(nRow, xBar, bArrows));
    EXPECT_NE(std::find(m_view.m_redraws.begin(), m_view.m_redraws.end(), std::make_pair(Row(m_pBeds), Row(m_pBeds))),
              m_view.m_redraws.end());
    EXPECT_EQ(m_wnd.GetDndStatus(), "Ready");
}

// The keys held, as the drop target hears them, change the effect the
// window proposes: a row of this window moves into Beds by default, text
// from elsewhere is copied; only the row may be linked.
struct KeyCase {
    const char* name;
    bool bFromHere;
    DWORD keys;
    DROPEFFECT expected;
};

class SelectorDropKeys : public SelectorDndTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SelectorDropKeys, ChangeTheProposedEffect)
{
    const KeyCase& c = GetParam();
    CDndDropTarget& target = MakeDropTarget();
    const char* text = "Buy seeds";
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, GlobalBlockOf(text, std::strlen(text) + 1));
    COleDataObject data;
    data.Attach(&source);
    if (c.bFromHere)
        StartDrag(m_pRoses);
    // A null data object goes with a drag begun by this window, which learned of it in StartDrag.
    COleDataObject* pData = c.bFromHere ? nullptr : &data;
    const POINT at = Screen(80, Y(m_pBeds, 8));
    EXPECT_EQ(target.DragEnter(pData, c.keys, at), c.expected);
    EXPECT_EQ(target.DragOver(pData, c.keys, at), c.expected);
    target.DragLeave();
    data.Release();
}

// MK_LBUTTON alone counts as no key, as the button is down during a drag. Control with Shift asks
// for a link, which text from elsewhere can't give, so it falls back to a copy.
INSTANTIATE_TEST_SUITE_P(
    Dnd, SelectorDropKeys,
    ::testing::Values(KeyCase {"NoKeyKeepsIt", true, 0, DROPEFFECT_MOVE},
                      KeyCase {"ControlCopies", true, MK_CONTROL, DROPEFFECT_COPY},
                      KeyCase {"ShiftMoves", false, MK_SHIFT, DROPEFFECT_MOVE},
                      KeyCase {"AltMoves", false, MK_ALT, DROPEFFECT_MOVE},
                      KeyCase {"NoKeyCopiesOutsideText", false, MK_LBUTTON, DROPEFFECT_COPY},
                      KeyCase {"ControlShiftLinksARowOfThisWindow", true, MK_CONTROL | MK_SHIFT, W::kDropEffectLink},
                      KeyCase {"ControlShiftCopiesOutsideData", false, MK_CONTROL | MK_SHIFT, DROPEFFECT_COPY}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole road of the drop target: the row dragged with Control held is
// copied where it is dropped, the original left in place; a drop too soon
// after the start does nothing.
TEST_F(SelectorDndTest, ARowDroppedThroughTheDropTargetWithControlIsCopied)
{
    CDndDropTarget& target = MakeDropTarget();
    StartDrag(m_pRoses);
    const POINT at = Screen(80, Y(m_pBeds, 8));
    // Both drops measure from this one start: the first comes at 100 ms and is refused, the second
    // at 200 ms and goes through.
    CDnd::dwStartDrag = GetTickCount();
    m_clock.Advance(100);
    ASSERT_EQ(target.DragEnter(nullptr, MK_CONTROL, at), DROPEFFECT_COPY);
    EXPECT_EQ(target.Drop(nullptr, MK_CONTROL, at, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_NONE);
    EXPECT_EQ(m_pBeds->GetChildrenCount(0), 1);
    m_clock.Advance(100);
    ASSERT_EQ(target.DragEnter(nullptr, MK_CONTROL, at), DROPEFFECT_COPY);
    EXPECT_EQ(target.Drop(nullptr, MK_CONTROL, at, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_COPY);
    EXPECT_EQ(m_pRoses->GetParent(), m_pGarden);
    ASSERT_EQ(m_pBeds->GetChildrenCount(0), 2);
    // The copy lands first in Beds, as a moved row would, and must be another object than Roses.
    const auto* pCopy = dynamic_cast<const CElement*>(m_pBeds->GetNode(0, 0));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy, m_pRoses);
    EXPECT_EQ(pCopy->GetCaption(), "Roses");
    EXPECT_EQ(m_wnd.GetDndStatus(), "Ready") << "the drop ends as a leave";
}

TEST_F(SelectorDndTest, TextDroppedFromAnotherProgramBecomesAnItemWhereItFell)
{
    const char* text = "Buy seeds";
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, GlobalBlockOf(text, std::strlen(text) + 1));
    COleDataObject data;
    data.Attach(&source);
    const int x = 80, y = Y(m_pKitchen, 12);  // into the open Kitchen
    EXPECT_EQ(m_wnd.DndEnter(&data, CPoint(x, y)), DROPEFFECT_COPY);
    // No drag was begun here and no pre-drop check is made, so the 200 ms rule plays no part.
    EXPECT_TRUE(m_wnd.DndDrop(&data, DROPEFFECT_COPY, CPoint(x, y)));
    ASSERT_EQ(m_pKitchen->GetChildrenCount(0), 2);
    // The first child: the line of text made by the paste rules.
    const auto* pNew = dynamic_cast<const CElement*>(m_pKitchen->GetNode(0, 0));
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetCaption(), "Buy seeds");
    EXPECT_EQ(Current(), "Kitchen");
    data.Release();
}

}  // namespace
}  // namespace selectortest
