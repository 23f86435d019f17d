// The frame's peer (a QMainWindow with one action per command), its tool
// bars and status bar, and the menus built from the menu model.
#include "platform/uiqt/qtconvert.h"
#include "platform/uiqt/qtkinds_p.h"

#include <QAbstractEventDispatcher>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <vector>

namespace uiqt {
namespace {

// What asks for the update states of its commands when the program is idle.
class IIdleStates {
public:
    // Run calls this for each registered client whose widget still lives. It can come in the
    // middle of a paint request, so an implementation should expect its window to be about to
    // draw.
    virtual void UpdateStates() = 0;

protected:
    // Protected and not virtual: CIdleStates holds clients by plain pointer and does not own them,
    // so nobody can delete a client through this interface. A client therefore has to call Remove
    // before it goes.
    ~IIdleStates() = default;
};

// The update states are asked when Qt's loop is about to wait after
// anything but painting happened, as MFC's idle time asks them, and before a
// window is painted while such a change is pending, so that a change of the
// model shows at the next paint and nothing runs on a clock.
class CIdleStates : public QObject {
public:
    // The instance is a child of the application object and goes with it. The QPointer then reads
    // null, so a later application gets a fresh instance, and without an application the answer is
    // null, which Add and Remove both check.
    static CIdleStates* Get()
    {
        static QPointer<CIdleStates> instance;
        if (!instance && QCoreApplication::instance())
            instance = new CIdleStates;
        return instance.data();
    }
    // The client is asked while its widget lives, as a timer of the widget
    // would be.
    static void Add(IIdleStates* client, QWidget* widget)
    {
        if (CIdleStates* idle = Get()) {
            idle->m_clients.push_back({client, widget});
            // A new client is asked before the next wait or window paint, even if no further event
            // arrives.
            idle->m_bPending = true;
        }
    }
    // Matches by client pointer and does nothing when the client is not registered, so destructors
    // may call it without checking. It may also be called while Run is going through the clients,
    // because Run walks a copy.
    static void Remove(IIdleStates* client)
    {
        CIdleStates* idle = Get();
        if (!idle)
            return;
        auto& clients = idle->m_clients;
        clients.erase(std::remove_if(clients.begin(), clients.end(),
                                     [client](const Client& c) { return c.client == client; }),
                      clients.end());
    }

    // Installed on the application, so it sees the events of all objects on that thread. It just
    // notes that something happened and answers false, so that each event still reaches its
    // receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::UpdateRequest:
            // A window about to paint: what changed shows in this paint.
            if (m_bPending && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                Run();
            break;
        // What the updates themselves cause wakes no further update.
        case QEvent::Paint:
        case QEvent::UpdateLater:
        case QEvent::LayoutRequest:
        case QEvent::ActionChanged:
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
        case QEvent::StatusTip:
        case QEvent::ToolTipChange:
        case QEvent::EnabledChange:
        case QEvent::ChildPolished:
        case QEvent::DeferredDelete:
            break;
        // Everything not listed above (input, timers, posted calls, shows and resizes) may have
        // changed the model, so it marks the states as out of date. An event left out of the list
        // that the updates cause themselves would make the loop wake itself again and again.
        default:
            m_bPending = true;
        }
        return false;
    }

private:
    CIdleStates() : QObject(QCoreApplication::instance())
    {
        QCoreApplication::instance()->installEventFilter(this);
        // aboutToBlock comes when the loop has no more events to handle and is about to sleep. A
        // burst of events thus costs one round of updates instead of one for each event.
        if (auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (m_bPending)
                    Run();
            });
    }

