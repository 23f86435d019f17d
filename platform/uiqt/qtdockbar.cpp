// The peer of a docking bar. The bar's own widget shows what the bar draws
// and holds its children; a QDockWidget around it (the shell) is what the
// user drags: docked at an edge of a main window, the shell lies in the
// main window's dock area of that edge, and floating, the shell is a window
// of its own. The user's drags of the shell come back to the bar as the
// toolkit's own moves (FloatControlBar, DockToFrame, the docked size), so
// the bar's state is the same whichever way it moved. Where Qt cannot dock
// (a dock site that is no main window), in auto-hide mode and as a tab the
// bar's widget is a plain child, placed by the bar. A bar's floating frame
// has no window of its own: the floating shell is it. A bar dropped onto
// the middle of another docked bar (Qt shows it as a tab there) becomes a
// tab of the toolkit's tabbed bar with it, as AttachToTabWnd makes one.
#include "platform/uiqt/qtkinds_p.h"

#include "platform/ui/dockbars.h"
#include "platform/uiqt/qtconvert.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace uiqt {
namespace {

Qt::DockWidgetArea AreaOf(DWORD alignment)
{
    switch (alignment & CBRS_ALIGN_ANY) {
    case CBRS_ALIGN_RIGHT: return Qt::RightDockWidgetArea;
    case CBRS_ALIGN_TOP: return Qt::TopDockWidgetArea;
    case CBRS_ALIGN_BOTTOM: return Qt::BottomDockWidgetArea;
    default: return Qt::LeftDockWidgetArea;
    }
}

DWORD AlignmentOf(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::RightDockWidgetArea: return CBRS_ALIGN_RIGHT;
    case Qt::TopDockWidgetArea: return CBRS_ALIGN_TOP;
    case Qt::BottomDockWidgetArea: return CBRS_ALIGN_BOTTOM;
    case Qt::LeftDockWidgetArea: return CBRS_ALIGN_LEFT;
    default: return 0;
    }
}

bool IsSide(DWORD alignment)
{
    return (alignment & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0;
}

// A widget's rectangle on the screen.
CRect ScreenRectOf(const QWidget& widget)
{
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    return CRect(origin.x(), origin.y(), origin.x() + widget.width(), origin.y() + widget.height());
}

// The bar's own widget: Qt docks it first at the bar's docked size.
class CBarWidget : public QWidget {
public:
    CBarWidget(CBCGPDockingControlBar& bar, QWidget* parent) : QWidget(parent), m_hBar(bar.GetSafeHwnd()) {}

    QSize sizeHint() const override
    {
        auto* bar = dynamic_cast<CBCGPDockingControlBar*>(CWnd::FromHandlePermanent(m_hBar));
        if (!bar)
            return QWidget::sizeHint();
        const CSize size = bar->GetDockedSize();
        return QSize(size.cx, size.cy);
    }

private:
    HWND m_hBar;
};

// The shell's title: the bar's title and its float and close buttons. Qt
// drags a dock widget by a title of its own also while it floats (a window
// manager's frame would move the window without Qt knowing), so a floating
// bar docks again when it is dragged to an edge. A right click on it opens
// the bar's menu.
class CShellTitle : public QWidget {
public:
    CShellTitle(QDockWidget& shell, HWND bar) : QWidget(&shell), m_hBar(bar), m_pText(new QLabel(this))
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 1, 1, 1);
        layout->setSpacing(1);
        // Presses on the text are the shell's: they drag it.
        m_pText->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(m_pText, 1);
        QDockWidget* target = &shell;
        if (shell.features() & QDockWidget::DockWidgetFloatable)
            AddButton(*layout, QStyle::SP_TitleBarNormalButton, QStringLiteral("qbxFloatButton"),
                      [target] { target->setFloating(!target->isFloating()); });
        if (shell.features() & QDockWidget::DockWidgetClosable)
            AddButton(*layout, QStyle::SP_TitleBarCloseButton, QStringLiteral("qbxCloseButton"),
                      [target] { target->close(); });
    }

    void SetText(const QString& text) { m_pText->setText(text); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        event->accept();
        if (CWnd* bar = CWnd::FromHandlePermanent(m_hBar)) {
            const QPoint at = event->globalPos();
            bar->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hBar), MakePointParam(at.x(), at.y()));
        }
    }

