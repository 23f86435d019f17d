#include "platform/uiqt/qtpeer.h"

#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/mouseactivate.h"
#include "platform/ui/mousetrack.h"
#include "platform/ui/shell.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"
#include "platform/uiqt/qtmime.h"
#include "platform/uiqt/qtconvert.h"
#include "platform/gdi/gdi.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>

#include <map>
#include <mutex>
#include <strings.h>

namespace uiqt {
namespace {

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return ::strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// The focus leaves for the menu bar (its keys) or for a menu of it opened
// by the mouse; Qt gives it back when the menu closes.
bool IsMenuBarFocusOut(const QFocusEvent& event)
{
    if (event.reason() == Qt::MenuBarFocusReason)
        return true;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (event.reason() != Qt::PopupFocusReason || !menu)
        return false;
    for (QObject* holder : menu->menuAction()->associatedObjects())
        if (qobject_cast<QMenuBar*>(holder))
            return true;
    return false;
}

std::map<std::string, PeerFactory, CaseLess>& Kinds()
{
    static auto* kinds = new std::map<std::string, PeerFactory, CaseLess>;
    return *kinds;
}

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// The message of a press, release or double click of the button. The
// middle button's second press is a press again, as for a window class that
// asks for no double clicks; the buttons the window layer has no messages
// for (back, forward) stay the left one's, as they always came.
UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button)
{
    static constexpr UINT kLeft[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    static constexpr UINT kRight[] = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
    static constexpr UINT kMiddle[] = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDOWN};
    const UINT* messages = button == Qt::RightButton ? kRight : button == Qt::MiddleButton ? kMiddle : kLeft;
    return messages[type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2];
}

LPARAM PointParam(const QPointF& point)
{
    return MakePointParam(static_cast<int>(point.x()), static_cast<int>(point.y()));
}

// Where the parent's client area begins in the widget its children lie in:
// after the parent's own frame, when that widget is the parent's.
QPoint ParentClientOffset(const CWnd& window)
{
    CQtPeer* parent = window.GetParent() ? GetQtPeer(*window.GetParent()) : nullptr;
    if (!parent || parent->GetClientWidget() != parent->GetWidget())
        return QPoint();
    const QMargins frame = parent->GetFrameMargins();
    return QPoint(frame.left(), frame.top());
}

}  // namespace

void NoteModifiers(Qt::KeyboardModifiers modifiers)
{
    SetKeyDown(VK_SHIFT, (modifiers & Qt::ShiftModifier) != 0);
    SetKeyDown(VK_CONTROL, (modifiers & Qt::ControlModifier) != 0);
    SetKeyDown(VK_MENU, (modifiers & Qt::AltModifier) != 0);
}

