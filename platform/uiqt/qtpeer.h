// The peers of the Qt face: each realised window has one QWidget that shows
// it. CQtPeer holds the widget and does what every kind shares (place,
// visibility, enabled, focus, paints through gdi's DC on the widget's
// painter, the user's mouse, keys, focus and drops turned into the window's
// messages); a kind of its
// own overrides what it shows differently. Other libraries add kinds for
// window classes of their own (RegisterPeerKind) and reach a window's widget
// (GetWidget). The widget goes with the peer. User-interface thread only.
#pragma once

#include "platform/ui/realiser.h"
#include "platform/ui/wnd.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QEvent;
class QKeyEvent;
class QPainter;
class QRect;

namespace uiqt {

class CQtPeer : public QObject, public ui::IWindowPeer {
public:
    // Takes the widget (made for the window, with its parent set) and shows
    // the window's state on it; with translate, the widget's input becomes
    // the window's messages.
    CQtPeer(CWnd& window, QWidget* widget, bool translateInput);
    ~CQtPeer() override;

    QWidget* GetWidget() const { return m_pWidget.data(); }
    // Where the window's children go: the widget itself here.
    virtual QWidget* GetClientWidget() const { return GetWidget(); }
    // The border and edge a child window has inside its rectangle, around
    // its client area (none for a top-level window: the desktop frames it).
    QMargins GetFrameMargins() const;
    // The window, null once it is gone.
    CWnd* GetWindow() const;
    HWND GetHandle() const { return m_hWnd; }

    void OnChanged(ui::PeerChange change) override;
    void Invalidate(const RECT* rect, bool erase) override;
    void UpdateNow() override;
    HDC BeginPaint(PAINTSTRUCT& paint) override;
    void EndPaint(const PAINTSTRUCT& paint) override;
    void ShowCommandState(UINT id, const CommandState& state) override;

    // Runs a modal loop on the widget until the window's dialog ends.
    virtual void RunModal();

protected:
    // Shows the window's place (top-level: its window rectangle less the
    // frame; a child: its rectangle in the parent's client widget, whose
    // own frame comes first).
    virtual void ShowPlace();
    // Shows the window's text: a top-level window's title, a child's name
    // for screen readers.
    virtual void ShowText();
    virtual void ShowContent() {}
    // The colour a paint starts from.
    virtual COLORREF GetBackgroundColor() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Sends a message to the window; 0 once it is gone.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // A notification to the parent (WM_COMMAND with the window's id and the
    // code, the window as lParam).
    void Notify(UINT code) const;
    // Lends the painter to the DC that BeginPaint hands out and sends
    // WM_PAINT for the area.
    void PaintThroughHandler(QPainter& painter, const QRect& area);
    // The mouse, the wheel and the context menu over a child of the widget
    // that is the window's client area (a scroll area's viewport) become the
    // window's messages too, at the child's points.
    void TakePointerFrom(QWidget* surface);

    bool m_bShowing = false;   // the peer itself changes the widget

private:
    // On the surface, the points are the client's already.
    bool TranslateEvent(QEvent* event, bool onSurface = false);
    // Draws the border and edge of GetFrameMargins in the system's colours.
    void PaintFrame(QPainter& painter) const;
    void TakePlaceFromWidget();
    // A drag over a window with a drop target: its events go to the target.
    // On the surface, the points are the client's already.
    bool TranslateDrag(QEvent* event, bool onSurface = false);

    struct Drag;
    std::unique_ptr<Drag> m_pDrag;

    HWND m_hWnd;
    QPointer<QWidget> m_pWidget;
    QPointer<QWidget> m_pSurface;
    bool m_bTranslate;
    // The last focus the widget took came with a mouse press.
    bool m_bFocusByPress = false;
    // The DC of the paint going on, which BeginPaint hands out.
    HDC m_hPaintDC = nullptr;
    RECT m_paintRect{};
};

// The one door of the user's keys: the key event as a window's messages
// (KeyMessagesOf), each key going down offered to the window and its
// parents first (WalkPreTranslateTree), to the window's handler after;
// while a drag's start is tracked, to the tracker instead. A peer that
// translates input takes its keys here, and so does a view that shows a
// window of its own.
void DeliverKey(HWND target, const QKeyEvent& event);

// The widget of the window's peer, null for a headless window.
QWidget* GetWidget(const CWnd& window);
// The peer of a window, null for a headless one or one of another face.
CQtPeer* GetQtPeer(const CWnd& window);
// The widget where children of the window go (for a frame, its client
// area), null for a headless window.
QWidget* GetClientWidget(const CWnd* window);

// Makes the peer of a window of a class of its own; parent is the client
// widget of the window's parent (null for a top-level window).
using PeerFactory = std::function<std::unique_ptr<CQtPeer>(CWnd& window, QWidget* parent)>;
// Windows whose class name is className (ASCII case ignored) get their
// peer from the factory.
void RegisterPeerKind(const std::string& className, PeerFactory factory);

}  // namespace uiqt
