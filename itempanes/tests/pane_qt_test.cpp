// The right-hand pane on the Qt face: the workspace's scroll bars drawn
// along its edges in step with its scroll logic and moved by the user, an
// item window resized by mouse presses, moves and releases on its widget
// down to its minimum, and the box that shows a large rebuild's progress.
#include "itempanes/ElementFrame.h"
#include "itempanes/ElementWnd.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/tree/GeneralViewData.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace itempanes_test;

namespace {

// Made before the fixture's windows, so that they get widgets.
struct CFaceFirst {
    CFaceFirst() { EXPECT_TRUE(gdi::EnsureGuiApplication()); }
    uiqt::CQtFace m_face;
};

class PaneQt : public CFaceFirst, public WindowFixture {
protected:
    PaneQt()
    {
        m_Pane.SetQBX(&Doc());
        m_Pane.SetQBXFrame(&m_Frame);
        m_Pane.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 400}, &m_Main, 7);
        m_Main.ShowWindow(SW_SHOW);
    }
    ~PaneQt() override { m_Pane.DestroyWindow(); }
    static void Float(CNoteNode* note, RECT rect)
    {
        note->GetViewData().SetMaximized(false);
        note->GetViewData().SetWindowRect(rect);
    }
    // The container's own bar in a direction, null when it has none shown.
    QScrollBar* Bar(Qt::Orientation orientation)
    {
        QWidget* widget = uiqt::GetWidget(m_Pane.GetContainer());
        if (!widget)
            return nullptr;
        for (QScrollBar* bar : widget->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (bar->orientation() == orientation && !bar->isHidden())
                return bar;
        return nullptr;
    }

    CElementFrame m_Pane;
};

TEST_F(PaneQt, TheWorkspacesScrollBarsShowItsScrollingAndTheUserMovesIt)
{
    Float(m_pFirst, RECT{10, 0, 210, 80});
    Float(m_pSecond, RECT{10, 500, 210, 580});
    m_Pane.OnNodeSelected(m_pFirst);
    CElementWindowContainer& c = m_Pane.GetContainer();
    QWidget* pane = uiqt::GetWidget(c);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(c.GetStyle() & WS_VSCROLL, 0u);
    QScrollBar* bar = Bar(Qt::Vertical);
    ASSERT_NE(bar, nullptr) << "the workspace's vertical bar is drawn";
    EXPECT_EQ(Bar(Qt::Horizontal), nullptr) << "the windows fit across";
    EXPECT_EQ(bar->geometry().right(), pane->width() - 1) << "along the right edge";
    EXPECT_EQ(bar->height(), pane->height());
    SCROLLINFO info;
    ASSERT_TRUE(c.GetScrollInfo(SB_VERT, &info));
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), info.nMax - static_cast<int>(info.nPage) + 1);
    EXPECT_EQ(bar->pageStep(), static_cast<int>(info.nPage));
    EXPECT_EQ(bar->value(), 0);

    CElementWnd* second = m_Pane.GetElementWnd(*m_pSecond);
    ASSERT_NE(second, nullptr);
    QWidget* secondWidget = uiqt::GetWidget(*second);
    ASSERT_NE(secondWidget, nullptr);
    const int top = secondWidget->y();

    // A click on the bar's lower arrow: a line, 5 pixels of the workspace.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
    EXPECT_EQ(c.GetScrollOrigin().y, 5);
    EXPECT_EQ(secondWidget->y(), top - 5) << "the windows move with the workspace";
    EXPECT_EQ(bar->value(), static_cast<int>((info.nMax - info.nPage + 1) * 5.0 / info.nMax));

    // Dragging the thumb to the bottom scrolls to the range's end.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->width() + 4));
    QTest::mouseMove(bar, QPoint(bar->width() / 2, bar->height() + 200));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() + 200));
    EXPECT_EQ(c.GetScrollOrigin().y, info.nMax);
    EXPECT_EQ(secondWidget->y(), top - info.nMax);
    EXPECT_EQ(bar->value(), bar->maximum());

    // A maximised active window takes the bars away.
    c.SetActiveWindow(m_Pane.GetElementWnd(*m_pFirst));
    c.MaximizeActive();
    EXPECT_EQ(Bar(Qt::Vertical), nullptr);
    EXPECT_EQ(Bar(Qt::Horizontal), nullptr);
}

