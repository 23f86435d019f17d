// Drops onto the Selector on screen (offscreen) by Qt's drag events at points
// over its rows: where the item goes, what the keys make of the drop, the
// refusals with their status text, the 200 ms rule for rows dragged out of
// the window, and the mark painted only while a drag is over a row.
#include "selector/tests/SelectorFixture.h"

#include "corestore/tests/support/FakeOptions.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "selector/SelectorWidget.h"
#include "selector/tests/SelectorFace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QImage>
#include <QMainWindow>
#include <QMimeData>
#include <QStatusBar>
#include <QtTest/QTest>

namespace selectortest {
namespace {

// root; Garden (open): Roses, Beds (closed): North, Tools; Kitchen (open): Bread
class SelectorWidgetDrops : public testsupport::ModelTest {
protected:
    // Runs before the first fixture object of a suite is made: the constructor below already
    // builds widgets, which need the application to exist.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    SelectorWidgetDrops() : m_host(m_Doc), m_pWidget(&*m_shown)
    {
        m_Doc.SetOptions(&m_options);
        m_pRoot = m_Doc.GetRootElement();
        m_pGarden = Add(m_pRoot, NT_TOPIC, "Garden");
        m_pRoses = Add(m_pGarden, NT_NOTE, "Roses");
        m_pBeds = Add(m_pGarden, NT_TOPIC, "Beds");
        Add(m_pBeds, NT_NOTE, "North");
        Add(m_pGarden, NT_NOTE, "Tools");
        m_pKitchen = Add(m_pRoot, NT_TOPIC, "Kitchen");
        Add(m_pKitchen, NT_NOTE, "Bread");
        // Beds is left out, so its row is closed and North has no row. Points are taken over nodes
        // that do have one.
        m_host.m_expanded = {m_pRoot->GetID(), m_pGarden->GetID(), m_pKitchen->GetID()};
        m_main.setCentralWidget(m_pWidget);
        // The text a taken drop must leave in the status bar; a refused one leaves its reason
        // there instead.
        m_main.statusBar()->showMessage("Ready");
        m_main.resize(320, 320);
        Selector().SetDocument(&m_host);
        Selector().RebuildAll(true);
        m_main.show();
        m_mime.setText(QStringLiteral("Buy seeds"));
    }
    ~SelectorWidgetDrops() override
    {
        // The selector lets go of the host, and the document of the options, while all of them
        // still exist. m_Doc outlives m_options, a member of this class, and would otherwise keep
        // a pointer to a dead object.
        Selector().SetDocument(nullptr);
        m_Doc.SetOptions(nullptr);
    }

    CSelectorWnd& Selector() { return m_pWidget->GetSelector(); }
    QWidget* Viewport() { return m_pWidget->viewport(); }
    int RowOf(const CNode* pNode) { return Selector().GetItemIndexByNodeID(pNode->GetID()); }
    enum Band { Top, Middle, Bottom };
    QPoint At(const CNode* pNode, Band band)
    {
        // Top and Bottom lie one pixel inside the row's edges, so the point still belongs to this
        // row and not to its neighbour: a row from y 40 to 59 gives 41, 49 and 58. The x is 4
        // pixels right of where the caption begins.
        const int nRow = RowOf(pNode);
        const QRect r = m_pWidget->GetRowRect(nRow);
        const int y = band == Top ? r.top() + 1 : band == Bottom ? r.bottom() - 1 : r.center().y();
        return QPoint(m_pWidget->GetCaptionLeft(nRow) + 4, y);
    }
    // Enter and drop at the point; whether the drop was taken, and its action.
    bool Drop(const QPoint& at, Qt::KeyboardModifiers mods, const QMimeData* pMime, Qt::DropAction* pAction = nullptr)
    {
        const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        // sendEvent returns after the event was handled, so both events can live on the stack and
        // be read afterwards. No drag move and no leave is sent: clearing the mark and the status
        // text is up to the widget's handling of the drop.
        QDragEnterEvent enter(at, possible, pMime, Qt::LeftButton, mods);
        QApplication::sendEvent(Viewport(), &enter);
        QDropEvent drop(QPointF(at), possible, pMime, Qt::LeftButton, mods);
        QApplication::sendEvent(Viewport(), &drop);
        // Read after the widget has handled the event, when it holds the action the widget settled
        // on. It is written for a refused drop too.
        if (pAction)
            *pAction = drop.dropAction();
        return drop.isAccepted();
    }
    // The item that came of the drop: its parent's caption and its place.
    std::pair<std::string, int> Dropped(const std::string& caption)
    {
        // Looks through the direct children of these four topics in this order and stops at the
        // first match, so the caption searched for has to be unique. The place counts from 0 among
        // all children of the parent; "-" with -1 means no match.
        for (CElement* pParent : {m_pRoot, m_pGarden, m_pBeds, m_pKitchen})
            for (int i = 0; i < pParent->GetChildrenCount(0); ++i)
                if (auto* p = dynamic_cast<const CElement*>(pParent->GetNode(i, 0)); p && p->GetCaption() == caption)
                    return {pParent == m_pRoot ? "root" : pParent->GetCaption(), i};
        return {"-", -1};
    }