    void Run()
    {
        // An update can itself deliver a window's UpdateRequest, which leads back here through
        // eventFilter; the inner call returns and the outer round goes on.
        if (m_bRunning)
            return;
        m_bRunning = true;
        // A client may go while another one's update runs.
        m_clients.erase(std::remove_if(m_clients.begin(), m_clients.end(), [](const Client& c) { return !c.widget; }),
                        m_clients.end());
        // The round walks a copy, since an update may add or remove clients and so invalidate
        // iterators into m_clients.
        const std::vector<Client> clients = m_clients;
        for (const Client& client : clients) {
            // The copy may hold a pointer to a client that has gone since. If the update of A
            // destroys B, B's destructor has taken it out of m_clients, so B is not found here and
            // its dangling pointer is not called.
            const bool bStill = std::any_of(m_clients.begin(), m_clients.end(), [&](const Client& c) {
                return c.client == client.client && c.widget;
            });
            if (bStill)
                client.client->UpdateStates();
        }
        // Cleared after the updates, not before: events they sent through the filter have set the
        // flag again, and leaving it set would start another round at the next wait.
        m_bPending = false;
        m_bRunning = false;
    }

    struct Client {
        IIdleStates* client;
        QPointer<QWidget> widget;
    };
    std::vector<Client> m_clients;
    bool m_bPending = true;
    bool m_bRunning = false;
};

// Turns one accelerator entry into Qt's key sequence. FVIRTKEY with FCONTROL and FSHIFT, and a key
// that QtKeyOf maps to Qt::Key_S, gives Ctrl+Shift+S. A key without a Qt counterpart gives an
// empty sequence, which BuildMenuBar skips.
QKeySequence SequenceOf(const ACCEL& entry)
{
    // Without FVIRTKEY the entry's key is a character code, not a virtual key, so it must not go
    // through QtKeyOf.
    if (!(entry.fVirt & FVIRTKEY))
        return QKeySequence(QString(QChar(entry.key)));
    const int key = QtKeyOf(entry.key);
    if (!key)
        return QKeySequence();
    int modifiers = 0;
    if (entry.fVirt & FCONTROL)
        modifiers |= Qt::ControlModifier;
    if (entry.fVirt & FSHIFT)
        modifiers |= Qt::ShiftModifier;
    if (entry.fVirt & FALT)
        modifiers |= Qt::AltModifier;
    return QKeySequence(key | modifiers);
}

// A QAction knows checked and unchecked but no third state, so the style's half-checked box is
// drawn into a picture that ApplyCommandState shows as the action's icon.
QIcon IndeterminateIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 16, 16);
    option.state = QStyle::State_NoChange | QStyle::State_Enabled;
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return QIcon(pixmap);
}

