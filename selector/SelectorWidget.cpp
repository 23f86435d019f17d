/*
 * Shows the Selector's rows in a Qt scroll area and stands between Qt and the window object m_wnd,
 * which holds the rows and draws them. Qt's paint, size, scroll and focus events become calls on
 * the window, and the window answers through the row view, which repaints, moves the scroll bars,
 * places the caption editor and starts the timer. The peer joins window and widget and detaches
 * the widget when the window goes. After that m_bDetached keeps events and delayed calls away from
 * m_wnd, while m_bSyncing stops the scroll bars and the view from driving each other in a circle.
 */
#include "selector/SelectorWidget.h"

#include "corestore/tree/Element.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/menu.h"
#include "platform/ui/mimeformats.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtconvert.h"
#include "platform/uiqt/qtmime.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/clock.h"
#include "selector/SelectorAccessible_p.h"
#include "selector/SelectorEdit.h"
#include "selector/SelectorItem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDrag>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QStatusBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kCell = 16;   // an icon cell, and the expander's column

}  // namespace

void CSelectorWidget::CQtRowView::RedrawItems(int nFirst, int nLast)
{
    if (!IsRedrawOn())
        return;
    // Both ends are cut to the rows in view, counting one more below the page for a row shown in
    // part. With top 10 and 20 rows per page, rows 5 to 100 become 10 to 30.
    const QRect first = m_widget.GetRowRect(std::max(nFirst, GetTopIndex()));
    const QRect last = m_widget.GetRowRect(std::min(nLast, GetTopIndex() + GetCountPerPage()));
    if (!first.isEmpty() || !last.isEmpty())
        m_widget.viewport()->update(first.united(last));
}

void CSelectorWidget::CQtRowView::Invalidate()
{
    // The bars are brought up to date as well, since the number of rows may be what changed.
    // Unlike RedrawItems, this also works while redrawing is off.
    m_widget.SyncScrollBar();
    m_widget.viewport()->update();
}

void CSelectorWidget::CQtRowView::UpdateWindow()
{
    // Qt paints what was asked on its next turn; asking for every row here
    // would undo the rows a key chose.
    m_widget.SyncScrollBar();
}

void CSelectorWidget::CQtRowView::OnTopChanged()
{
    m_widget.SyncScrollBar();
    // The editor is a widget of its own over the rows and has to follow its row. The row is looked
    // up by node, as its index may have changed during the edit.
    if (m_widget.m_bEditShown)
        m_widget.PlaceEditor(m_widget.m_wnd.GetItemIndexByNodeID(m_widget.m_wnd.GetEditedID()));
}

void CSelectorWidget::CQtRowView::OnScrolled(int nRows)
{
    // After a move of a page or more no painted row stays in view, so there are no pixels worth
    // moving.
    if (!IsRedrawOn() || std::abs(nRows) >= GetCountPerPage()) {
        Invalidate();
        return;
    }
    m_widget.SyncScrollBar();
    // Moves the pixels already painted, so that only the uncovered strip needs painting: 3 rows of
    // 18 pixels down the list is a move of -54. ScrollRows calls OnTopChanged next, which sets an
    // open editor over its row again.
    m_widget.viewport()->scroll(0, -nRows * m_widget.GetRowHeight());
}

void CSelectorWidget::CQtRowView::OnHScrollChanged()
{
    m_widget.SyncScrollBar();
    m_widget.viewport()->update();
    if (m_widget.m_bEditShown)
        m_widget.PlaceEditor(m_widget.m_wnd.GetItemIndexByNodeID(m_widget.m_wnd.GetEditedID()));
}

void CSelectorWidget::CQtRowView::OnEditMoved()
{
    if (m_widget.m_bEditShown)
        m_widget.PlaceEditor(m_widget.m_wnd.GetItemIndexByNodeID(m_widget.m_wnd.GetEditedID()));
}

void CSelectorWidget::CQtRowView::OnFontChanged(int nRowHeight, bool bRedraw)
{
    // The page comes first, because the scroll bar's range below depends on it. A viewport of 200
    // pixels with rows of 18 holds 11 whole rows, and both limits of 1 keep the division and the
    // page valid for very small sizes.
    SetCountPerPage(std::max(m_widget.viewport()->height() / std::max(nRowHeight, 1), 1));
    m_widget.m_wnd.SetRowMetrics(m_widget.RowMetrics());
    m_widget.SyncScrollBar();
    if (bRedraw)
        m_widget.viewport()->update();
}