TEST_F(PaneQt, BothBarsShowWhenTheWindowsReachPastBothEdges)
{
    Float(m_pFirst, RECT{10, 10, 900, 90});
    Float(m_pSecond, RECT{10, 600, 200, 680});
    m_Pane.OnNodeSelected(m_pFirst);
    QScrollBar* vertical = Bar(Qt::Vertical);
    QScrollBar* horizontal = Bar(Qt::Horizontal);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    QWidget* pane = uiqt::GetWidget(m_Pane.GetContainer());
    EXPECT_EQ(horizontal->geometry().bottom(), pane->height() - 1);
    EXPECT_EQ(horizontal->geometry().right() + 1, vertical->geometry().left()) << "they meet at the corner";
    const POINT before = m_Pane.GetContainer().GetScrollOrigin();
    horizontal->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(m_Pane.GetContainer().GetScrollOrigin().x, before.x + 5) << "a page is 5 pixels too";
    EXPECT_EQ(m_Pane.GetContainer().GetScrollOrigin().y, before.y);
    SCROLLINFO info;
    ASSERT_TRUE(m_Pane.GetContainer().GetScrollInfo(SB_HORZ, &info));
    EXPECT_EQ(horizontal->value(), info.nPos) << "the bar stands where the workspace put it";
}

// A window whose frame resizes, down to 60 x 40.
class CSizedWnd : public CElementWnd {
public:
    CSizedWnd()
    {
        SetResizable(true);
        SetMinWindowSize(SIZE{60, 40});
    }
    bool IsEditable() const override { return true; }
};

struct MouseResizeRow {
    const char* name;
    int fromX, fromY;     // where the press is, from the window's right and bottom when negative
    int dx, dy;           // how far the pointer goes
    RECT expected;        // the window afterwards, in the container
};

class MouseResize : public PaneQt, public ::testing::WithParamInterface<MouseResizeRow> {};