private:
    template <typename F>
    void AddButton(QHBoxLayout& layout, QStyle::StandardPixmap icon, const QString& name, F clicked)
    {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(style()->standardIcon(icon, nullptr, this));
        QObject::connect(button, &QToolButton::clicked, this, clicked);
        layout.addWidget(button);
    }

    HWND m_hBar;
    QLabel* m_pText;
};

class CDockBarPeer;

// The peers of the bars that live now, to find the bar a drop went onto.
std::vector<CDockBarPeer*>& LivePeers()
{
    static std::vector<CDockBarPeer*> peers;
    return peers;
}

class CDockBarPeer : public CQtPeer {
public:
    enum class Mode { Plain, Docked, Floating };

    CDockBarPeer(CBCGPDockingControlBar& bar, QWidget* content) : CQtPeer(bar, content, true), m_pShell(new QDockWidget)
    {
        LivePeers().push_back(this);
        m_pShell->setObjectName(QStringLiteral("qbxDockBar"));
        m_pShell->setAttribute(Qt::WA_DeleteOnClose, false);
        QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable;
        if (bar.GetControlBarStyle() & CBRS_BCGP_FLOAT)
            features |= QDockWidget::DockWidgetFloatable;
        if (bar.GetControlBarStyle() & CBRS_BCGP_CLOSE)
            features |= QDockWidget::DockWidgetClosable;
        m_pShell->setFeatures(features);
        m_pShell->setTitleBarWidget(new CShellTitle(*m_pShell, bar.GetSafeHwnd()));
        m_pShell->installEventFilter(this);
        QObject::connect(m_pShell.data(), &QDockWidget::topLevelChanged, this, [this](bool floating) {
            OnShellFloatingChanged(floating);
        });
        QObject::connect(m_pShell.data(), &QDockWidget::dockLocationChanged, this,
                         [this](Qt::DockWidgetArea area) { OnShellAreaChanged(area); });
        m_bShowing = true;
        ShowText();
        ShowDockState();
        m_bShowing = false;
    }

    ~CDockBarPeer() override
    {
        std::erase(LivePeers(), this);
        QDockWidget* shell = m_pShell.data();
        if (!shell)
            return;
        shell->removeEventFilter(this);
        // The bar's widget goes with the base (later); the shell goes too.
        if (QWidget* content = GetWidget(); content && content->parentWidget() == shell) {
            shell->setWidget(nullptr);
            content->setParent(nullptr);
        }
        if (auto* main = qobject_cast<QMainWindow*>(shell->parentWidget()))
            main->removeDockWidget(shell);
        shell->hide();
        shell->deleteLater();
    }

    void OnChanged(ui::PeerChange change) override
    {
        switch (change) {
        case ui::PeerChange::Parent:
        case ui::PeerChange::Visibility:
        case ui::PeerChange::Place:
            if (CWnd* window = GetWindow(); window && GetWidget() && m_pShell) {
                const bool saved = m_bShowing;
                m_bShowing = true;
                ShowDockState();
                if (m_mode == Mode::Plain)
                    CQtPeer::OnChanged(change);
                else if (change == ui::PeerChange::Place)
                    ShowPlace();
                m_bShowing = saved;
            }
            return;
        default: CQtPeer::OnChanged(change); return;
        }
    }

protected:
    void ShowText() override
    {
        if (CWnd* window = GetWindow(); window && m_pShell) {
            m_pShell->setWindowTitle(ToQString(window->GetWindowText()));
            if (auto* title = dynamic_cast<CShellTitle*>(m_pShell->titleBarWidget()))
                title->SetText(m_pShell->windowTitle());
        }
    }