CQtPeer::CQtPeer(CWnd& window, QWidget* widget, bool translateInput)
    : m_hWnd(window.GetSafeHwnd()), m_pWidget(widget), m_bTranslate(translateInput)
{
    widget->setProperty("qbxWindow", QVariant::fromValue(reinterpret_cast<quintptr>(m_hWnd)));
    widget->installEventFilter(this);
    if (translateInput) {
        widget->setMouseTracking(true);
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    if (window.GetExStyle() & WS_EX_ACCEPTFILES)
        widget->setAcceptDrops(true);
    m_bShowing = true;
    ShowText();
    ShowPlace();
    widget->setEnabled(window.IsWindowEnabled());
    // A child shows with its parent unless it is hidden; a top-level window
    // and a dialog wait for ShowWindow and the modal loop.
    if (!widget->isWindow())
        widget->setVisible(window.IsWindowVisible());
    else if (window.IsWindowVisible() && !dynamic_cast<CDialog*>(&window))
        widget->show();
    m_bShowing = false;
}

CQtPeer::~CQtPeer()
{
    ui::EndMouseTracking(m_hWnd, TME_HOVER | TME_LEAVE);
    if (QWidget* widget = m_pWidget.data()) {
        // Later: the window may go from within a signal of the widget.
        widget->removeEventFilter(this);
        if (m_pSurface)
            m_pSurface->removeEventFilter(this);
        // A window that goes with the focus leaves none focused, as on the
        // platform; hiding it would hand the focus to a window beside it,
        // which may be going too.
        if (QWidget* focus = QApplication::focusWidget(); focus && (focus == widget || widget->isAncestorOf(focus)))
            focus->clearFocus();
        widget->hide();
        widget->deleteLater();
    }
}

CWnd* CQtPeer::GetWindow() const
{
    return CWnd::FromHandlePermanent(m_hWnd);
}

LRESULT CQtPeer::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

void CQtPeer::Notify(UINT code) const
{
    CWnd* window = GetWindow();
    if (!window || !window->GetParent())
        return;
    ::SendMessage(window->GetParent()->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(window->GetDlgCtrlID(), code),
                  reinterpret_cast<LPARAM>(m_hWnd));
}

void CQtPeer::OnChanged(ui::PeerChange change)
{
    CWnd* window = GetWindow();
    QWidget* widget = GetWidget();
    if (!window || !widget)
        return;
    m_bShowing = true;
    switch (change) {
    case ui::PeerChange::Place: ShowPlace(); break;
    case ui::PeerChange::Visibility:
        if (!window->IsWindowVisible())
            widget->hide();
        else if (widget->isWindow() && window->GetShowCommand() == SW_SHOWMAXIMIZED)
            widget->showMaximized();
        else
            widget->show();
        break;
    case ui::PeerChange::Text: ShowText(); break;
    case ui::PeerChange::Enabled: widget->setEnabled(window->IsWindowEnabled()); break;
    case ui::PeerChange::Focus: widget->setFocus(Qt::OtherFocusReason); break;
    case ui::PeerChange::Style:
        widget->setAcceptDrops((window->GetExStyle() & WS_EX_ACCEPTFILES) || COleDropTarget::FromWindow(m_hWnd));
        if (widget->isWindow()) {
            bool topmost = (window->GetExStyle() & WS_EX_TOPMOST) != 0;
            if (topmost != widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
                bool visible = widget->isVisible();
                widget->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
                if (visible)
                    widget->show();
            }
        }
        ShowContent();
        // The frame may have come or gone with the style.
        widget->update();
        break;
    case ui::PeerChange::Icon:
        if (widget->isWindow())
            widget->setWindowIcon(QIcon(PixmapOfIcon(window->GetIcon(TRUE), 32)));
        ShowContent();
        break;
    case ui::PeerChange::Content:
    case ui::PeerChange::Scroll: ShowContent(); break;
    case ui::PeerChange::Parent:
        // A child of a headless parent keeps the widget it has.
        if (QWidget* parent = uiqt::GetClientWidget(window->GetParent()); parent && !widget->isWindow()) {
            widget->setParent(parent);
            ShowPlace();
            widget->setVisible(window->IsWindowVisible() != FALSE);
        }
        break;
    default: break;
    }
    m_bShowing = false;
}

void CQtPeer::ShowPlace()
{
    CWnd* window = GetWindow();
    QWidget* widget = GetWidget();
    if (!window || !widget)
        return;
    CRect client;
    window->GetClientRect(&client);
    if (widget->isWindow()) {
        POINT origin{0, 0};
        window->ClientToScreen(&origin);
        widget->setGeometry(origin.x, origin.y, std::max(1, client.Width()), std::max(1, client.Height()));
    } else {
        CRect place;
        window->GetWindowRect(&place);
        const QPoint offset = ParentClientOffset(*window);
        if (CWnd* parent = window->GetParent())
            parent->ScreenToClient(&place);
        widget->setGeometry(place.left + offset.x(), place.top + offset.y(), std::max(0, place.Width()),
                            std::max(0, place.Height()));
    }
}

QMargins CQtPeer::GetFrameMargins() const
{
    CWnd* window = GetWindow();
    QWidget* widget = GetWidget();
    // A captioned child keeps drawing its caption itself, as it did.
    if (!window || !widget || widget->isWindow() || (window->GetStyle() & WS_CAPTION) == WS_CAPTION)
        return QMargins();
    CRect place;
    window->GetWindowRect(&place);
    CRect client;
    window->GetClientRect(&client);
    POINT origin{0, 0};
    window->ClientToScreen(&origin);
    const int left = origin.x - place.left;
    const int top = origin.y - place.top;
    return QMargins(left, top, std::max(0, place.Width() - client.Width() - left),
                    std::max(0, place.Height() - client.Height() - top));
}

void CQtPeer::PaintFrame(QPainter& painter) const
{
    CWnd* window = GetWindow();
    QWidget* widget = GetWidget();
    if (!window || !widget || GetFrameMargins().isNull())
        return;
    const int w = widget->width();
    const int h = widget->height();
    // One ring of a pixel: top and left in one colour, bottom and right in
    // the other, inset by the rings drawn before it.
    int inset = 0;
    auto ring = [&](int topLeft, int bottomRight) {
        const int right = w - 1 - inset;
        const int bottom = h - 1 - inset;
        if (right < inset || bottom < inset)
            return;
        painter.fillRect(QRect(inset, inset, right - inset + 1, 1), ToQColor(GetSysColor(topLeft)));
        painter.fillRect(QRect(inset, inset, 1, bottom - inset + 1), ToQColor(GetSysColor(topLeft)));
        painter.fillRect(QRect(inset, bottom, right - inset + 1, 1), ToQColor(GetSysColor(bottomRight)));
        painter.fillRect(QRect(right, inset, 1, bottom - inset + 1), ToQColor(GetSysColor(bottomRight)));
        ++inset;
    };
    if ((window->GetStyle() & WS_BORDER) && GetSystemMetrics(SM_CXBORDER) > 0)
        ring(COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    if ((window->GetExStyle() & WS_EX_CLIENTEDGE) && GetSystemMetrics(SM_CXEDGE) > 1) {
        ring(COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
        ring(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
}

void CQtPeer::ShowText()
{
    CWnd* window = GetWindow();
    QWidget* widget = GetWidget();
    if (!window || !widget)
        return;
    if (widget->isWindow())
        widget->setWindowTitle(ToQString(window->GetWindowText()));
    else
        // A child window's text is what a screen reader names it by (an
        // item window's caption).
        widget->setAccessibleName(ToQString(window->GetWindowText()));
}

void CQtPeer::TakePlaceFromWidget()
{
    CWnd* window = GetWindow();
    QWidget* widget = GetWidget();
    if (!window || !widget)
        return;
    CRect before;
    window->GetWindowRect(&before);
    QRect geometry = widget->geometry();
    CRect place;
    if (widget->isWindow()) {
        // The frame around the client area stays what the style makes it.
        CRect client;
        window->GetClientRect(&client);
        POINT origin{0, 0};
        window->ClientToScreen(&origin);
        int left = origin.x - before.left;
        int top = origin.y - before.top;
        int right = before.Width() - client.Width() - left;
        int bottom = before.Height() - client.Height() - top;
        place = CRect(geometry.x() - left, geometry.y() - top, geometry.x() + geometry.width() + right,
                      geometry.y() + geometry.height() + bottom);
    } else {
        const QPoint offset = ParentClientOffset(*window);
        place = CRect(geometry.x() - offset.x(), geometry.y() - offset.y(), geometry.x() - offset.x() + geometry.width(),
                      geometry.y() - offset.y() + geometry.height());
    }
    if (widget->isWindow() ? place == before : false)
        return;
    CWnd::CPeerUpdate fromPeer(*window);
    window->MoveWindow(place.left, place.top, place.Width(), place.Height(), FALSE);
}

COLORREF CQtPeer::GetBackgroundColor() const
{
    return GetSysColor(COLOR_WINDOW);
}

void CQtPeer::Invalidate(const RECT* rect, bool)
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    if (rect) {
        const QMargins frame = GetFrameMargins();
        widget->update(QRect(rect->left + frame.left(), rect->top + frame.top(), rect->right - rect->left,
                             rect->bottom - rect->top));
    } else
        widget->update();
}

void CQtPeer::UpdateNow()
{
    if (QWidget* widget = GetWidget())
        widget->repaint();
}

HDC CQtPeer::BeginPaint(PAINTSTRUCT& paint)
{
    if (!m_hPaintDC)
        return nullptr;
    paint.fErase = TRUE;
    paint.rcPaint = m_paintRect;
    return m_hPaintDC;
}

void CQtPeer::EndPaint(const PAINTSTRUCT&)
{
}

void CQtPeer::ShowCommandState(UINT, const CommandState&)
{
}

void CQtPeer::RunModal()
{
    QWidget* widget = GetWidget();
    auto* dialog = dynamic_cast<CDialog*>(GetWindow());
    if (!widget || !dialog)
        return;
    // Locals only from here: a handler may destroy the window, and this peer
    // with it.
    const HWND handle = m_hWnd;
    QPointer<QWidget> guard(widget);
    widget->setWindowModality(Qt::ApplicationModal);
    widget->show();
    widget->activateWindow();
    QEventLoop loop;
    while (guard && CWnd::FromHandlePermanent(handle) == dialog && !dialog->IsEnded())
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::DialogExec);
    if (guard)
        guard->hide();
}

void CQtPeer::TakePointerFrom(QWidget* surface)
{
    m_pSurface = surface;
    surface->installEventFilter(this);
    surface->setMouseTracking(true);
}

bool CQtPeer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_pSurface.data() && m_pSurface) {
        if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave ||
             type == QEvent::Drop) &&
            COleDropTarget::FromWindow(m_hWnd))
            return TranslateDrag(event, true);
        const bool pointer = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                             type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove ||
                             type == QEvent::Wheel || type == QEvent::ContextMenu;
        return m_bTranslate && pointer && TranslateEvent(event, true);
    }
    if (watched != m_pWidget.data())
        return false;
    if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave ||
         type == QEvent::Drop) &&
        COleDropTarget::FromWindow(m_hWnd))
        return TranslateDrag(event);
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
        if (!m_bShowing) {
            CWnd* window = GetWindow();
            CRect before;
            if (window)
                window->GetWindowRect(&before);
            TakePlaceFromWidget();
            // Moved by the window system: the user dragged it (or the
            // desktop placed it), which the window learns as a move.
            if (window && type == QEvent::Move && event->spontaneous() && m_pWidget && m_pWidget->isWindow() &&
                CWnd::FromHandlePermanent(m_hWnd) == window) {
                CRect after;
                window->GetWindowRect(&after);
                if (after.TopLeft() != before.TopLeft()) {
                    CRect moving = after;
                    Send(WM_MOVING, 0, reinterpret_cast<LPARAM>(static_cast<RECT*>(&moving)));
                    if (moving != after && CWnd::FromHandlePermanent(m_hWnd) == window)
                        window->MoveWindow(moving.left, moving.top, moving.Width(), moving.Height(), TRUE);
                }
            }
            if (event->type() == QEvent::Resize) {
                QSize size = static_cast<QResizeEvent*>(event)->size();
                Send(WM_SIZE, m_pWidget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
            }
        }
        return false;
    case QEvent::FocusIn:
        m_bFocusByPress = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        if (CWnd* window = GetWindow()) {
            CWnd* previous = CWnd::GetFocus();
            if (previous != window) {
                CWnd::CPeerUpdate fromPeer(*window);
                window->SetFocus();
                Send(WM_SETFOCUS, reinterpret_cast<WPARAM>(previous ? previous->GetSafeHwnd() : nullptr), 0);
            }
        }
        return false;
    case QEvent::FocusOut: {
        // The menu bar's menus leave the focus where it is, as the
        // platform's menu mode does: the focused pane stays the one the
        // Edit menu's commands go to.
        if (IsMenuBarFocusOut(*static_cast<QFocusEvent*>(event)))
            return false;
        // The window that takes the focus, as the platform tells it: Qt has
        // made its widget the focus before it sends this.
        HWND next = nullptr;
        for (QWidget* widget = QApplication::focusWidget(); widget && !next; widget = widget->parentWidget())
            next = reinterpret_cast<HWND>(widget->property("qbxWindow").value<quintptr>());
        // A widget that is no window (a dialog of Qt's own) takes it: no
        // window holds the focus then, so the window gets it back as on a
        // platform where every widget is a window. A menu leaves it here.
        if (!next && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && GetWindow() &&
            CWnd::GetFocus() == GetWindow())
            CWnd::ClearFocus();
        Send(WM_KILLFOCUS, reinterpret_cast<WPARAM>(next == m_hWnd ? nullptr : next), 0);
        return false;
    }
    case QEvent::Close:
        // The window decides: WM_CLOSE destroys it (and the widget with it)
        // or keeps it.
        event->ignore();
        Send(WM_CLOSE);
        return true;
    case QEvent::KeyPress: {
        // A control Qt draws moves the focus itself on Tab and swallows Esc;
        // the windows around it are offered those keys first, as the
        // platform's loop offers every key, so that a form can take Tab for
        // its own order and a field window Esc.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (m_bTranslate ||
            (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Escape))
            break;
        NoteModifiers(key->modifiers());
        for (const SKeyMessage& message : KeyMessagesOf(*key)) {
            MSG msg{m_hWnd, message.message, message.wParam, message.lParam, 0};
            if (message.message == WM_KEYDOWN && CWnd::WalkPreTranslateTree(&msg))
                return true;
        }
        break;
    }
    default: break;
    }
    return m_bTranslate ? TranslateEvent(event) : false;
}

