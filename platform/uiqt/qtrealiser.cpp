#include "platform/uiqt/qtface.h"

#include "platform/ui/framewnd.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/uiqt/qtconvert.h"
#include "platform/uiqt/qtclipboard_p.h"
#include "platform/uiqt/qtdialogs_p.h"
#include "platform/uiqt/qtdrag.h"
#include "platform/uiqt/qtface_p.h"
#include "platform/uiqt/qtkinds_p.h"
#include "platform/uiqt/qtshell_p.h"
#include "platform/wintypes/sysmetrics.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <climits>

namespace uiqt {

namespace {
// How long ShowNow waits for the window system to show a window.
constexpr qint64 kShowNowMs = 500;
// The toolkit draws menu pictures at the small icon size.
constexpr int kMenuPictureSize = 16;
}  // namespace

std::unique_ptr<ui::IWindowPeer> CQtRealiser::Realise(CWnd& window)
{
    QWidget* parent = nullptr;
    if ((window.GetStyle() & WS_CHILD) && window.GetParent()) {
        parent = GetClientWidget(window.GetParent());
        // A child of a headless window stays headless.
        if (!parent)
            return nullptr;
    }
    if (PeerFactory factory = FindPeerKind(window.GetWindowClassName()))
        return factory(window, parent);
    if (auto* tip = dynamic_cast<CToolTipCtrl*>(&window))
        return MakeToolTipPeer(*tip);
    // A frame that is never activated is a pop-up of its own drawing, not a
    // main window.
    if (auto* frame = dynamic_cast<CFrameWnd*>(&window); frame && !parent && !(frame->GetExStyle() & WS_EX_NOACTIVATE))
        return MakeFramePeer(*frame);
    if (auto* popup = dynamic_cast<CBCGPPopupWindow*>(&window); popup && !parent)
        return MakePopupPeer(*popup);
    if (auto* dialog = dynamic_cast<CDialog*>(&window))
        return MakeDialogPeer(*dialog, parent);
    if (auto* bar = dynamic_cast<CBCGPDockingControlBar*>(&window))
        return MakeDockBarPeer(*bar, parent);
    // A floating bar's shell is its frame; in a main window Qt's own handle
    // between the dock area and the rest resizes a docked bar.
    if (dynamic_cast<CBCGPMiniFrameWnd*>(&window))
        return nullptr;
    if (auto* slider = dynamic_cast<CBCGPSlider*>(&window)) {
        CWnd* site = slider->GetBar().GetDockSite();
        if (site && qobject_cast<QMainWindow*>(GetWidget(*site)))
            return nullptr;
    }
    if (auto* bar = dynamic_cast<CToolBar*>(&window))
        return MakeToolBarPeer(*bar, parent);
    if (auto* bar = dynamic_cast<CStatusBar*>(&window))
        return MakeStatusBarPeer(*bar, parent);
    if (auto* grid = dynamic_cast<CBCGPGridCtrl*>(&window))
        return MakeGridPeer(*grid, parent);
    if (std::unique_ptr<CQtPeer> control = MakeControlPeer(window, parent))
        return control;
    return MakeCustomPeer(window, parent);
}

RECT CQtRealiser::GetWorkArea(HWND nearWindow)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (CWnd* window = CWnd::FromHandlePermanent(nearWindow)) {
        if (QWidget* widget = GetWidget(*window); widget && widget->screen())
            screen = widget->screen();
    }
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

bool CQtRealiser::GetScreenRect(HWND child, RECT& rect)
{
    CWnd* window = CWnd::FromHandlePermanent(child);
    QWidget* widget = window ? GetWidget(*window) : nullptr;
    if (!widget || widget->isWindow())
        return false;
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    rect = RECT{origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height()};
    return true;
}

UINT CQtRealiser::TrackPopupMenu(HMENU model, int x, int y, HWND owner)
{
    CWnd* window = CWnd::FromHandlePermanent(owner);
    CFrameWnd* frame = nullptr;
    for (CWnd* w = window; w && !frame; w = w->GetParent())
        frame = dynamic_cast<CFrameWnd*>(w);
    if (frame)
        frame->UpdateCommandStates();
    QMenu menu(window ? GetWidget(*window) : nullptr);
    // A colour picked in the menu is its command's choice, as an item is.
    UINT picked = 0;
    BuildMenu(&menu, model, [&menu, frame](UINT id, const std::string& text) {
        auto* action = new QAction(MenuText(text), &menu);
        action->setData(id);
        // The picture a tool bar gives the command, as the toolkit's menus show.
        if (const QPixmap picture = PixmapOfIcon(CToolBar::GetCommandImage(id), kMenuPictureSize); !picture.isNull())
            action->setIcon(QIcon(picture));
        if (frame) {
            // A command the frame shows nowhere else is asked now, along
            // the frame's route; one nobody answers stays enabled.
            const CommandState* state = frame->GetCommandState(id);
            CCmdUI asked;
            if (!state && id != 0) {
                asked.Reset(id);
                if (asked.DoUpdate(frame, FALSE))
                    state = &asked.GetState();
            }
            if (state)
                ApplyCommandState(action, *state);
        }
        return action;
    }, frame, [&picked, &menu](UINT id) {
        picked = id;
        menu.close();
    });
    QAction* chosen = menu.exec(QPoint(x, y));
    if (picked)
        return picked;
    return chosen && chosen->data().isValid() ? chosen->data().toUInt() : 0;
}

bool CQtRealiser::GetCursorPos(POINT& point)
{
    const QPoint position = QCursor::pos();
    point = POINT{position.x(), position.y()};
    return true;
}

bool CQtRealiser::SetCursorPos(POINT point)
{
    QCursor::setPos(point.x, point.y);
    return true;
}

bool CQtRealiser::WaitForInput()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

bool CQtRealiser::ShowNow(HWND window)
{
    CWnd* wnd = CWnd::FromHandlePermanent(window);
    QWidget* widget = wnd ? GetWidget(*wnd) : nullptr;
    if (!widget || !widget->isWindow())
        return false;
    widget->show();
    // Until the window system has shown it, Qt draws nothing into it.
    QElapsedTimer waited;
    waited.start();
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) && waited.elapsed() < kShowNowMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    widget->repaint();
    return true;
}