    void ShowPlace() override
    {
        CBCGPDockingControlBar* bar = Bar();
        QWidget* content = GetWidget();
        if (!bar || !content || !m_pShell)
            return;
        switch (m_mode) {
        case Mode::Plain: CQtPeer::ShowPlace(); return;
        case Mode::Docked: {
            // Qt places the docked shell; the bar's size across it follows,
            // once Qt has laid the shell out.
            CRect place;
            bar->GetWindowRect(&place);
            const bool side = IsSide(bar->GetCurrentAlignment());
            const int across = side ? place.Width() : place.Height();
            const int now = side ? content->width() : content->height();
            // The bar placed again at the size it has asks nothing new.
            const bool asks = across > 0 && across != now && across != m_nAcross && !m_bFromUser;
            if (asks)
                m_nAcross = across;
            if (!m_bSizePending) {
                m_bSizePending = asks;
                QTimer::singleShot(0, this, [this, asks] {
                    if (asks)
                        m_bSizePending = false;
                    ShowDockedSize(asks);
                });
            }
            return;
        }
        case Mode::Floating: {
            if (m_bFromUser)
                return;
            CRect place;
            bar->GetWindowRect(&place);
            if (place.IsRectEmpty())
                return;
            // The bar's rectangle is the shell's content; its title lies above.
            if (QLayout* layout = m_pShell->layout())
                layout->activate();
            const QPoint offset = content->mapTo(m_pShell.data(), QPoint(0, 0));
            const QSize extra = m_pShell->size() - content->size();
            m_pShell->setGeometry(InsideWorkArea(*m_pShell, QRect(place.left - offset.x(), place.top - offset.y(),
                                                                  place.Width() + extra.width(),
                                                                  place.Height() + extra.height())));
            return;
        }
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_pShell.data()) {
            if (type == QEvent::Close) {
                // The bar decides, as with its menu or its frame's button.
                event->ignore();
                Send(WM_CLOSE);
                return true;
            }
            // What the window manager adds around a shown shell is known only
            // once it shows: its title strip is kept inside the screen then.
            if (type == QEvent::Show && m_mode == Mode::Floating)
                QTimer::singleShot(0, this, [this] { KeepFloatingShellInside(); });
            if ((type == QEvent::Move || type == QEvent::Resize) && !m_bShowing)
                TakeShellPlace();
            return false;
        }
        if (watched == GetWidget() && m_mode != Mode::Plain && (type == QEvent::Move || type == QEvent::Resize)) {
            if (!m_bShowing)
                TakeShellPlace();
            if (type == QEvent::Resize && GetWidget()) {
                const QSize size = GetWidget()->size();
                Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
            }
            return false;
        }
        return CQtPeer::eventFilter(watched, event);
    }

private:
    CBCGPDockingControlBar* Bar() const { return dynamic_cast<CBCGPDockingControlBar*>(GetWindow()); }

    QMainWindow* MainWindow() const
    {
        CBCGPDockingControlBar* bar = Bar();
        CWnd* site = bar ? bar->GetDockSite() : nullptr;
        return site ? qobject_cast<QMainWindow*>(uiqt::GetWidget(*site)) : nullptr;
    }

    Mode ModeOfBar() const
    {
        CBCGPDockingControlBar* bar = Bar();
        if (!bar)
            return Mode::Plain;
        if (bar->IsFloating())
            return Mode::Floating;
        if (bar->IsDocked() && !bar->IsAutoHideMode() && bar->GetParent() == bar->GetDockSite() && MainWindow())
            return Mode::Docked;
        return Mode::Plain;
    }

    // Puts the bar's widget where the bar now is: into the shell (docked in
    // the main window or floating) or out of it, a child of its parent's.
    void ShowDockState()
    {
        CBCGPDockingControlBar* bar = Bar();
        QWidget* content = GetWidget();
        QDockWidget* shell = m_pShell.data();
        if (!bar || !content || !shell)
            return;
        const Mode mode = ModeOfBar();
        const bool visible = bar->IsWindowVisible() != FALSE;
        QMainWindow* main = MainWindow();
        if (mode == Mode::Plain) {
            if (content->parentWidget() == shell) {
                shell->setWidget(nullptr);
                if (auto* owner = qobject_cast<QMainWindow*>(shell->parentWidget()))
                    owner->removeDockWidget(shell);
                shell->hide();
            }
            if (QWidget* parent = uiqt::GetClientWidget(bar->GetParent()); parent && content->parentWidget() != parent)
                content->setParent(parent);
            m_mode = mode;
            CQtPeer::ShowPlace();
            content->setVisible(visible);
            return;
        }
        if (content->parentWidget() != shell)
            shell->setWidget(content);
        content->show();
        if (mode == Mode::Docked) {
            const Qt::DockWidgetArea area = AreaOf(bar->GetCurrentAlignment());
            if (shell->isFloating() && !m_bFromUser)
                shell->setFloating(false);
            if (main->dockWidgetArea(shell) != area || shell->parentWidget() != main) {
                // Qt shows a drop onto a bar as a tab; TakeQtTabs makes the
                // toolkit's tabs of it.
                main->setDockOptions((main->dockOptions() | QMainWindow::AllowTabbedDocks) &
                                     ~QMainWindow::AnimatedDocks);
                main->addDockWidget(area, shell);
            }
        } else {
            // A floating shell stays the main window's, to be docked again by
            // a drag; without a main window it floats over the dock site.
            QWidget* owner = main;
            if (!owner) {
                CWnd* site = bar->GetDockSite();
                owner = site ? uiqt::GetWidget(*site) : nullptr;
            }
            if (main && shell->parentWidget() != main)
                main->addDockWidget(AreaOf(bar->GetCurrentAlignment()), shell);
            else if (!main && owner && shell->parentWidget() != owner)
                shell->setParent(owner);
            if (!shell->isFloating())
                shell->setFloating(true);
        }
        m_mode = mode;
        shell->setVisible(visible);
    }