void CQtPeer::PaintThroughHandler(QPainter& painter, const QRect& area)
{
    m_paintRect = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    m_hPaintDC = gdi::CreatePainterDC(&painter, m_paintRect);
    Send(WM_PAINT);
    if (m_hPaintDC)
        DeleteDC(m_hPaintDC);
    m_hPaintDC = nullptr;
}

void DeliverKey(HWND target, const QKeyEvent& event)
{
    NoteModifiers(event.modifiers());
    for (const SKeyMessage& message : KeyMessagesOf(event)) {
        MSG msg{target, message.message, message.wParam, message.lParam, 0};
        if (message.message != WM_CHAR) {
            if (CWnd::GetCapture() && ui::IsCapturedInputTracked()) {
                ui::QueueCapturedInput(msg);
                return;
            }
            // The window and its parents (a frame's accelerators) may take
            // a key going down; then it types nothing either.
            if (event.type() == QEvent::KeyPress && CWnd::WalkPreTranslateTree(&msg))
                return;
        }
        ::SendMessage(target, message.message, message.wParam, message.lParam);
    }
}

namespace {

// A window that asked for the hover hears of it once the pointer has
// rested on it for the time it asked; every move starts the wait anew.
// The timer is the peer's child: it goes with the peer.
void AwaitHover(QObject& peer, HWND window, UINT flags, LPARAM point)
{
    DWORD hoverMs = 0;
    if (!(ui::GetMouseTracking(window, &hoverMs) & TME_HOVER))
        return;
    auto* timer = peer.findChild<QTimer*>(QStringLiteral("qbxHover"), Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(&peer);
        timer->setObjectName(QStringLiteral("qbxHover"));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &peer, [window, timer] {
            if (!(ui::GetMouseTracking(window) & TME_HOVER))
                return;
            ui::EndMouseTracking(window, TME_HOVER);
            ::SendMessage(window, WM_MOUSEHOVER, timer->property("qbxFlags").value<UINT>(),
                 static_cast<LPARAM>(timer->property("qbxPoint").value<qlonglong>()));
        });
    }
    timer->setProperty("qbxFlags", flags);
    timer->setProperty("qbxPoint", static_cast<qlonglong>(point));
    timer->start(static_cast<int>(std::min<DWORD>(hoverMs, 60000)));
}

}  // namespace