// The colours of a picker, in a grid, with its automatic and other choices.
void AddColorPicker(QMenu* menu, const MenuColorPicker& picker, UINT id, CFrameWnd* frame,
                    const std::function<void(UINT)>& picked)
{
    // The callbacks below keep the handle, not the frame pointer, and look the frame up when the
    // user picks. If the window has gone by then, the lookup gives null and no command is sent to
    // it.
    HWND frameHandle = frame ? frame->GetSafeHwnd() : nullptr;
    // The colour is kept for the command where the toolkit keeps it and in
    // the frame; the command then goes to the frame, or to whoever shows a
    // menu of its own (picked).
    auto pick = [frameHandle, id, picked](COLORREF color) {
        // The colour is stored before the command is sent, because the command carries just the id
        // and its handler has to fetch the colour from one of these two places.
        CBCGPColorMenuButton::SetColorByCmdID(id, color);
        auto* target = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(frameHandle));
        if (target)
            target->SetCommandColor(id, color);
        if (picked)
            picked(id);
        else if (target)
            ::SendMessage(frameHandle, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    };
    if (!picker.automaticText.empty()) {
        QAction* automatic = menu->addAction(MenuText(picker.automaticText));
        COLORREF color = picker.automaticColor;
        QObject::connect(automatic, &QAction::triggered, menu, [pick, color] { pick(color); });
    }
    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    // A picker without a usable column count gets 8 columns, which also keeps the division and
    // remainder below from dividing by zero.
    const int columns = picker.columns > 0 ? picker.columns : 8;
    for (std::size_t i = 0; i < picker.colors.size(); ++i) {
        auto* swatch = new QToolButton(grid);
        QPixmap square(14, 14);
        square.fill(ToQColor(picker.colors[i]));
        swatch->setIcon(QIcon(square));
        swatch->setAutoRaise(true);
        // There may be fewer names than colours; the remaining swatches go without a tooltip.
        if (i < picker.names.size())
            swatch->setToolTip(ToQString(picker.names[i]));
        // Copied by value: BuildMenu's picker is a local variable that is gone when the swatch is
        // clicked.
        COLORREF color = picker.colors[i];
        // A click on a widget inside a QWidgetAction does not close the menu by itself. It is
        // closed before the pick, so that whatever the command opens does not appear under an open
        // popup.
        QObject::connect(swatch, &QToolButton::clicked, menu, [menu, pick, color] {
            menu->close();
            pick(color);
        });
        // Fills row by row: with 8 columns, the colour at index 10 goes to row 1, column 2.
        layout->addWidget(swatch, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
    auto* gridAction = new QWidgetAction(menu);
    // The action takes ownership of the grid, and the menu owns the action, so both go with the
    // menu.
    gridAction->setDefaultWidget(grid);
    menu->addAction(gridAction);
    if (!picker.otherText.empty()) {
        QAction* other = menu->addAction(MenuText(picker.otherText));
        QObject::connect(other, &QAction::triggered, menu, [pick, frameHandle, id] {
            // The dialog opens at the frame's colour for the command, or at black (0) when there
            // is no frame.
            COLORREF start = 0;
            if (auto* target = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(frameHandle)))
                target->GetCommandColor(id, start);
            QColor chosen = QColorDialog::getColor(ToQColor(start), nullptr, QString(),
                                                   QColorDialog::DontUseNativeDialog);
            // A cancelled dialog answers an invalid colour: nothing is stored and no command is
            // sent. The dialog runs its own event loop, so pick looks the frame up anew
            // afterwards.
            if (chosen.isValid())
                pick(FromQColor(chosen));
        });
    }
}

// The central widget stands for the frame's client area: Qt lays the menu bar, tool bars and
// status bar around it, and CFramePeer hands it out as the client widget.
class CFrameWidget : public QMainWindow {
public:
    CFrameWidget()
    {
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* client = new QWidget(this);
        client->setObjectName("qbxFrameClient");
        setCentralWidget(client);
    }
};

// Keeps one QAction per command, shared by the menus and the frame's tool bars, so a state applied
// once shows in all of them. The actions outlast menu rebuilds. It is an idle client while its
// window is visible.
class CFramePeer : public CQtPeer, private IIdleStates {
public:
    CFramePeer(CFrameWnd& frame, CFrameWidget* widget) : CQtPeer(frame, widget, false), m_pMain(widget)
    {
        BuildMenuBar();
    }
    ~CFramePeer() override { CIdleStates::Remove(this); }

    QWidget* GetClientWidget() const override { return m_pMain ? m_pMain->centralWidget() : nullptr; }
    QMainWindow* GetMainWindow() const { return m_pMain.data(); }

    void OnChanged(ui::PeerChange change) override
    {
        CQtPeer::OnChanged(change);
        if (change == ui::PeerChange::Menu)
            BuildMenuBar();
        if (change == ui::PeerChange::Visibility && GetWindow()) {
            // A shown frame gets its states at once and then at idle; a hidden one is taken off
            // the list and costs nothing. m_bIdle keeps repeated visibility changes from
            // registering it twice.
            if (GetWindow()->IsWindowVisible()) {
                UpdateStates();
                if (!m_bIdle)
                    CIdleStates::Add(this, m_pMain);
                m_bIdle = true;
            } else {
                CIdleStates::Remove(this);
                m_bIdle = false;
            }
        }
    }

    // The one action of the command: made on first use, with the text given
    // (the menu's) or its message string, and its accelerator shown.
    QAction* ActionFor(UINT id, const std::string& text)
    {
        auto found = m_actions.find(id);
        if (found != m_actions.end()) {
            // An action made earlier without a text or message string may still be nameless; the
            // first menu text given then names it. An existing text is kept, with any state text
            // or keys added to it.
            if (!text.empty() && found->second->text().isEmpty())
                found->second->setText(MenuText(text));
            return found->second;
        }
        // The main window is the parent, not a menu or bar, so clearing a bar or deleting a menu
        // leaves the action, and the pointer in m_actions, valid.
        auto* action = new QAction(m_pMain);
        action->setData(id);
        auto* frame = dynamic_cast<CFrameWnd*>(GetWindow());
        std::string prompt;
        if (frame)
            frame->GetMessageString(id, prompt);
        // A message string is "prompt\ntip" in MFC.
        std::string tip = prompt.substr(prompt.find('\n') == std::string::npos ? prompt.size() : prompt.find('\n') + 1);
        // "Save the document\nSave" gives the status text "Save the document" and the tip "Save".
        // Without a line break the whole string is the status text and the tip stays empty.
        std::string status = prompt.substr(0, prompt.find('\n'));
        // The order of choice is the caller's text, then the tip, then the status text, so a tool
        // bar button asked for with an empty text still gets a label.
        std::string label = text.empty() ? (tip.empty() ? status : tip) : text;
        action->setText(MenuText(label));
        action->setStatusTip(ToQString(status));
        action->setToolTip(ToQString(tip.empty() ? label : tip));
        HWND handle = GetHandle();
        QObject::connect(action, &QAction::triggered, action,
                         [handle, id] { ::SendMessage(handle, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
        m_actions[id] = action;
        // The state may have been reported before the action existed, when ShowCommandState had
        // nothing to apply it to, so it is fetched from the frame now.
        if (frame) {
            if (const CommandState* state = frame->GetCommandState(id))
                ApplyCommandState(action, *state);
        }
        return action;
    }

    // A state for a command without an action is passed over here; ActionFor fetches it from the
    // frame if the action is made later.
    void ShowCommandState(UINT id, const CommandState& state) override
    {
        auto found = m_actions.find(id);
        if (found != m_actions.end())
            ApplyCommandState(found->second, state);
    }

    // Runs at idle, when the frame is shown, before a top-level menu opens and before a shortcut
    // sends its command.
    void UpdateStates() override
    {
        if (auto* frame = dynamic_cast<CFrameWnd*>(GetWindow()))
            frame->UpdateCommandStates();
    }

private:
    // Rebuilds the menus and shortcuts from the frame's menu and accelerator table, at
    // construction and after each menu change. Actions in m_actions are reused, not made again.
    void BuildMenuBar()
    {
        auto* frame = dynamic_cast<CFrameWnd*>(GetWindow());
        if (!frame || !m_pMain)
            return;
        QMenuBar* bar = m_pMain->menuBar();
        bar->clear();
        // Clearing the bar takes the menus out but does not delete them, as they are its children.
        // They are held by QPointer, since one may already have been deleted elsewhere, and
        // deleting null does nothing.
        for (QPointer<QMenu>& old : m_menus)
            delete old.data();
        m_menus.clear();
        if (HMENU menu = frame->GetMenuHandle()) {
            int count = GetMenuItemCount(menu);
            for (int i = 0; i < count; ++i) {
                std::string text = GetMenuText(menu, static_cast<UINT>(i), MF_BYPOSITION);
                if (HMENU sub = GetSubMenu(menu, i)) {
                    QMenu* popup = bar->addMenu(MenuText(text));
                    m_menus.push_back(popup);
                    BuildMenu(popup, sub, [this](UINT id, const std::string& t) { return ActionFor(id, t); }, frame);
                    // The states are brought up to date before the menu appears, so it does not
                    // open with stale ticks or greyed items.
                    QObject::connect(popup, &QMenu::aboutToShow, popup, [this] { UpdateStates(); });
                } else {
                    bar->addAction(ActionFor(GetMenuItemID(menu, i), text));
                }
            }
        }
        // Each accelerator: a shortcut of the frame's window that sends its
        // command (1 in the high word) unless the command is disabled.
        for (QShortcut* shortcut : m_shortcuts)
            delete shortcut;
        m_shortcuts.clear();
        // This comes after the menus on purpose: an action needed by both is then made with the
        // menu's text, and the keys are appended to that instead of to a label taken from the
        // message string.
        for (const ACCEL& entry : GetAcceleratorEntries(frame->GetAccelerators())) {
            QKeySequence sequence = SequenceOf(entry);
            if (sequence.isEmpty())
                continue;
            // A separate QShortcut, not the action's own shortcut: the action sends 0 in the high
            // word of WM_COMMAND, and a handler can tell a key press by the 1 sent here.
            auto* shortcut = new QShortcut(sequence, m_pMain);
            shortcut->setContext(Qt::WindowShortcut);
            HWND handle = GetHandle();
            UINT id = entry.cmd;
            QObject::connect(shortcut, &QShortcut::activated, shortcut, [this, handle, id] {
                // No menu needs to have opened before the keys are pressed, so the enabled state
                // is refreshed first. A command without a recorded state counts as enabled.
                UpdateStates();
                auto* target = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(handle));
                const CommandState* state = target ? target->GetCommandState(id) : nullptr;
                if (target && (!state || state->enabled))
                    ::SendMessage(handle, WM_COMMAND, MAKEWPARAM(id, 1), 0);
            });
            m_shortcuts.push_back(shortcut);
            // The menu shows the keys beside the command.
            QAction* action = ActionFor(id, std::string());
            // QMenu shows what follows a tab in the shortcut column: "Save" becomes
            // "Save\tCtrl+S". A second accelerator for the command finds the tab and works without
            // being shown.
            if (!action->text().contains('\t'))
                action->setText(action->text() + '\t' + ToQString(GetAcceleratorText(entry)));
        }
    }

    QPointer<CFrameWidget> m_pMain;
    std::map<UINT, QAction*> m_actions;
    std::vector<QShortcut*> m_shortcuts;
    std::vector<QPointer<QMenu>> m_menus;
    bool m_bIdle = false;
};

// Starts at the window itself and climbs through its parents to the nearest one whose peer is a
// main-window frame. A null window, or a chain without one, gives null.
CFramePeer* FramePeerOf(CWnd* window)
{
    for (; window; window = window->GetParent()) {
        if (auto* peer = dynamic_cast<CFramePeer*>(window->GetPeer()))
            return peer;
    }
    return nullptr;
}

// A button's picture; Qt's tool buttons draw the active one under the
// pointer, which is where the toolkit shows a bar's hot image.
QIcon ButtonIcon(const QPixmap& picture, HICON hot, int size)
{
    QIcon icon(picture);
    if (const QPixmap hotPicture = PixmapOfIcon(hot, size); !hotPicture.isNull())
        icon.addPixmap(hotPicture, QIcon::Active);
    return icon;
}

// The bar of a frame that has a main window. Its buttons are the frame peer's shared actions, so
// it needs no update of its own. m_pFrame is a plain pointer: the frame peer has to be alive
// whenever ShowContent runs.
class CToolBarPeer : public CQtPeer {
public:
    CToolBarPeer(CToolBar& bar, QToolBar* widget, CFramePeer* frame)
        : CQtPeer(bar, widget, false), m_pBar(widget), m_pFrame(frame)
    {
        widget->setMovable(false);
        if (QMainWindow* main = frame->GetMainWindow())
            main->addToolBar((bar.GetStyle() & CBRS_BOTTOM) ? Qt::BottomToolBarArea : Qt::TopToolBarArea, widget);
        ShowContent();
    }

protected:
    void ShowPlace() override {}   // the main window places its bars
    void ShowContent() override
    {
        auto* bar = dynamic_cast<CToolBar*>(GetWindow());
        if (!bar || !m_pBar)
            return;
        // Takes the shared actions off the bar without deleting them, since the main window owns
        // them; those still wanted are added again below.
        m_pBar->clear();
        const ToolBarTemplate& buttons = bar->GetButtons();
        m_pBar->setIconSize(QSize(buttons.cx, buttons.cy));
        for (UINT id : buttons.commands) {
            if (id == 0) {
                m_pBar->addSeparator();
                continue;
            }
            // The same action may stand in a menu, so an icon set here appears there too. An
            // action that already has an icon is not loaded again when the content is shown anew.
            QAction* action = m_pFrame->ActionFor(id, std::string());
            // The picture: the module's icon of the command's number.
            if (action->icon().isNull() && bar->GetResourceModule()) {
                HICON icon = LoadImage(bar->GetResourceModule(), MAKEINTRESOURCE(id), IMAGE_ICON, buttons.cx,
                                       buttons.cy, LR_DEFAULTCOLOR);
                QPixmap pixmap = PixmapOfIcon(icon, buttons.cx);
                if (!pixmap.isNull())
                    action->setIcon(ButtonIcon(pixmap, bar->GetHotImage(id), buttons.cx));
            }
            m_pBar->addAction(action);
        }
        m_pBar->setToolButtonStyle(bar->AreTextLabels() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    }

private:
    QPointer<QToolBar> m_pBar;
    CFramePeer* m_pFrame;
};

// A tool bar of a frame inside another window (a frame without a main
// window of its own): a plain child that the frame places, with one action
// per button that sends its command to the frame and shows the state the
// frame's update route gives it, asked when a frame's own are.
class CChildToolBarPeer : public CQtPeer, private IIdleStates {
public:
    CChildToolBarPeer(CToolBar& bar, QToolBar* widget) : CQtPeer(bar, widget, false), m_pBar(widget)
    {
        widget->setMovable(false);
        widget->setFloatable(false);
        // A right click on the bar or a button is the bar's WM_CONTEXTMENU.
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(widget, &QWidget::customContextMenuRequested, widget, [this](const QPoint& at) {
            if (!m_pBar)
                return;
            const QPoint screen = m_pBar->mapToGlobal(at);
            Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetHandle()), MakePointParam(screen.x(), screen.y()));
        });
        // Tied to the bar's widget: once that is gone, Run drops the entry even if this peer still
        // exists.
        CIdleStates::Add(this, widget);
        ShowContent();
    }
    ~CChildToolBarPeer() override { CIdleStates::Remove(this); }

protected:
    void ShowContent() override
    {
        auto* bar = dynamic_cast<CToolBar*>(GetWindow());
        auto* frame = bar ? dynamic_cast<CFrameWnd*>(bar->GetParent()) : nullptr;
        if (!bar || !frame || !m_pBar)
            return;
        m_pBar->clear();
        // Emptied together with the bar, so that UpdateStates does not go on setting the states of
        // buttons that are no longer on it.
        m_actions.clear();
        const ToolBarTemplate& buttons = bar->GetButtons();
        m_pBar->setIconSize(QSize(buttons.cx, buttons.cy));
        const HWND handle = frame->GetSafeHwnd();
        bool anyIcon = false;
        for (UINT id : buttons.commands) {
            if (id == 0) {
                m_pBar->addSeparator();
                continue;
            }
            std::string prompt;
            frame->GetMessageString(id, prompt);
            const std::size_t cut = prompt.find('\n');
            // Without a line break the whole string serves as both tip and status text. The tip is
            // also the button's label, since no menu text is available here.
            const std::string tip = cut == std::string::npos ? prompt : prompt.substr(cut + 1);
            QAction* action = m_pBar->addAction(ToQString(tip));
            action->setData(id);
            action->setToolTip(ToQString(tip));
            action->setStatusTip(ToQString(prompt.substr(0, cut)));
            if (bar->GetResourceModule()) {
                HICON icon = LoadImage(bar->GetResourceModule(), MAKEINTRESOURCE(id), IMAGE_ICON, buttons.cx,
                                       buttons.cy, LR_DEFAULTCOLOR);
                QPixmap pixmap = PixmapOfIcon(icon, buttons.cx);
                if (!pixmap.isNull()) {
                    action->setIcon(ButtonIcon(pixmap, bar->GetHotImage(id), buttons.cx));
                    anyIcon = true;
                }
            }
            QObject::connect(action, &QAction::triggered, action,
                             [handle, id] { ::SendMessage(handle, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
            m_actions[id] = action;
        }
        // If no picture could be loaded, an icon-only bar would show blank buttons, so the labels
        // are shown whatever AreTextLabels says.
        m_pBar->setToolButtonStyle(!anyIcon              ? Qt::ToolButtonTextOnly
                                   : bar->AreTextLabels() ? Qt::ToolButtonTextUnderIcon
                                                          : Qt::ToolButtonIconOnly);
        UpdateStates();
    }

private:
    void UpdateStates() override
    {
        auto* bar = dynamic_cast<CToolBar*>(GetWindow());
        auto* frame = bar ? dynamic_cast<CFrameWnd*>(bar->GetParent()) : nullptr;
        // A hidden bar is skipped. This also covers the call from the constructor, before the bar
        // is shown: its states then come with an idle round once it is visible.
        if (!frame || !m_pBar || !m_pBar->isVisible())
            return;
        // The frame has no CFramePeer to pass states on to these actions, so after asking it to
        // update, the bar reads each command's state back. Commands without a recorded state keep
        // what they show.
        frame->UpdateCommandStates();
        for (auto& [id, action] : m_actions)
            if (const CommandState* state = frame->GetCommandState(id))
                ApplyCommandState(action, *state);
    }

    QPointer<QToolBar> m_pBar;
    std::map<UINT, QAction*> m_actions;
};

class CStatusBarPeer : public CQtPeer {
public:
    CStatusBarPeer(CStatusBar& bar, QStatusBar* widget, CFramePeer* frame)
        : CQtPeer(bar, widget, false), m_pBar(widget)
    {
        if (QMainWindow* main = frame->GetMainWindow())
            main->setStatusBar(widget);
        ShowContent();
    }

protected:
    void ShowPlace() override {}
    void ShowContent() override
    {
        auto* bar = dynamic_cast<CStatusBar*>(GetWindow());
        if (!bar || !m_pBar)
            return;
        // Labels are made as panes are first needed and reused after that. The name takes the
        // count before the label is added, so the first is "qbxPane0".
        while (static_cast<int>(m_panes.size()) < bar->GetCount()) {
            auto* label = new QLabel(m_pBar);
            label->setObjectName(QStringLiteral("qbxPane%1").arg(m_panes.size()));
            // The first pane takes the spare width on the left, where a temporary message of Qt's
            // may cover it. The others are permanent: they sit at the right and stay visible
            // meanwhile.
            if (m_panes.empty())
                m_pBar->addWidget(label, 1);
            else
                m_pBar->addPermanentWidget(label);
            m_panes.push_back(label);
        }
        for (int i = 0; i < bar->GetCount(); ++i) {
            if (m_panes[static_cast<std::size_t>(i)])
                m_panes[static_cast<std::size_t>(i)]->setText(ToQString(bar->GetPaneText(i)));
        }
    }

private:
    QPointer<QStatusBar> m_pBar;
    std::vector<QPointer<QLabel>> m_panes;
};

}  // namespace

// Win32 and Qt both mark the mnemonic with an ampersand and set off the keys with a tab, so the
// text needs no change beyond its string type.
QString MenuText(const std::string& text)
{
    return ToQString(text);
}

void ApplyCommandState(QAction* action, const CommandState& state)
{
    action->setEnabled(state.enabled);
    const bool checkable = state.check != 0 || state.radio;
    // Once checkable, an action stays so, and a command that is unchecked keeps its place as a
    // check item. This has to precede setChecked, which has no effect on an action that is not
    // checkable.
    action->setCheckable(checkable || action->isCheckable());
    action->setChecked(state.check != 0);
    action->setProperty("qbxIndeterminate", state.check == 2);
    // The property holds what the previous call did: an icon is removed only if that call put the
    // half-checked box there, so ordinary updates leave a tool bar picture alone. It must be read
    // before it is set anew below.
    if (state.check == 2)
        action->setIcon(IndeterminateIcon());
    else if (action->property("qbxIndeterminateIcon").toBool())
        action->setIcon(QIcon());
    action->setProperty("qbxIndeterminateIcon", state.check == 2);
    // A group of one makes Qt draw the item as a radio button. ExclusiveOptional lets it be
    // unchecked again, which a strictly exclusive group would refuse. The group belongs to the
    // action and is made once.
    if (state.radio && !action->actionGroup()) {
        auto* group = new QActionGroup(action);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group->addAction(action);
    }
    if (state.text) {
        QString text = ToQString(*state.text);
        // With the old text "Undo\tCtrl+Z", a new text "Undo typing" becomes "Undo
        // typing\tCtrl+Z"; a new text that brings its own tab replaces everything.
        QString old = action->text();
        // The keys beside the command stay.
        if (!text.contains('\t') && old.contains('\t'))
            text += old.mid(old.indexOf('\t'));
        action->setText(text);
    }
}

// Adds the model's items to the menu, calling itself for submenus. The caller decides through
// actionFor whether actions are shared or new. With a frame the states come from its command
// updates; without one they are read from the model's flags.
void BuildMenu(QMenu* menu, HMENU model, const std::function<QAction*(UINT id, const std::string& text)>& actionFor,
               CFrameWnd* frame, const std::function<void(UINT)>& picked)
{
    int count = GetMenuItemCount(model);
    for (int i = 0; i < count; ++i) {
        UINT position = static_cast<UINT>(i);
        UINT state = GetMenuState(model, position, MF_BYPOSITION);
        std::string text = GetMenuText(model, position, MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        if (HMENU sub = GetSubMenu(model, i)) {
            QMenu* popup = menu->addMenu(MenuText(text));
            BuildMenu(popup, sub, actionFor, frame, picked);
            continue;
        }
        UINT id = GetMenuItemID(model, i);
        MenuColorPicker picker;
        if (GetMenuItemColorPicker(model, position, MF_BYPOSITION, &picker)) {
            QMenu* colours = menu->addMenu(MenuText(text));
            // A colour command becomes a submenu and does not go through actionFor, so its id is
            // kept on the menu as a property.
            colours->setProperty("qbxCommand", id);
            AddColorPicker(colours, picker, id, frame, picked);
            continue;
        }
        QAction* action = actionFor(id, text);
        // An item flagged MF_GRAYED | MF_CHECKED comes out disabled and ticked. With a frame the
        // flags are left alone, as they would overwrite the state ActionFor has just applied.
        if (!frame) {
            action->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
            action->setCheckable((state & MF_CHECKED) != 0);
            action->setChecked((state & MF_CHECKED) != 0);
        }
        menu->addAction(action);
    }
}

std::unique_ptr<CQtPeer> MakeFramePeer(CFrameWnd& frame)
{
    return std::make_unique<CFramePeer>(frame, new CFrameWidget);
}

std::unique_ptr<CQtPeer> MakeToolBarPeer(CToolBar& bar, QWidget* parent)
{
    // A frame inside another window has no main window of its own.
    if (auto* owner = dynamic_cast<CFrameWnd*>(bar.GetParent());
        owner && parent && !dynamic_cast<CFramePeer*>(owner->GetPeer()))
        return std::make_unique<CChildToolBarPeer>(bar, new QToolBar(parent));
    CFramePeer* frame = FramePeerOf(bar.GetParent());
    // Without a main window there is nowhere to put the bar, and the caller gets null instead of a
    // peer.
    if (!frame || !frame->GetMainWindow())
        return nullptr;
    return std::make_unique<CToolBarPeer>(bar, new QToolBar(frame->GetMainWindow()), frame);
}

// The parent widget is not used: the status bar belongs to the main window found by climbing from
// the bar's parent, and without one the answer is null.
std::unique_ptr<CQtPeer> MakeStatusBarPeer(CStatusBar& bar, QWidget*)
{
    CFramePeer* frame = FramePeerOf(bar.GetParent());
    if (!frame || !frame->GetMainWindow())
        return nullptr;
    return std::make_unique<CStatusBarPeer>(bar, new QStatusBar(frame->GetMainWindow()), frame);
}

}  // namespace uiqt
