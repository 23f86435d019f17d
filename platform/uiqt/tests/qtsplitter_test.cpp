// The splitter window on screen: its panes in the order of their places
// whatever order they were made in, a sash the user drags read back as the
// panes' sizes and kept when the window is laid out again or grows, each
// pane told its new size, and a size the program sets moving the sash.
#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/splitter.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSplitter>
#include <QSplitterHandle>

#include <memory>
#include <vector>

namespace {

class CSizedPane : public CWnd {
public:
    int m_cx = -1;
    int m_cy = -1;
    int m_nSizes = 0;

protected:
    void OnSize(UINT type, int cx, int cy) override
    {
        CWnd::OnSize(type, cx, cy);
        m_cx = cx;
        m_cy = cy;
        ++m_nSizes;
    }
};

class QtSplitter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }

    // A top-level window of the size, the splitter filling it, the panes
    // made in the order given (indexes of their places).
    void Make(int rows, int cols, const std::vector<int>& order, int width = 600, int height = 300)
    {
        ASSERT_TRUE(m_host.CreateEx(0, WS_POPUP, "", CRect(40, 40, 40 + width, 40 + height), nullptr, 0));
        ASSERT_TRUE(m_splitter.CreateStatic(&m_host, rows, cols));
        const int count = rows * cols;
        m_panes.clear();
        for (int i = 0; i < count; ++i)
            m_panes.push_back(std::make_unique<CSizedPane>());
        for (int place : order) {
            const int row = rows == 1 ? 0 : place;
            const int col = rows == 1 ? place : 0;
            ASSERT_TRUE(m_panes[static_cast<size_t>(place)]->CreateEx(
                0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 10, 10), &m_splitter,
                static_cast<UINT>(m_splitter.IdFromRowCol(row, col))));
        }
        m_pSplitter = qobject_cast<QSplitter*>(uiqt::GetWidget(m_splitter));
        ASSERT_NE(m_pSplitter, nullptr);
        // The splitter fills its window as the frame's layout makes it.
        m_pSplitter->setGeometry(0, 0, width, height);
    }
    void Show()
    {
        m_host.ShowWindow(SW_SHOW);
        ASSERT_TRUE(testsupport::RunQtUntil([this] { return m_pSplitter->isVisible(); }));
    }
    QWidget* PaneWidget(int place) const { return uiqt::GetWidget(*m_panes[static_cast<size_t>(place)]); }
    int Column(int col) const
    {
        int cur = 0, min = 0;
        m_splitter.GetColumnInfo(col, cur, min);
        return cur;
    }
    // Drags the sash before the pane at the place by dx pixels, as the
    // user's mouse does.
    void DragSash(int place, int dx)
    {
        QSplitterHandle* handle = m_pSplitter->handle(place);
        ASSERT_NE(handle, nullptr);
        const QPoint from(handle->width() / 2, handle->height() / 2);
        // The handle follows the mouse: the points are on the screen.
        const QPoint origin = handle->mapToGlobal(QPoint(0, 0));
        auto send = [handle, origin](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, handle->mapFromGlobal(origin + at), origin + at, button, buttons, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, from + QPoint(dx / 2, 0), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, from + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
    }

    void TearDown() override
    {
        for (auto& pane : m_panes)
            pane->DestroyWindow();
        m_splitter.DestroyWindow();
        m_host.DestroyWindow();
    }

    uiqt::CQtFace m_face;
    CWnd m_host;
    CSplitterWnd m_splitter;
    std::vector<std::unique_ptr<CSizedPane>> m_panes;
    QSplitter* m_pSplitter = nullptr;
};

struct OrderRow {
    int rows;
    int cols;
    std::vector<int> made;
};

class QtSplitterOrder : public QtSplitter, public ::testing::WithParamInterface<OrderRow> {};