bool CQtPeer::TranslateEvent(QEvent* event, bool onSurface)
{
    switch (event->type()) {
    case QEvent::Paint: {
        // The widget's painter lends itself to the DC the handler draws on,
        // over the window's background.
        // A child's frame is drawn around it; the handler paints in client
        // coordinates, within the client area.
        QWidget* widget = GetWidget();
        const QRect area = static_cast<QPaintEvent*>(event)->rect();
        QPainter painter(widget);
        painter.fillRect(area, ToQColor(GetBackgroundColor()));
        const QMargins frame = GetFrameMargins();
        if (frame.isNull()) {
            PaintThroughHandler(painter, area);
            return true;
        }
        PaintFrame(painter);
        const QRect client = widget->rect().marginsRemoved(frame).translated(-frame.left(), -frame.top());
        const QRect inside = area.translated(-frame.left(), -frame.top()) & client;
        if (inside.isEmpty())
            return true;
        painter.translate(frame.left(), frame.top());
        painter.setClipRect(client);
        PaintThroughHandler(painter, inside);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        NoteModifiers(mouse->modifiers());
        UINT flags = MouseFlags(mouse->buttons(), mouse->modifiers());
        const QMargins frame = onSurface ? QMargins() : GetFrameMargins();
        const QPointF at = mouse->position() - QPointF(frame.left(), frame.top());
        LPARAM point = PointParam(at);
        UINT message = WM_MOUSEMOVE;
        if (event->type() != QEvent::MouseMove)
            message = ButtonMessage(event->type(), mouse->button());
        SetKeyDown(VK_LBUTTON, (mouse->buttons() & Qt::LeftButton) != 0);
        SetKeyDown(VK_RBUTTON, (mouse->buttons() & Qt::RightButton) != 0);
        // While a window holds the capture (a drag's start being tracked),
        // the input goes to the one who tracks it.
        if (CWnd* capture = CWnd::GetCapture()) {
            if (ui::IsCapturedInputTracked()) {
                ui::QueueCapturedInput(MSG{m_hWnd, message, flags, point, GetTickCount()});
                return true;
            }
            if (capture->GetSafeHwnd() != m_hWnd) {
                // The window that holds the capture gets the mouse, in its
                // own client coordinates.
                POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
                if (CWnd* window = GetWindow())
                    window->ClientToScreen(&at);
                capture->ScreenToClient(&at);
                ::SendMessage(capture->GetSafeHwnd(), message, flags, MAKELPARAM(at.x, at.y));
                return true;
            }
        }
        // The frame is no part of the client: the pointer over it is not
        // the window's, unless it holds the capture.
        if (!frame.isNull() && CWnd::GetCapture() == nullptr && m_pWidget &&
            !m_pWidget->rect().marginsRemoved(frame).contains(mouse->position().toPoint())) {
            m_bFocusByPress = false;
            return true;
        }
        // A press that moved the focus here is offered to the window (and
        // its parents) first; it may only move the focus.
        const bool focusMoved = m_bFocusByPress;
        m_bFocusByPress = false;
        if (event->type() == QEvent::MouseButtonPress && focusMoved &&
            ui::IsPressEatenByMouseActivate(m_hWnd, message))
            return true;
        if ((message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN) && m_pWidget)
            m_pWidget->setFocus(Qt::MouseFocusReason);
        Send(message, flags, point);
        m_bFocusByPress = false;
        if (message == WM_MOUSEMOVE)
            AwaitHover(*this, m_hWnd, flags, point);
        return true;
    }
    case QEvent::Leave:
        if (ui::GetMouseTracking(m_hWnd) & TME_LEAVE) {
            // Leaving ends what was asked, the hover too.
            ui::EndMouseTracking(m_hWnd, TME_HOVER | TME_LEAVE);
            Send(WM_MOUSELEAVE);
        }
        return false;
    case QEvent::Enter:
        // The window may set its own cursor over itself.
        if (m_pWidget && Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)))
            m_pWidget->setCursor(CursorShapeOf(GetStandardCursorId(::GetCursor())));
        return false;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        NoteModifiers(wheel->modifiers());
        UINT flags = MouseFlags(wheel->buttons(), wheel->modifiers());
        short delta = static_cast<short>(wheel->angleDelta().y());
        return Send(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(delta)),
                    PointParam(wheel->globalPosition())) != 0;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: DeliverKey(m_hWnd, *static_cast<QKeyEvent*>(event)); return true;
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        LPARAM point = menu->reason() == QContextMenuEvent::Keyboard ? MakePointParam(-1, -1)
                                                                     : PointParam(QPointF(menu->globalPos()));
        Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), point);
        return true;
    }
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (drag->mimeData()->hasUrls())
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        std::vector<std::string> names;
        for (const QUrl& url : drop->mimeData()->urls()) {
            if (url.isLocalFile())
                names.push_back(url.toLocalFile().toStdString());
        }
        if (names.empty())
            return true;
        drop->acceptProposedAction();
        if (HGLOBAL block = CreateDropFilesBlock(names)) {
            if (CWnd::FromHandlePermanent(m_hWnd))
                Send(WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
            else
                DragFinish(block);
        }
        return true;
    }
    default: return false;
    }
}