    void ShowDockedSize(bool asked)
    {
        CBCGPDockingControlBar* bar = Bar();
        QWidget* content = GetWidget();
        QMainWindow* main = MainWindow();
        if (!bar || !content || !main || !m_pShell || ModeOfBar() != Mode::Docked)
            return;
        const bool side = IsSide(bar->GetCurrentAlignment());
        const int now = side ? content->width() : content->height();
        if (asked && m_nAcross > 0 && m_nAcross != now) {
            const int frame = side ? m_pShell->width() - content->width() : m_pShell->height() - content->height();
            main->resizeDocks({m_pShell.data()}, {m_nAcross + frame}, side ? Qt::Horizontal : Qt::Vertical);
        }
        // The bar was placed where the toolkit would dock it; it is where Qt
        // put it.
        TakeDockedPlace();
    }

    // The user moved or resized the shell (or Qt laid it out): the bar is
    // where its widget is.
    void TakeShellPlace()
    {
        if (m_mode == Mode::Docked)
            TakeDockedPlace();
        else if (m_mode == Mode::Floating)
            TakeFloatingPlace();
    }

    void TakeDockedPlace()
    {
        CBCGPDockingControlBar* bar = Bar();
        QWidget* content = GetWidget();
        CWnd* site = bar ? bar->GetDockSite() : nullptr;
        if (!bar || !content || !site || ModeOfBar() != Mode::Docked || !content->isVisible())
            return;
        CRect place = ScreenRectOf(*content);
        site->ScreenToClient(&place);
        CWnd::CPeerUpdate fromPeer(*bar);
        // Until Qt has the size the bar asked for, its layout is not the
        // user's choice.
        if (!m_bSizePending) {
            const bool side = IsSide(bar->GetCurrentAlignment());
            CSize size = bar->GetDockedSize();
            (side ? size.cx : size.cy) = side ? place.Width() : place.Height();
            m_nAcross = side ? size.cx : size.cy;
            bar->SetDockedSize(size);
        }
        CRect before;
        bar->GetWindowRect(&before);
        site->ScreenToClient(&before);
        if (before != place) {
            bar->MoveWindow(place, FALSE);
            bar->SendMessage(WM_MOVE, 0, MakePointParam(place.left, place.top));
            // The toolkit's own layout placed the bar at another size, which
            // its widget never took, so no resize of Qt's follows: the bar's
            // children (a tabbed bar's tab row) learn Qt's size now.
            if (before.Width() != place.Width() || before.Height() != place.Height())
                SendSize(*bar);
        }
    }

    static void SendSize(CWnd& bar)
    {
        CRect client;
        bar.GetClientRect(&client);
        bar.SendMessage(WM_SIZE, SIZE_RESTORED,
                        MAKELPARAM(static_cast<WORD>(client.Width()), static_cast<WORD>(client.Height())));
    }