TEST_P(MouseResize, TheEdgeUnderThePressFollowsThePointerDownToTheMinimum)
{
    const MouseResizeRow& row = GetParam();
    CSizedWnd wnd;
    // The plain container of the fixture, with the pane out of the way.
    m_Pane.ShowWindow(SW_HIDE);
    ASSERT_TRUE(Make(wnd, m_pFirst, RECT{100, 100, 300, 250}));
    m_pFirst->GetViewData().SetMaximized(false);
    wnd.ShowWindow(SW_SHOW);
    QWidget* widget = uiqt::GetWidget(wnd);
    ASSERT_NE(widget, nullptr);
    ASSERT_EQ(widget->size(), QSize(200, 150));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget->window()));
    const QPoint press(row.fromX < 0 ? widget->width() + row.fromX : row.fromX,
                       row.fromY < 0 ? widget->height() + row.fromY : row.fromY);
    // Points are the widget's own: as the widget moves under a left or top
    // drag, the same place on the screen lies elsewhere in it.
    const QPoint origin = widget->pos();
    // Over the window first: the edge is found as the pointer comes to it.
    QTest::mouseMove(widget, QPoint(widget->width() / 2, widget->height() / 2));
    QTest::mouseMove(widget, press);
    QTest::mousePress(widget, Qt::LeftButton, {}, press);
    ASSERT_TRUE(wnd.IsMoving()) << "the press took the edge";
    // In steps, as a hand moves; the last far past the minimum when shrinking.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(widget, press + QPoint(row.dx * step / 4, row.dy * step / 4) - (widget->pos() - origin));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, press + QPoint(row.dx, row.dy) - (widget->pos() - origin));
    EXPECT_FALSE(wnd.IsMoving());
    CRect r;
    wnd.GetWindowRect(&r);
    m_Container.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(row.expected));
    EXPECT_EQ(widget->geometry(), QRect(row.expected.left, row.expected.top, row.expected.right - row.expected.left,
                                        row.expected.bottom - row.expected.top))
        << "the widget shows the window's place";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MouseResize,
    ::testing::Values(MouseResizeRow{"bottomRightStops", -1, -1, -400, -400, {100, 100, 160, 140}},
                      MouseResizeRow{"bottomRightGrows", -1, -1, 30, 20, {100, 100, 330, 270}},
                      MouseResizeRow{"rightEdgeStops", -1, 75, -300, 0, {100, 100, 160, 250}},
                      MouseResizeRow{"bottomEdgeStops", 100, -1, 0, -300, {100, 100, 300, 140}},
                      // Steps of 75: the first leaves 125 x 75; the next goes below the
                      // minimum, which then holds at the edges the window had before it.
                      MouseResizeRow{"topLeftStops", 1, 1, 300, 300, {175, 175, 235, 215}},
                      MouseResizeRow{"leftEdgeGrows", 0, 75, -20, 0, {80, 100, 300, 250}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// What the progress box showed each time its bar was drawn.
class CProgressWatch : public QObject {
public:
    struct SDrawn {
        int minimum;
        int maximum;
        int value;
        QString text;
    };
    CProgressWatch() { qApp->installEventFilter(this); }
    ~CProgressWatch() override { qApp->removeEventFilter(this); }
    std::vector<SDrawn> m_drawn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* bar = event->type() == QEvent::Paint ? qobject_cast<QProgressBar*>(watched) : nullptr;
        if (bar && bar->window()->isWindow() && bar->window()->windowTitle() == QStringLiteral("Please wait")) {
            auto* label = bar->window()->findChild<QLabel*>();
            m_drawn.push_back({bar->minimum(), bar->maximum(), bar->value(), label ? label->text() : QString()});
        }
        return false;
    }
};

struct ProgressRow {
    const char* name;
    int notes;     // siblings
    int windows;   // of them shown (at most a band of 40)
    bool boxShown;
};

class WorkspaceProgress : public PaneQt, public ::testing::WithParamInterface<ProgressRow> {};

}  // namespace

TEST_P(WorkspaceProgress, ARebuildOfMoreThanTenWindowsShowsItsStepsInABox)
{
    const ProgressRow& row = GetParam();
    std::vector<CNoteNode*> notes{m_pFirst, m_pSecond};
    while (static_cast<int>(notes.size()) < row.notes)
        notes.push_back(AddNote("Note " + std::to_string(notes.size() + 1)));
    for (std::size_t i = 0; i < notes.size(); ++i)
        Float(notes[i], RECT{10, static_cast<LONG>(i) * 90, 210, static_cast<LONG>(i) * 90 + 80});
    CProgressWatch watch;
    m_Pane.OnNodeSelected(m_pFirst);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->windowTitle() == QStringLiteral("Please wait")) << "the box is gone";
    EXPECT_EQ(m_Pane.GetContainer().GetChildWindows().size(), static_cast<std::size_t>(row.windows));
    if (!row.boxShown) {
        EXPECT_TRUE(watch.m_drawn.empty());
        return;
    }
    // Drawn as it went: the text, the range of the windows, and every step
    // from 0 to the last, in order.
    ASSERT_FALSE(watch.m_drawn.empty());
    std::vector<int> steps;
    for (const CProgressWatch::SDrawn& drawn : watch.m_drawn) {
        if (drawn.maximum != row.windows)
            continue;
        EXPECT_EQ(drawn.minimum, 0);
        EXPECT_EQ(drawn.text, QStringLiteral("Creating workspaces..."));
        if (steps.empty() || steps.back() != drawn.value)
            steps.push_back(drawn.value);
    }
    std::vector<int> expected(row.windows + 1);
    for (int i = 0; i <= row.windows; ++i)
        expected[i] = i;
    EXPECT_EQ(steps, expected);
}

INSTANTIATE_TEST_SUITE_P(, WorkspaceProgress,
                         ::testing::Values(ProgressRow{"ten", 10, 10, false}, ProgressRow{"eleven", 11, 11, true},
                                           ProgressRow{"aBandOfForty", 45, 40, true}),
                         [](const auto& info) { return std::string(info.param.name); });