// The data of the drag going on, and the timer that tells a drag resting
// over the window (for the scroll band) as Qt tells only moves.
struct CQtPeer::Drag {
    COleDataSource source;
    COleDataObject data;
    QTimer rest;
    DWORD keys = 0;
    POINT screen{};
    Qt::DropActions possible;
};

namespace {

DWORD KeyStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    DWORD keys = 0;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::AltModifier)
        keys |= MK_ALT;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    return keys;
}

DROPEFFECT EffectsOf(Qt::DropActions actions)
{
    DROPEFFECT effects = DROPEFFECT_NONE;
    if (actions & Qt::CopyAction)
        effects |= DROPEFFECT_COPY;
    if (actions & Qt::MoveAction)
        effects |= DROPEFFECT_MOVE;
    if (actions & Qt::LinkAction)
        effects |= DROPEFFECT_LINK;
    return effects;
}

// Takes the effect as the drop action when the drag allows it.
void Answer(QDropEvent* event, DROPEFFECT effect)
{
    Qt::DropAction action = (effect & DROPEFFECT_LINK)   ? Qt::LinkAction
                            : (effect & DROPEFFECT_MOVE) ? Qt::MoveAction
                            : (effect & DROPEFFECT_COPY) ? Qt::CopyAction
                                                         : Qt::IgnoreAction;
    if (action != Qt::IgnoreAction && (event->possibleActions() & action)) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

}  // namespace