    testsupport::CFakeOptions m_options;
    CFakeHostDocument m_host;
    CShownSelector m_shown;
    QMainWindow m_main;
    CSelectorWidget* m_pWidget;
    QMimeData m_mime;
    CElement *m_pRoot, *m_pGarden, *m_pRoses, *m_pBeds, *m_pKitchen;
};

// The band is a plain int holding a Band value, since that enum is a protected member of the
// fixture and out of reach here; the test casts it back.
struct DropCase {
    const char* name;
    const char* row;
    int band;
    Qt::KeyboardModifiers mods;
    bool readOnlyKitchen;
    bool accepted;
    Qt::DropAction action;
    const char* parent;     // where the dropped text's item is ("-": nowhere)
    int index;              // its place there; -1: not checked
    const char* status;     // a drop taken ends as the drag's leaving
};

class SelectorWidgetDropPoints : public SelectorWidgetDrops, public ::testing::WithParamInterface<DropCase> {
protected:
    // Tools has no field of its own and is found among Garden's children. A caption that matches
    // nothing gives Kitchen's first child, Bread, so the row names in the cases have to match the
    // tree.
    CElement* Named(const std::string& caption)
    {
        for (CElement* p : {m_pGarden, m_pRoses, m_pBeds, m_pKitchen})
            if (p->GetCaption() == caption)
                return p;
        for (int i = 0; i < m_pGarden->GetChildrenCount(0); ++i)
            if (auto* p = dynamic_cast<CElement*>(m_pGarden->GetNode(i, 0)); p && p->GetCaption() == caption)
                return p;
        return dynamic_cast<CElement*>(m_pKitchen->GetNode(0, 0));
    }
};

TEST_P(SelectorWidgetDropPoints, TextDroppedAtAPointGoesWhereThePointSaysOrIsRefused)
{
    const DropCase& c = GetParam();
    // Done before At works out its point, so that the point is taken from the rows as they stand
    // at the drop.
    if (c.readOnlyKitchen) {
        m_pKitchen->SetReadOnly(true);
        Selector().RebuildAll(false);
    }
    // Kept to show that a refused drop added nothing to the topic it was aimed at.
    const int nKitchen = m_pKitchen->GetChildrenCount(0);
    Qt::DropAction action = Qt::IgnoreAction;
    EXPECT_EQ(Drop(At(Named(c.row), static_cast<Band>(c.band)), c.mods, &m_mime, &action), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(action, c.action);
    }
    const auto [parent, index] = Dropped("Buy seeds");
    EXPECT_EQ(parent, c.parent);
    if (c.index >= 0) {
        EXPECT_EQ(index, c.index);
    }
    EXPECT_EQ(m_main.statusBar()->currentMessage().toStdString(), c.status);
    if (!c.accepted) {
        EXPECT_EQ(m_pKitchen->GetChildrenCount(0), nKitchen);
    }
    int nRow = -1, xBar = 0;
    bool bArrows = false;
    EXPECT_FALSE(Selector().GetDndMark(nRow, xBar, bArrows)) << "no mark once the drop is over";
}

// The bands are 0 for top, 1 for middle and 2 for bottom. Garden holds Roses at 0, Beds at 1 and
// Tools at 2, so below Roses is place 1, and above Tools is place 2, after the closed Beds and not
// inside it. The names become parts of test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, SelectorWidgetDropPoints,
    ::testing::Values(
        DropCase{"IntoTheMiddleOfAClosedTopic", "Beds", 1, {}, false, true, Qt::CopyAction, "Beds", -1, "Ready"},
        DropCase{"BelowANote", "Roses", 2, {}, false, true, Qt::CopyAction, "Garden", 1, "Ready"},
        DropCase{"AboveANoteIsBelowTheRowBefore", "Tools", 0, {}, false, true, Qt::CopyAction, "Garden", 2, "Ready"},
        DropCase{"IntoTheLowerHalfOfAnOpenTopic", "Kitchen", 2, {}, false, true, Qt::CopyAction, "Kitchen", -1, "Ready"},
        DropCase{"ShiftMoves", "Roses", 2, Qt::ShiftModifier, false, true, Qt::MoveAction, "Garden", 1, "Ready"},
        DropCase{"AltMoves", "Roses", 2, Qt::AltModifier, false, true, Qt::MoveAction, "Garden", 1, "Ready"},
        DropCase{"ControlCopies", "Roses", 2, Qt::ControlModifier, false, true, Qt::CopyAction, "Garden", 1, "Ready"},
        DropCase{"AReadOnlyTopicRefusesWithItsReason", "Kitchen", 2, {}, true, false, Qt::IgnoreAction, "-", -1,
                 "Can't drag: Read-Only"}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST_F(SelectorWidgetDrops, TheMarkIsPaintedWhileADragIsOverARowAndGoneOnceItLeaves)
{
    const QImage before = Viewport()->grab().toImage();
    const QPoint at = At(m_pRoses, Bottom);
    QDragEnterEvent enter(at, Qt::CopyAction, &m_mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    const QImage during = Viewport()->grab().toImage();
    // The bar lies on the border of Roses and the row below.
    const QRect roses = m_pWidget->GetRowRect(RowOf(m_pRoses));
    // The strip runs from the middle of Roses one row height down, to about the middle of Beds, so
    // a bar on their border lies well inside it and changes elsewhere in the window do not decide
    // the comparison.
    const QRect band(0, roses.center().y(), Viewport()->width(), roses.height());
    auto same = [&](const QImage& a, const QImage& b) { return a.copy(band) == b.copy(band); };
    EXPECT_FALSE(same(before, during)) << "a mark is painted over the drop place";
    QDragLeaveEvent leave;
    QApplication::sendEvent(Viewport(), &leave);
    const QImage after = Viewport()->grab().toImage();
    EXPECT_TRUE(same(before, after)) << "the rows are painted again without it";
    EXPECT_EQ(after, before);
}

TEST_F(SelectorWidgetDrops, ARowDraggedOutIsDroppedOnlyPast200MsOfTheDragsStart)
{
    // Time moves only by Advance, so the result does not hang on the speed of the machine. The
    // clock is in place before the press, and so before the drag can start.
    wintypes::CScopedManualClock clock;
    const QPoint press = At(m_pRoses, Middle);
    const QPoint into = At(m_pKitchen, Bottom);
    std::vector<bool> taken;
    // Takes the place of the drag's own loop, which would wait for a real mouse. The row's own
    // data is dropped on Kitchen up to three times; returning the proposed action reports a
    // finished drag, IgnoreAction one that ended nowhere.
    m_pWidget->SetDragRunner([&](QDrag& drag, Qt::DropActions, Qt::DropAction proposed) {
        for (unsigned advance : {100u, 99u, 2u}) {  // at 100, 199 and 201 ms
            clock.Advance(advance);
            taken.push_back(Drop(into, {}, drag.mimeData()));
            if (taken.back())
                return proposed;
        }
        return Qt::IgnoreAction;
    });
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, press);
    // Two row heights from the press is far enough to count as a drag, and the event names the
    // left button as still held.
    const QPoint away = press + QPoint(0, 2 * m_pWidget->GetRowHeight());
    QMouseEvent move(QEvent::MouseMove, QPointF(away), Viewport()->mapToGlobal(QPointF(away)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, away);
    // Three entries show that the runner was called once, and that two refusals did not spoil the
    // drag for the third try.
    EXPECT_EQ(taken, (std::vector<bool> {false, false, true}));
    EXPECT_EQ(m_pRoses->GetParent(), m_pKitchen) << "the row moved on the last drop";
    // Garden goes from 3 children to 2 and Kitchen from 1 to 2: the row was moved, not copied.
    EXPECT_EQ(m_pGarden->GetChildrenCount(0), 2);
    EXPECT_EQ(m_pKitchen->GetChildrenCount(0), 2);
}

}  // namespace
}  // namespace selectortest