TEST_P(QtSplitterOrder, PanesStandInTheOrderOfTheirPlaces)
{
    const OrderRow& row = GetParam();
    Make(row.rows, row.cols, row.made);
    m_splitter.RecalcLayout();
    Show();
    const bool horizontal = row.rows == 1;
    EXPECT_EQ(m_pSplitter->orientation(), horizontal ? Qt::Horizontal : Qt::Vertical);
    const int count = row.rows * row.cols;
    ASSERT_EQ(m_pSplitter->count(), count);
    int previousEnd = -1;
    for (int place = 0; place < count; ++place) {
        EXPECT_EQ(m_pSplitter->widget(place), PaneWidget(place)) << "place " << place;
        EXPECT_EQ(horizontal ? m_splitter.GetPane(0, place) : m_splitter.GetPane(place, 0),
                  m_panes[static_cast<size_t>(place)].get());
        // The window layer sees them side by side in that order too.
        CRect rect;
        m_panes[static_cast<size_t>(place)]->GetWindowRect(&rect);
        m_splitter.ScreenToClient(&rect);
        const int start = horizontal ? rect.left : rect.top;
        EXPECT_GT(start, previousEnd) << "place " << place;
        previousEnd = horizontal ? rect.right : rect.bottom;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, QtSplitterOrder,
                         ::testing::Values(OrderRow{1, 2, {0, 1}}, OrderRow{1, 2, {1, 0}},
                                           OrderRow{1, 3, {2, 0, 1}}, OrderRow{3, 1, {1, 2, 0}}));

TEST_F(QtSplitter, ASashTheUserDragsReachesTheWindowAndIsKept)
{
    Make(1, 2, {0, 1});
    m_splitter.SetColumnInfo(0, 200, 0);
    m_splitter.RecalcLayout();
    Show();
    ASSERT_EQ(Column(0), 200);
    EXPECT_EQ(PaneWidget(0)->width(), 200);

    DragSash(1, 60);
    EXPECT_EQ(PaneWidget(0)->width(), 260);
    EXPECT_EQ(Column(0), 260);
    EXPECT_EQ(Column(1), PaneWidget(1)->width());
    EXPECT_EQ(Column(0) + Column(1) + m_pSplitter->handleWidth(), 600);

    // Laid out again by the program, the sash stays where the user left it.
    m_splitter.RecalcLayout();
    EXPECT_EQ(PaneWidget(0)->width(), 260);
    // The window grows: the last pane takes what it gains.
    m_pSplitter->resize(800, 300);
    EXPECT_EQ(Column(0), 260);
    EXPECT_EQ(Column(1), 800 - 260 - m_pSplitter->handleWidth());
}

TEST_F(QtSplitter, EachPaneHearsItsNewSizeWhenTheSashMoves)
{
    Make(1, 2, {0, 1});
    m_splitter.SetColumnInfo(0, 200, 0);
    m_splitter.RecalcLayout();
    Show();
    const int before0 = m_panes[0]->m_nSizes;
    const int before1 = m_panes[1]->m_nSizes;
    DragSash(1, -80);
    EXPECT_GT(m_panes[0]->m_nSizes, before0);
    EXPECT_GT(m_panes[1]->m_nSizes, before1);
    EXPECT_EQ(m_panes[0]->m_cx, 120);
    EXPECT_EQ(m_panes[1]->m_cx, 600 - 120 - m_pSplitter->handleWidth());
    EXPECT_EQ(m_panes[0]->m_cy, 300);
    // The layer's rectangles follow as well.
    CRect rect;
    m_panes[1]->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), m_panes[1]->m_cx);
}

TEST_F(QtSplitter, ASashThatTheProgramMovesMovesOnScreen)
{
    Make(1, 3, {0, 1, 2});
    m_splitter.SetColumnInfo(0, 100, 0);
    m_splitter.SetColumnInfo(1, 150, 0);
    m_splitter.RecalcLayout();
    Show();
    const int handle = m_pSplitter->handleWidth();
    EXPECT_EQ(PaneWidget(1)->width(), 150);
    // The sash before the last pane to 400: the middle one ends there.
    m_splitter.TrackColumnSize(400, 1);
    EXPECT_EQ(PaneWidget(0)->width(), 100);
    EXPECT_EQ(PaneWidget(1)->geometry().right() + 1, 400);
    EXPECT_EQ(Column(1), PaneWidget(1)->width());
    EXPECT_EQ(Column(2), 600 - 400 - handle);
}

}  // namespace