void CSelectorWidget::CQtRowView::OnRowStateShown(int, unsigned oldState, unsigned newState)
{
    // Only the gain of the focus is told; a row that loses it gives no message.
    if ((newState & LVIS_FOCUSED) && !(oldState & LVIS_FOCUSED))
        m_widget.TellScreenReader(false, true);
}

void CSelectorWidget::CQtRowView::OnRowsChanged()
{
    m_widget.TellScreenReader(true, false);
}

void CSelectorWidget::CQtRowView::TrackTip(int x, int y, const std::string& tip)
{
    const QPoint screen = m_widget.viewport()->mapToGlobal(QPoint(x, y));
    m_widget.m_tip.TrackMouse(POINT{screen.x(), screen.y()});
    if (!tip.empty())
        m_widget.m_tip.Set(POINT{x, y}, tip);
}

void CSelectorWidget::CQtRowView::HideTip()
{
    m_widget.m_tip.Hide();
}

void CSelectorWidget::CQtRowView::RunRowDrag(int nRow)
{
    m_widget.StartDrag(nRow);
}

void CSelectorWidget::CQtRowView::ShowStatusText(const std::string& text)
{
    // Takes a status bar found anywhere in the top-level window; without one the text is dropped.
    if (QStatusBar* pBar = m_widget.window()->findChild<QStatusBar*>())
        pBar->showMessage(QString::fromStdString(text));
}

POINT CSelectorWidget::CQtRowView::ScreenToRows(POINT screen) const
{
    const QPoint at = m_widget.viewport()->mapFromGlobal(QPoint(screen.x, screen.y));
    return POINT{at.x(), at.y()};
}

void CSelectorWidget::TellScreenReader(bool bRows, bool bCurrent)
{
    // Read before the flags are set, so that many changes in one step share a single delayed call.
    // Adding 100 rows one by one tells the screen reader once.
    const bool bScheduled = m_bRowsToTell || m_bCurrentToTell;
    m_bRowsToTell = m_bRowsToTell || bRows;
    m_bCurrentToTell = m_bCurrentToTell || bCurrent;
    if (bScheduled)
        return;
    // Later: the rows and their states agree only once the step is done.
    QTimer::singleShot(0, this, [this] {
        if (m_bDetached)
            return;
        // The flags are copied and cleared before the calls, so a change made during them
        // schedules a new round instead of being lost.
        const bool bRowsNow = m_bRowsToTell, bCurrentNow = m_bCurrentToTell;
        m_bRowsToTell = m_bCurrentToTell = false;
        if (bRowsNow)
            selectoraccess::RowsChanged(*this);
        // A change of rows can move the current row or take it away, so that is told as well,
        // after the rows.
        if (bCurrentNow || bRowsNow)
            selectoraccess::CurrentRowChanged(*this);
    });
}

namespace {

// The viewport as the owner of the data tip: a press on the tip reaches the
// rows under it.
class CViewportTipOwner : public IDataTipOwner {
public:
    explicit CViewportTipOwner(QWidget* pViewport) : m_pViewport(pViewport) {}
    RECT GetClientRect() const override
    {
        return m_pViewport ? RECT{0, 0, m_pViewport->width(), m_pViewport->height()} : RECT{};
    }
    POINT ClientToScreen(POINT point) const override
    {
        const QPoint screen = m_pViewport ? m_pViewport->mapToGlobal(QPoint(point.x, point.y)) : QPoint(point.x, point.y);
        return POINT{screen.x(), screen.y()};
    }
    void ForwardMouse(UINT message, WPARAM, POINT screenPoint) override
    {
        if (!m_pViewport)
            return;
        const QPointF global(screenPoint.x, screenPoint.y);
        const QPointF local = m_pViewport->mapFromGlobal(global.toPoint());
        // Any message other than a right or middle press is passed on as a left one.
        const Qt::MouseButton button = message == WM_RBUTTONDOWN   ? Qt::RightButton
                                       : message == WM_MBUTTONDOWN ? Qt::MiddleButton
                                                                   : Qt::LeftButton;
        QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, QGuiApplication::keyboardModifiers());
        QApplication::sendEvent(m_pViewport, &press);
        // Handling the press may have destroyed the viewport, hence the second look at the
        // pointer. A press sent by hand brings no context menu event with it, so that is sent too.
        if (button == Qt::RightButton && m_pViewport) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, local.toPoint(), global.toPoint());
            QApplication::sendEvent(m_pViewport, &menu);
        }
    }