QWidget* OwnerWidget(HWND owner)
{
    CWnd* window = CWnd::FromHandlePermanent(owner);
    QWidget* widget = window ? GetWidget(*window) : nullptr;
    if (!widget)
        widget = QApplication::activeWindow();
    return widget ? widget->window() : nullptr;
}

void RunOnGuiThread(const std::function<void()>& function)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        function();
        return;
    }
    QMetaObject::invokeMethod(app, function, Qt::BlockingQueuedConnection);
}

// Every key press the user makes, to the thread's keyboard hooks, once
// however far it travels up the widgets; it goes on to its widget.
class CKeyboardHookFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key == m_pLast && key->timestamp() == m_nLastTime)
            return false;
        m_pLast = key;
        m_nLastTime = key->timestamp();
        if (const UINT virtualKey = VirtualKeyOf(key->key()))
            RunKeyboardHooks(virtualKey);
        return false;
    }

private:
    const QKeyEvent* m_pLast = nullptr;
    quint64 m_nLastTime = 0;
};

// The system's dialog base units are those of the dialog font as gdi draws
// it, which is the desktop's font: read again when that changes.
void ReadDialogBaseUnits()
{
    const SIZE units = ui::GetTextMeasurer().GetFontBaseUnits("MS Shell Dlg", 8);
    SetDialogBaseUnits(static_cast<WORD>(units.cx), static_cast<WORD>(units.cy));
}

class CDesktopFontFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationFontChange) {
            // This filter may run before the drawing engine's own.
            gdi::ReadDesktopFont();
            ReadDialogBaseUnits();
            FollowDesktopFontInDialogs();
        }
        return false;
    }
};

struct CQtFace::Impl {
    CKeyboardHookFilter keyboardHooks;
    CDesktopFontFilter desktopFont;
    CQtRealiser realiser;
    CQtPrompt prompt;
    CQtFileDialog fileDialog;
    CQtPrintSetupDialog printSetupDialog;
    CQtColorDialog colorDialog;
    CQtFontDialog fontDialog;
    CQtClipboard clipboard;
    CQtDragSource dragSource;
    CQtShell shell;
    std::unique_ptr<CMessagePump> pump;
    LONG savedUnits = 0;
};

CQtFace::CQtFace() : m_pImpl(std::make_unique<Impl>())
{
    Impl& impl = *m_pImpl;
    // The screen's size and colours and the desktop's font are those gdi
    // read when it found the application.
    impl.savedUnits = GetDialogBaseUnits();
    ReadDialogBaseUnits();
    ui::SetWindowRealiser(&impl.realiser);
    ui::SetPrompt(&impl.prompt);
    ui::SetFileDialog(&impl.fileDialog);
    ui::SetPrintSetupDialog(&impl.printSetupDialog);
    ui::SetColorDialog(&impl.colorDialog);
    ui::SetFontDialog(&impl.fontDialog);
    ui::SetDesktopClipboard(&impl.clipboard);
    ui::SetDragSource(&impl.dragSource);
    ui::SetShell(&impl.shell);
    RegisterSplitterKind();
    impl.pump = std::make_unique<CMessagePump>();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(&impl.keyboardHooks);
        app->installEventFilter(&impl.desktopFont);
    }
}

CQtFace::~CQtFace()
{
    Impl& impl = *m_pImpl;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(&impl.keyboardHooks);
        app->removeEventFilter(&impl.desktopFont);
    }
    impl.pump.reset();
    ui::SetDesktopClipboard(nullptr);
    if (&ui::GetShell() == &impl.shell)
        ui::SetShell(nullptr);
    if (&ui::GetDragSource() == &impl.dragSource)
        ui::SetDragSource(nullptr);
    if (&ui::GetPrompt() == &impl.prompt)
        ui::SetPrompt(nullptr);
    if (&ui::GetFileDialog() == &impl.fileDialog)
        ui::SetFileDialog(nullptr);
    if (&ui::GetPrintSetupDialog() == &impl.printSetupDialog)
        ui::SetPrintSetupDialog(nullptr);
    if (&ui::GetColorDialog() == &impl.colorDialog)
        ui::SetColorDialog(nullptr);
    if (&ui::GetFontDialog() == &impl.fontDialog)
        ui::SetFontDialog(nullptr);
    if (ui::GetWindowRealiser() == &impl.realiser)
        ui::SetWindowRealiser(nullptr);
    SetDialogBaseUnits(LOWORD(static_cast<DWORD>(impl.savedUnits)), HIWORD(static_cast<DWORD>(impl.savedUnits)));
}

ui::IPrompt& CQtFace::GetPrompt()
{
    return m_pImpl->prompt;
}

bool CQtFace::HasQuit() const
{
    return m_pImpl->pump && m_pImpl->pump->HasQuit();
}

int CQtFace::GetExitCode() const
{
    return m_pImpl->pump ? m_pImpl->pump->GetExitCode() : 0;
}

}  // namespace uiqt