    // A floating shell the program placed with its frame above or left of
    // the work area, or past its far edges, is moved in: its title, by which
    // it is dragged and docked, can always be reached. A place inside stays
    // as the user left it, even where the shell reaches past the screen.
    static QRect InsideWorkArea(QDockWidget& shell, const QRect& wanted)
    {
        QScreen* screen = QGuiApplication::screenAt(wanted.center());
        if (!screen)
            screen = shell.screen() ? shell.screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return wanted;
        const QRect area = screen->availableGeometry();
        const QMargins frame = shell.isWindow() && shell.windowHandle() ? shell.windowHandle()->frameMargins() : QMargins();
        QRect outer = wanted.marginsAdded(frame);
        // Enough of the title to take hold of.
        const QWidget* title = shell.titleBarWidget();
        const int reach = std::max(title ? title->height() : 0, 20) + frame.top();
        outer.moveLeft(std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() - 100)));
        outer.moveTop(std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() - reach)));
        return outer.marginsRemoved(frame);
    }

    void KeepFloatingShellInside()
    {
        if (!m_pShell || m_mode != Mode::Floating || !m_pShell->isFloating() || !m_pShell->isVisible())
            return;
        const QRect inside = InsideWorkArea(*m_pShell, m_pShell->geometry());
        if (inside != m_pShell->geometry())
            m_pShell->setGeometry(inside);
    }

    void TakeFloatingPlace()
    {
        CBCGPDockingControlBar* bar = Bar();
        QWidget* content = GetWidget();
        CBCGPMiniFrameWnd* frame = bar ? bar->GetParentMiniFrame() : nullptr;
        if (!bar || !content || !frame)
            return;
        const CRect place = ScreenRectOf(*content);
        // The frame's client area is the shell's content.
        const CRect moved = frame->GetRectAround(place);
        CRect window;
        frame->GetWindowRect(&window);
        if (moved == window)
            return;
        CWnd::CPeerUpdate fromPeer(*bar);
        frame->MoveWindow(moved, FALSE);
        bar->MoveWindow(0, 0, place.Width(), place.Height(), FALSE);
        frame->SendMessage(WM_MOVE, 0, MakePointParam(place.left, place.top));
    }

    // The user dragged the shell out of its dock area, or back into one.
    void OnShellFloatingChanged(bool floating)
    {
        CBCGPDockingControlBar* bar = Bar();
        QWidget* content = GetWidget();
        if (m_bShowing || !bar || !content || !m_pShell)
            return;
        m_bFromUser = true;
        if (floating && !bar->IsFloating()) {
            bar->FloatControlBar(ScreenRectOf(*content));
        } else if (!floating && bar->IsFloating()) {
            if (QMainWindow* main = MainWindow()) {
                if (DWORD alignment = AlignmentOf(main->dockWidgetArea(m_pShell.data())))
                    bar->DockToFrame(alignment);
            }
        }
        m_bFromUser = false;
        TakeShellPlace();
        if (!floating)
            QTimer::singleShot(0, this, [this] { TakeQtTabs(); });
    }

    void OnShellAreaChanged(Qt::DockWidgetArea area)
    {
        CBCGPDockingControlBar* bar = Bar();
        const DWORD alignment = AlignmentOf(area);
        if (m_bShowing || !bar || !m_pShell || m_pShell->isFloating() || !alignment)
            return;
        if (bar->IsDocked() && (bar->GetCurrentAlignment() & CBRS_ALIGN_ANY) == alignment)
            return;
        m_bFromUser = true;
        bar->DockToFrame(alignment);
        m_bFromUser = false;
        TakeShellPlace();
        QTimer::singleShot(0, this, [this] { TakeQtTabs(); });
    }

    // The user dropped the bar onto another docked bar, and Qt put their
    // shells in a tab group: the bar becomes a tab of the other bar (of its
    // tabbed bar, or of a new one in its place), whose shell takes theirs.
    void TakeQtTabs()
    {
        CBCGPDockingControlBar* bar = Bar();
        QMainWindow* main = MainWindow();
        if (!bar || !main || !m_pShell || m_mode != Mode::Docked)
            return;
        for (QDockWidget* grouped : main->tabifiedDockWidgets(m_pShell.data())) {
            for (CDockBarPeer* peer : LivePeers()) {
                CBCGPDockingControlBar* other = peer->Bar();
                if (peer == this || peer->m_pShell.data() != grouped || !other ||
                    other->GetDockSite() != bar->GetDockSite())
                    continue;
                // A tabbed bar is not put into another.
                if (dynamic_cast<CBCGPTabbedControlBar*>(bar))
                    return;
                bar->AttachToTabWnd(other);
                return;
            }
        }
    }

    QPointer<QDockWidget> m_pShell;
    Mode m_mode = Mode::Plain;
    bool m_bFromUser = false;   // the shell moved by the user's drag: the bar follows it
    int m_nAcross = 0;          // the docked size across the edge last asked of Qt, or taken from it
    bool m_bSizePending = false;
};

}  // namespace

std::unique_ptr<CQtPeer> MakeDockBarPeer(CBCGPDockingControlBar& bar, QWidget* parent)
{
    return std::make_unique<CDockBarPeer>(bar, new CBarWidget(bar, parent));
}

}  // namespace uiqt