private:
    // Becomes null by itself when Qt deletes the viewport, which the methods above test for.
    QPointer<QWidget> m_pViewport;
};

}  // namespace

void CSelectorWidget::CQtRowView::ShowPopupMenu(HMENU menu, int x, int y)
{
    // Shown for the main window, whose command states it takes; the
    // command picked goes on once the menu has closed.
    CWnd* pMain = AfxGetMainWnd();
    const QPoint screen = m_widget.viewport()->mapToGlobal(QPoint(x, y));
    // With TPM_RETURNCMD the call returns the command picked, or 0 when the menu was dismissed.
    const UINT nCommand = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x(), screen.y(), 0,
                                           pMain ? pMain->GetSafeHwnd() : nullptr, nullptr);
    // The widget is the timer's context, so the command is dropped if the widget is destroyed
    // first.
    if (nCommand != 0)
        QTimer::singleShot(0, &m_widget, [widget = &m_widget, nCommand] { widget->OnMenuCommand(nCommand); });
}

void CSelectorWidget::CQtRowView::OnEditOpened(int nRow, CSelectorEdit&)
{
    m_widget.m_bEditShown = true;
    // A row is too low for a frame around its text.
    if (QLineEdit* pLine = m_widget.GetCaptionEditor()) {
        pLine->setObjectName(QStringLiteral("qbxSelectorEdit"));
        pLine->setFrame(false);
    }
    m_widget.PlaceEditor(nRow);
}

void CSelectorWidget::CQtRowView::OnEditClosed()
{
    // Detach clears the flag before it ends the edit, so a closing window does not pull the focus
    // back to the rows.
    if (!m_widget.m_bEditShown)
        return;
    m_widget.m_bEditShown = false;
    m_widget.setFocus(Qt::OtherFocusReason);
    m_widget.viewport()->update();
}

void CSelectorWidget::CQtRowView::SetTimer(unsigned, unsigned nMs)
{
    // One single-shot timer serves every ID, and its timeout is reported as kDelayedEditTimer.
    // Starting it while it runs begins the wait anew.
    m_widget.m_pDelayedEdit->start(static_cast<int>(nMs));
}

void CSelectorWidget::CQtRowView::KillTimer(unsigned)
{
    m_widget.m_pDelayedEdit->stop();
}

unsigned CSelectorWidget::CQtRowView::GetDoubleClickTime() const
{
    return static_cast<unsigned>(QApplication::doubleClickInterval());
}

QLineEdit* CSelectorWidget::GetCaptionEditor() const
{
    // Null once detached, while no caption is being edited, or when the editor's widget is not a
    // line edit.
    const CSelectorEdit* pEdit = m_bDetached ? nullptr : m_wnd.GetSelectorEditCtrl();
    return pEdit ? qobject_cast<QLineEdit*>(uiqt::GetWidget(*pEdit)) : nullptr;
}

int CSelectorWidget::GetCaptionLeft(int nRow) const
{
    return m_wnd.GetCaptionLeft(nRow);
}