bool CQtPeer::TranslateDrag(QEvent* event, bool onSurface)
{
    COleDropTarget* target = COleDropTarget::FromWindow(m_hWnd);
    if (event->type() == QEvent::DragLeave) {
        if (m_pDrag && target)
            target->DragLeave();
        m_pDrag.reset();
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    POINT screen{};
    if (CWnd* window = GetWindow(); onSurface && window) {
        CPoint client(static_cast<int>(drop->position().x()), static_cast<int>(drop->position().y()));
        window->ClientToScreen(&client);
        screen = client;
    } else {
        const QPointF global = m_pWidget ? m_pWidget->mapToGlobal(drop->position()) : drop->position();
        screen = POINT{static_cast<LONG>(global.x()), static_cast<LONG>(global.y())};
    }
    NoteModifiers(drop->modifiers());
    const DWORD keys = KeyStateOf(drop->modifiers(), drop->buttons());
    if (event->type() == QEvent::DragEnter || !m_pDrag) {
        m_pDrag = std::make_unique<Drag>();
        if (drop->mimeData())
            ui::DataSourceFromMime(MimeEntriesOf(*drop->mimeData()), m_pDrag->source);
        m_pDrag->data.Attach(&m_pDrag->source);
        m_pDrag->rest.setInterval(static_cast<int>(COleDropTarget::nScrollInterval));
        QObject::connect(&m_pDrag->rest, &QTimer::timeout, this, [this] {
            if (COleDropTarget* resting = COleDropTarget::FromWindow(m_hWnd); resting && m_pDrag)
                resting->DragOver(&m_pDrag->data, m_pDrag->keys, m_pDrag->screen);
        });
    }
    m_pDrag->keys = keys;
    m_pDrag->screen = screen;
    m_pDrag->possible = drop->possibleActions();
    switch (event->type()) {
    case QEvent::DragEnter: {
        Answer(drop, target->DragEnter(&m_pDrag->data, keys, screen));
        // Entering is taken even when the place refuses: a later move may not.
        event->accept();
        m_pDrag->rest.start();
        return true;
    }
    case QEvent::DragMove: Answer(drop, target->DragOver(&m_pDrag->data, keys, screen)); return true;
    case QEvent::Drop: {
        m_pDrag->rest.stop();
        Answer(drop, target->Drop(&m_pDrag->data, keys, screen, EffectsOf(drop->possibleActions())));
        m_pDrag.reset();
        return true;
    }
    default: return false;
    }
}

QWidget* GetWidget(const CWnd& window)
{
    CQtPeer* peer = GetQtPeer(window);
    return peer ? peer->GetWidget() : nullptr;
}

CQtPeer* GetQtPeer(const CWnd& window)
{
    return dynamic_cast<CQtPeer*>(window.GetPeer());
}

QWidget* GetClientWidget(const CWnd* window)
{
    CQtPeer* peer = window ? GetQtPeer(*window) : nullptr;
    return peer ? peer->GetClientWidget() : nullptr;
}

void RegisterPeerKind(const std::string& className, PeerFactory factory)
{
    Kinds()[className] = std::move(factory);
}

PeerFactory FindPeerKind(const std::string& className)
{
    auto found = Kinds().find(className);
    return found == Kinds().end() ? PeerFactory() : found->second;
}

}  // namespace uiqt