void CSelectorWidget::PlaceEditor(int nRow)
{
    CSelectorEdit* pEdit = m_wnd.GetSelectorEditCtrl();
    if (!pEdit || !pEdit->GetSafeHwnd())
        return;
    const QRect row = GetRowRect(nRow);
    // An empty rectangle means the row is scrolled away or no longer exists. The editor is moved
    // above the viewport and not closed, so the text typed so far is kept.
    if (row.isEmpty()) {
        // Out of view until its row scrolls back.
        pEdit->SetWindowPos(nullptr, 0, -GetRowHeight() * 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    int left = 0, right = 0;
    if (!m_wnd.GetEditRect(nRow, left, right))
        return;
    // The width is at least 4 * 16 = 64 pixels, so a caption 30 pixels wide still leaves room to
    // type.
    pEdit->MoveWindow(left, row.top(), std::max(right - left, kCell * 4), row.height(), TRUE);
}

CSelectorWidget::CSelectorWidget(CSelectorWnd& wnd, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_view(*this), m_wnd(wnd)
{
    m_wnd.SetRowView(&m_view);
    setObjectName(QStringLiteral("qbxSelector"));
    selectoraccess::Install();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The vertical bar counts rows and the horizontal one pixels, hence steps of 1 and of 16.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(kCell);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    m_pDelayedEdit = new QTimer(this);
    m_pDelayedEdit->setSingleShot(true);
    connect(m_pDelayedEdit, &QTimer::timeout, this, [this] {
        if (m_bDetached)
            return;
        m_wnd.OnTimer(CSelectorWnd::kDelayedEditTimer);
        AfterInput();
    });
    m_tip.Create(std::make_unique<CViewportTipOwner>(viewport()));
    m_tip.On(true);
    // Without tracking, Qt reports moves only while a button is down, and the tips need the plain
    // hover.
    viewport()->setMouseTracking(true);
    m_wnd.GetMeasureDC();  // the default font until the document names one
    m_wnd.SetRowMetrics(RowMetrics());
}

// The last value comes to 16 + 1 + 7 - 2 = 22 pixels. The metrics contain the row height, so they
// are handed to the window again after a new font or size.
CSelectorWnd::CRowMetrics CSelectorWidget::RowMetrics() const
{
    // The caption of a row with one icon: the icon, its gap, and the gap
    // before the caption less the two pixels the drop positions count.
    return {GetRowHeight(), 1, m_wnd.GetIndent(), kCell + 1 + 7 - 2};
}

CSelectorWidget::~CSelectorWidget()
{
    Detach();
}

void CSelectorWidget::Detach()
{
    // Both the peer and the destructor call this. The second call must do nothing, as m_wnd may be
    // gone by then.
    if (m_bDetached)
        return;
    m_bEditShown = false;
    // The edit ends while the window still has its row view; only afterwards is the view taken
    // from it.
    m_wnd.ExitEditMode(true);
    m_wnd.SetRowView(nullptr);
    m_pDelayedEdit->stop();
    m_tip.Hide();
    m_bDetached = true;
}

int CSelectorWidget::GetRowHeight() const
{
    return m_wnd.GetItemHeight();
}

std::string CSelectorWidget::GetRowText(int nRow) const
{
    const CSelectorItem* pRow = m_wnd.GetItem(nRow);
    const CNode* pNode = pRow ? pRow->GetNode() : nullptr;
    return pNode ? m_wnd.GetRowCaption(*pNode) : std::string();
}

int CSelectorWidget::Indent(int nLevel) const
{
    // With an indent of 16, level 2 starts at 1 + 2 * 16 = 33.
    return 1 + nLevel * m_wnd.GetIndent();
}

QRect CSelectorWidget::GetRowRect(int nRow) const
{
    const int rel = nRow - m_view.GetTopIndex();
    // A distance equal to the page is allowed, for the row cut off at the bottom. With top 10, 20
    // rows per page and a height of 18, row 12 lies at y = 36, row 30 still has a rectangle and
    // row 31 has none.
    if (!m_wnd.IsValidIndex(nRow) || rel < 0 || rel > m_view.GetCountPerPage())
        return {};
    return QRect(0, rel * GetRowHeight(), viewport()->width(), GetRowHeight());
}

QRect CSelectorWidget::GetExpanderRect(int nRow) const
{
    RECT rc{};
    if (!m_wnd.GetExpanderRect(nRow, rc))
        return {};
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

bool CSelectorWidget::RowHasExpander(int nRow) const
{
    return m_wnd.RowHasExpander(nRow);
}

int CSelectorWidget::RowAt(const QPoint& point) const
{
    // Only the height of the point counts; its x plays no part in finding the row.
    return m_wnd.GetRowAt(point.y());
}

bool CSelectorWidget::viewportEvent(QEvent* pEvent)
{
    // What the viewport shows and takes (paint, mouse, drops) needs the
    // window.
    return !m_bDetached && QAbstractScrollArea::viewportEvent(pEvent);
}

void CSelectorWidget::changeEvent(QEvent* pEvent)
{
    if (m_bDetached)
        return;
    QAbstractScrollArea::changeEvent(pEvent);
    if (pEvent->type() == QEvent::FontChange) {
        // The window takes up the new font first, so the repaint already uses the new row height.
        m_wnd.OnSetSelectorFont();
        viewport()->update();
    }
}

void CSelectorWidget::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(viewport());
    const QRect dirty = pEvent->rect();
    const int h = GetRowHeight();
    const int nTop = m_view.GetTopIndex();
    // Only rows touching the dirty area are drawn. With rows of 18 pixels and top 10, a dirty area
    // from y = 40 to 75 gives rows 12 to 14. An empty list gives a last row of -1 and the loop
    // does not run.
    const int nFirst = nTop + std::max(dirty.top(), 0) / h;
    const int nLast = std::min(nTop + dirty.bottom() / h, m_wnd.GetCount() - 1);
    const QPalette& pal = palette();
    {
        // Each row through the window's off-screen row, copied once.
        HDC dc = gdi::CreatePainterDC(&painter, RECT{dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1});
        m_wnd.SetDevicePixelRatio(viewport()->devicePixelRatioF());
        const int nCurrent = m_wnd.GetCurrentIndex();
        // Rows span the whole column, shifted by the horizontal scroll.
        const int left = -m_wnd.GetHScrollPos();
        // A column of 300 scrolled by 50 in a viewport of 200 runs from -50 to 250. A column
        // narrower than the viewport is widened to it, so that the row reaches the right edge.
        const int right = left + std::max(m_view.GetColumnWidth(), viewport()->width());
        for (int i = nFirst; i <= nLast; ++i) {
            if (!m_wnd.GetItem(i))
                continue;
            ++m_nRowsPainted;
            const QRect row = GetRowRect(i);
            // QRect's bottom is the last pixel inside and RECT's is the first one outside, hence
            // the 1 added. The last argument is true only for the current row, and only while the
            // widget has the focus.
            m_wnd.DrawItem(dc, i, RECT{left, row.top(), right, row.bottom() + 1}, hasFocus() && i == nCurrent);
        }
        // The DC draws through the painter, so it is given up before the drop mark uses the
        // painter directly.
        DeleteDC(dc);
    }
    // The column is fitted to the rows just painted once painting is over.
    if (!m_bFitPending) {
        // Several paints before the timer fires ask for one fitting only. The bars are synced
        // after it because a new column width changes the horizontal range.
        m_bFitPending = true;
        QTimer::singleShot(0, this, [this] {
            m_bFitPending = false;
            if (m_bDetached)
                return;
            m_wnd.OnIdle(0);
            SyncScrollBar();
        });
    }
    // The drop mark over its row; repainting the row takes it away.
    int nMarkRow = -1, xBar = 0;
    bool bArrows = false;
    if (m_wnd.GetDndMark(nMarkRow, xBar, bArrows)) {
        const QRect row = GetRowRect(nMarkRow);
        if (!row.isEmpty()) {
            painter.setPen(pal.color(QPalette::Text));
            // One arrow points right at the start of the caption, the other left at the end of its
            // text. With the caption at 40 and the text end at 120, unscrolled, the first runs
            // from 37 to 46 and the second from 130 to 120.
            if (bArrows) {
                const int left = GetCaptionLeft(nMarkRow) - 3;
                const int right = std::max(
                    m_wnd.GetItem(nMarkRow)->GetSelectorTextEndPos(false) - m_wnd.GetHScrollPos(), left + 4);
                const int cy = row.center().y();
                painter.drawLine(left, cy, left + 9, cy);
                painter.drawLine(left + 9, cy, left + 6, cy - 3);
                painter.drawLine(left + 9, cy, left + 6, cy + 3);
                painter.drawLine(right + 10, cy, right, cy);
                painter.drawLine(right, cy, right + 3, cy - 3);
                painter.drawLine(right, cy, right + 3, cy + 3);
            } else {
                // The bar fills the last two pixel lines of the row, since bottom() is itself the
                // last line.
                painter.fillRect(QRect(xBar, row.bottom() - 1, kCell, 2), pal.color(QPalette::Text));
            }
        }
    }
}

void CSelectorWidget::resizeEvent(QResizeEvent* pEvent)
{
    if (m_bDetached)
        return;
    QAbstractScrollArea::resizeEvent(pEvent);
    // Only whole rows count for the page: 190 pixels with rows of 18 give 10. It is set before
    // SyncScrollBar, which computes the range from it.
    m_view.SetCountPerPage(std::max(viewport()->height() / GetRowHeight(), 1));
    m_wnd.SetRowMetrics(RowMetrics());
    m_wnd.OnSize(viewport()->width(), viewport()->height());
    SyncScrollBar();
}

void CSelectorWidget::SyncScrollBar()
{
    // Setting a bar's range or value can call scrollContentsBy at once, and the flag keeps that
    // from moving the view. It also makes this a no-op while scrollContentsBy itself is moving the
    // view.
    if (m_bSyncing)
        return;
    m_bSyncing = true;
    QScrollBar* pBar = verticalScrollBar();
    // The maximum is the last possible top row: 50 rows with 20 per page give 0 to 30. The range
    // must precede the value, which Qt cuts to the range in force.
    pBar->setRange(0, std::max(m_wnd.GetCount() - m_view.GetCountPerPage(), 0));
    pBar->setPageStep(m_view.GetCountPerPage());
    pBar->setValue(m_view.GetTopIndex());
    QScrollBar* pHBar = horizontalScrollBar();
    pHBar->setRange(0, std::max(m_view.GetColumnWidth() - m_view.GetClientWidth(), 0));
    pHBar->setPageStep(std::max(m_view.GetClientWidth(), 1));
    pHBar->setValue(m_view.GetHScrollPos());
    m_bSyncing = false;
}

void CSelectorWidget::scrollContentsBy(int, int)
{
    if (m_bDetached)
        return;
    if (m_bSyncing)
        return;
    m_bSyncing = true;
    // Qt's distances are ignored; the difference between each bar and the view is used, so the two
    // agree afterwards. Rows are scrolled in the view directly, the horizontal part through the
    // window.
    m_view.ScrollRows(verticalScrollBar()->value() - m_view.GetTopIndex());
    if (horizontalScrollBar()->value() != m_view.GetHScrollPos())
        m_wnd.OnHScroll(horizontalScrollBar()->value() - m_view.GetHScrollPos());
    m_bSyncing = false;
    viewport()->update();
}

void CSelectorWidget::AfterInput()
{
    // The idle pass: the current row into view.
    m_wnd.OnIdle(1);
    m_wnd.OnIdle(3);
    // The idle steps above may scroll, so the bars are read from the view only after them.
    SyncScrollBar();
    viewport()->update();
}

void CSelectorWidget::focusInEvent(QFocusEvent* pEvent)
{
    if (m_bDetached)
        return;
    QAbstractScrollArea::focusInEvent(pEvent);
    // The current row has not changed, but a screen reader must hear it when the focus comes to
    // the list.
    TellScreenReader(false, true);
}

// The window's peer: the widget paints itself; the keys, the focus and the
// widget's size, and the mouse, the wheel and the context menu over the rows
// (the viewport, whose points are the window's client points), become the
// window's messages.
class CSelectorPeer : public uiqt::CQtPeer {
public:
    CSelectorPeer(CSelectorWnd& wnd, CSelectorWidget* pWidget) : CQtPeer(wnd, pWidget, true), m_pWidget(pWidget)
    {
        TakePointerFrom(pWidget->viewport());
    }
    // The widget goes later than the window: it lets go of it now.
    ~CSelectorPeer() override
    {
        // The pointer is null if Qt destroyed the widget before the peer.
        if (m_pWidget)
            m_pWidget->Detach();
    }
    // The caption editor lies over the rows.
    QWidget* GetClientWidget() const override { return m_pWidget ? m_pWidget->viewport() : GetWidget(); }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // The rows' own input, and the menu key's request that comes to
        // the widget with the focus.
        if (pWatched != m_pWidget.data() || pEvent->type() == QEvent::ContextMenu)
            return CQtPeer::eventFilter(pWatched, pEvent);
        // Only the widget's own events arrive here. Those listed are passed to the base peer for
        // the window.
        switch (pEvent->type()) {
        case QEvent::KeyPress:
            if (pWatched == m_pWidget.data())
                m_pWidget->m_tip.Hide();
            return CQtPeer::eventFilter(pWatched, pEvent);
        case QEvent::FocusIn:
        case QEvent::KeyRelease:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Move: return CQtPeer::eventFilter(pWatched, pEvent);
        // False leaves the event with the widget, which then handles it in the usual Qt way.
        default: return false;
        }
    }

private:
    QPointer<CSelectorWidget> m_pWidget;
};

void RegisterSelectorFace()
{
    // The function is called for a window of this class name, so the registration has to come
    // before such a window gets its peer.
    uiqt::RegisterPeerKind(CSelectorWnd::kWindowClassName,
                           [](CWnd& window, QWidget* pParent) -> std::unique_ptr<uiqt::CQtPeer> {
                               auto* pWnd = dynamic_cast<CSelectorWnd*>(&window);
                               // A window of another type under the same class name gets no peer
                               // from here.
                               if (!pWnd)
                                   return nullptr;
                               return std::make_unique<CSelectorPeer>(*pWnd, new CSelectorWidget(*pWnd, pParent));
                           });
}

CSelectorWidget* CSelectorWidget::Of(const CSelectorWnd& wnd)
{
    // Null when the window has no widget or one of another kind.
    return dynamic_cast<CSelectorWidget*>(uiqt::GetWidget(wnd));
}

void CSelectorWidget::OnMenuCommand(UINT nCommand)
{
    // The command arrives after the menu has closed, by a timer, and the window may have gone in
    // between.
    if (m_bDetached)
        return;
    switch (nCommand) {
    case CSelectorWnd::kCmdCopy:
    case CSelectorWnd::kCmdCut:
        // Copy and cut differ only in the flag, which is true for cut. Whether the command is
        // possible is asked here, when it runs.
        if (m_wnd.CanCopyCut(nCommand == CSelectorWnd::kCmdCut))
            m_wnd.OnCopyCut(nCommand == CSelectorWnd::kCmdCut);
        break;
    case CSelectorWnd::kCmdPaste:
        if (m_wnd.CanPaste(nCommand))
            m_wnd.Paste(nCommand);
        break;
    case CSelectorWnd::kCmdPasteSpecial:
        m_wnd.OnPasteSpecial();
        break;
    case CSelectorWnd::kCmdUpperCase:
    case CSelectorWnd::kCmdLowerCase:
        if (m_wnd.GetCurrentItem())
            m_wnd.UpperLowerCase(nCommand == CSelectorWnd::kCmdLowerCase);
        break;
    case CSelectorWnd::kCmdTextColor:
        if (m_wnd.GetCurrentItem() && m_wnd.CanTextColor())
            m_wnd.OnTextColor();
        break;
    case CSelectorWnd::kCmdCaptionColorPicker:
        // The picker's command carries no colour itself; the colour chosen is fetched by the
        // command's ID.
        if (m_wnd.GetCurrentItem() && m_wnd.CanTextColor())
            m_wnd.ApplyCaptionColor(CBCGPColorMenuButton::GetColorByCmdID(nCommand));
        break;
    case CSelectorWnd::kCmdExpandCollapseAll:
        m_wnd.OnExpandCollapseAll();
        break;
    default:
        // Commands not handled above go on to the window's own forwarding, and the idle pass below
        // follows them too.
        m_wnd.ForwardCommand(nCommand);
        break;
    }
    AfterInput();
}

// ---- drag and drop ----------------------------------------------------------
// Drops come to the window's drop target through its peer; the face runs
// only the drag of rows out of the window.

void CSelectorWidget::StartDrag(int nRow)
{
    const unsigned long allowed = m_wnd.GetAllowedDragEffects(nRow);
    // With no effect allowed BeginDragOf is not called at all. The source belongs to this function
    // and lives until the drag is over.
    std::unique_ptr<COleDataSource> pSource(allowed ? m_wnd.BeginDragOf(nRow) : nullptr);
    if (!pSource)
        return;
    auto* pMime = new QMimeData;
    // Every format is turned into bytes before the drag starts. The drag takes ownership of the
    // MIME data in setMimeData.
    for (const auto& [type, bytes] : ui::MimeFromDataSource(*pSource))
        pMime->setData(QString::fromStdString(type), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QDrag drag(this);
    drag.setMimeData(pMime);
    // Copying is offered for every drag that gets this far. If moving is allowed it is added and
    // proposed first, so copy and move together propose a move.
    Qt::DropActions actions = Qt::CopyAction;
    if (allowed & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    const Qt::DropAction proposed = (allowed & DROPEFFECT_MOVE) ? Qt::MoveAction : Qt::CopyAction;
    // A runner that has been set takes the place of Qt's own drag loop and gets the same drag and
    // actions.
    if (m_dragRunner)
        m_dragRunner(drag, actions, proposed);
    else
        drag.exec(actions, proposed);
    // Reached once the drag has ended, whether dropped or cancelled, and only if BeginDragOf gave
    // a source, so the two calls stay paired.
    m_wnd.EndDrag();
    AfterInput();
}
