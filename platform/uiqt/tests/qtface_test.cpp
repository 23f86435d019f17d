// The Qt face, offscreen with real fonts and pixels: the message layer under
// Qt's loop (a worker's SendMessage answered, posts in order, timers on the
// manual clock), commands from a frame's actions to the view before the
// frame, update states on the actions, accelerators of the table, dialog
// templates laid out in dialog units of their real font and run modally,
// paints and clicks of windows of their own drawing, controls that tell
// their parent, message boxes, and the pop-up at the corner of the work area.
#include "platform/gdi/gdi.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dataobject.h"
#include "platform/ui/colordialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/fontdialog.h"
#include "platform/ui/shell.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "platform/ui/mousetrack.h"
#include "platform/ui/mimeformats.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/activatemessages.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/editmessages.h"
#include "platform/wintypes/sysmetrics.h"
#include "tests/support/qtwait.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>

#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Types the text as key presses, characters beyond ASCII included (QTest's
// own typing takes ASCII only).
void Type(QWidget* widget, const QString& text)
{
    // Goes through UTF-16 units, so a character beyond the first 65536 would be sent as two
    // presses with half of it in each.
    for (QChar c : text) {
        // Qt's codes for letters and digits equal the upper case ASCII codes, so 'g' becomes
        // Key_G. Other characters, such as 'ß', have no code here and travel in the event's text
        // alone.
        Qt::Key key = c.unicode() < 0x80 && c.isLetterOrNumber() ? static_cast<Qt::Key>(c.toUpper().unicode())
                      : c == ' '                                  ? Qt::Key_Space
                                                                  : Qt::Key_unknown;
        // The text carries the character as written, so upper and lower case survive although no
        // Shift is sent.
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
    }
}

class QtFace : public ::testing::Test {
protected:
    // Runs once, before the first fixture object and so before the first m_face is built. A failed
    // assertion here keeps the tests from running without an application.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    uiqt::CQtFace m_face;
};

// ---- The message layer under Qt's loop -----------------------------------------------

TEST_F(QtFace, WorkersSendIsAnsweredAndItsPostsKeepTheirOrder)
{
    std::vector<WPARAM> posted;
    // One message computes an answer from both parameters, the other collects its wParam. Both run
    // on the thread that created the window, so the vector needs no lock.
    HWND target = CreateMessageWindow([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_APP + 1)
            return static_cast<LRESULT>(wParam) * 1000 + lParam;
        if (message == WM_APP + 2)
            posted.push_back(wParam);
        return 0;
    });
    // Written by the worker and read by the main thread while both run, hence atomic.
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> sent{false};
    std::thread worker([&] {
        for (WPARAM i = 0; i < 200; ++i)
            PostMessage(target, WM_APP + 2, i, 0);
        // Blocks the worker until the main thread handles the message, which it does while
        // RunQtUntil turns the loop.
        answer = SendMessage(target, WM_APP + 1, 42, 7);
        sent = true;
    });
    // Waits for the posts as well as the answer, because a sent message need not stand in line
    // behind the posted ones.
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return sent.load() && posted.size() == 200; }));
    // Joined only after the loop has answered. Joining earlier would deadlock: this thread would
    // wait for a worker that waits for this thread.
    worker.join();
    // 42 * 1000 + 7, so both parameters arrived and the result went back to the other thread.
    EXPECT_EQ(answer.load(), 42007);
    std::vector<WPARAM> expected;
    for (WPARAM i = 0; i < 200; ++i)
        expected.push_back(i);
    EXPECT_EQ(posted, expected);
    DestroyWindow(target);
}

TEST_F(QtFace, TimersFireWhenTheManualClockPassesThem)
{
    // Time stands still until the test moves it, so the minute below costs no waiting and the
    // timer cannot fire by chance.
    wintypes::CScopedManualClock clock;
    int fired = 0;
    HWND target = CreateMessageWindow([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_TIMER)
            ++fired;
        return 0;
    });
    SetTimer(target, 5, 60000);
    // Two rounds give a timer that wrongly fires early the chance to show it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 0);
    // Reaches exactly the due time: 60000 of 60000 milliseconds have passed.
    clock.Advance(60000);
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return fired == 1; }));
    // Stopped before its window goes, so no timer is left on a handle that is no longer valid.
    KillTimer(target, 5);
    DestroyWindow(target);
}

TEST_F(QtFace, QuitMessageEndsQtsLoopWithItsCode)
{
    // Queued so that it runs inside exec, which has to be turning before it can be ended. The 3
    // must come out as exec's result.
    QTimer::singleShot(0, [] { PostQuitMessage(3); });
    EXPECT_EQ(QCoreApplication::exec(), 3);
    EXPECT_TRUE(m_face.HasQuit());
}

// ---- Frames: commands, update states, accelerators -------------------------------------

constexpr UINT kFrameResource = 43000;
constexpr UINT kCmdBoth = 43001;       // view and frame handle it
constexpr UINT kCmdFrame = 43002;      // only the frame
constexpr UINT kCmdStates = 43003;     // its update handler sets everything
constexpr UINT kCmdRadio = 43004;
constexpr UINT kCmdAccel = 43005;      // reached by Ctrl+K only
// In the menu, but no class maps a command or an update for it, so it has to come out disabled by
// default.
constexpr UINT kCmdUnhandled = 43006;

// The log of the running test. QtFrame points it at its own vector and clears it when it goes; the
// command handlers use it without a check, so they must not run outside a QtFrame's life.
std::vector<std::string>* g_log = nullptr;

// Maps kCmdBoth alone. Every other command has to pass through the active view to the frame.
class CTestView : public CView {
public:
    CTestView() { MapCommand(kCmdBoth, [] { g_log->push_back("view"); }); }
};

class CTestFrame : public CFrameWnd {
public:
    CTestFrame()
    {
        MapCommand(kCmdBoth, [] { g_log->push_back("frame"); });
        MapCommand(kCmdFrame, [] { g_log->push_back("frame only"); });
        // Does nothing when run, but gives the command a handler. A command with none is greyed by
        // default, which would hide what the update handler below sets.
        MapCommand(kCmdStates, [] {});
        MapCommand(kCmdRadio, [] {});
        // A range whose two ends are the same id, so the accelerator also exercises the range form
        // of the map.
        MapCommandRange(kCmdAccel, kCmdAccel, [](UINT) { g_log->push_back("accelerator"); });
        // Reads the frame's fields at each update. Tests change a field and then cause an update
        // to see it on the action.
        MapUpdate(kCmdStates, [this](CCmdUI* ui) {
            ui->Enable(m_bEnabled);
            ui->SetCheck(m_nCheck);
            ui->SetText(m_strText.c_str());
        });
        MapUpdate(kCmdRadio, [](CCmdUI* ui) { ui->SetRadio(TRUE); });
    }
    void GetMessageString(UINT id, std::string& text) const override
    {
        // The line break separates the status bar's text from the tool tip's. Other commands get
        // an empty text.
        text = id == kCmdFrame ? "Does the frame's work\nFrame work" : "";
    }
    bool m_bEnabled = true;
    // 0 is unchecked, 1 checked and 2 the third, indeterminate state.
    int m_nCheck = 0;
    std::string m_strText = "States";
};

class QtFrame : public QtFace {
protected:
    // Builds the frame in the order it needs: templates registered first, since LoadFrame and
    // LoadToolBar look them up by the same resource id, then the windows, then the active view.
    QtFrame()
    {
        // Set before any window exists, as the handlers of the view and the frame write through
        // this pointer.
        g_log = &m_log;
        HMODULE module = AfxGetInstanceHandle();
        RegisterMenuTemplate(module, MAKEINTRESOURCE(kFrameResource),
                             {{"&Test",
                               0,
                               MF_POPUP,
                               {{"&Both", kCmdBoth},
                                {"&Frame", kCmdFrame},
                                {"", 0, MF_SEPARATOR},
                                {"&States", kCmdStates},
                                {"&Radio", kCmdRadio},
                                {"&Unhandled", kCmdUnhandled}}}});
        // Ctrl+K belongs to a command that stands in no menu and on no tool bar, so it works
        // through this table alone. Ctrl+B doubles a menu command and is shown beside it.
        RegisterAcceleratorTemplate(module, MAKEINTRESOURCE(kFrameResource),
                                    {{FVIRTKEY | FCONTROL, 'K', static_cast<WORD>(kCmdAccel)},
                                     {FVIRTKEY | FCONTROL, 'B', static_cast<WORD>(kCmdBoth)}});
        RegisterToolBarTemplate(module, MAKEINTRESOURCE(kFrameResource),
                                ToolBarTemplate{16, 16, {kCmdFrame, 0, kCmdBoth, kCmdStates}});
        m_frame.SetTitle("Test frame");
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(m_frame.LoadFrame(kFrameResource));
        m_toolBar.Create(&m_frame);
        m_toolBar.LoadToolBar(kFrameResource);
        m_view.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 200, 100), &m_frame, AFX_IDW_PANE_FIRST);
        // Commands are offered to the active view before the frame; without this call the view
        // would not be asked first.
        m_frame.SetActiveView(&m_view);
        m_frame.ShowWindow(SW_SHOW);
        // Gives null if the frame's widget is not a QMainWindow, which the first test of this
        // fixture checks.
        m_pMain = qobject_cast<QMainWindow*>(uiqt::GetWidget(m_frame));
    }
    ~QtFrame() override
    {
        // The children go before the frame, and the log pointer is cleared last, while the
        // handlers of all three could still use it.
        m_view.DestroyWindow();
        m_toolBar.DestroyWindow();
        m_frame.DestroyWindow();
        g_log = nullptr;
    }

    // Finds the action by the command id kept in its data, or gives null. An action without data
    // reads as 0, so 0 is no useful id to ask for.
    QAction* Action(UINT id) const
    {
        for (QAction* action : m_pMain->findChildren<QAction*>()) {
            if (action->data().toUInt() == id)
                return action;
        }
        return nullptr;
    }
    // Takes the first entry of the menu bar, so it depends on "&Test" staying the first menu of
    // the template.
    QMenu* TestMenu() const { return m_pMain->menuBar()->actions().at(0)->menu(); }

    std::vector<std::string> m_log;
    CTestFrame m_frame;
    CToolBar m_toolBar;
    CTestView m_view;
    QMainWindow* m_pMain = nullptr;
};

TEST_F(QtFrame, FrameIsAMainWindowWithOneActionPerCommand)
{
    ASSERT_NE(m_pMain, nullptr);
    EXPECT_EQ(m_pMain->windowTitle(), "Test frame");
    EXPECT_TRUE(m_pMain->isVisible());
    QAction* frameAction = Action(kCmdFrame);
    ASSERT_NE(frameAction, nullptr);
    // The menu's item and the tool bar's button are the one action.
    auto* bar = m_pMain->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    // Compares pointers: the bar and the menu must hold the same QAction, which is why one update
    // of its state shows in both places.
    EXPECT_TRUE(bar->actions().contains(frameAction));
    EXPECT_TRUE(TestMenu()->actions().contains(frameAction));
    // The status tip is the message string up to its line break and the tool tip is the rest.
    EXPECT_EQ(frameAction->statusTip(), "Does the frame's work");
    EXPECT_EQ(frameAction->toolTip(), "Frame work");
    // The accelerator is shown beside the command.
    EXPECT_TRUE(Action(kCmdBoth)->text().endsWith("\tCtrl+B")) << Action(kCmdBoth)->text().toStdString();
}

TEST_F(QtFrame, MenuCommandReachesTheViewBeforeTheFrame)
{
    Action(kCmdBoth)->trigger();
    Action(kCmdFrame)->trigger();
    // "frame" is missing although the frame maps kCmdBoth too, since a command stops at the first
    // target that handles it.
    EXPECT_EQ(m_log, (std::vector<std::string>{"view", "frame only"}));
}

TEST_F(QtFrame, UpdateStatesShowOnTheActionsWhenTheMenuOpens)
{
    m_frame.m_bEnabled = false;
    m_frame.m_nCheck = 1;
    m_frame.m_strText = "Sta&tes now";
    // Emits the signal that an opening menu sends, so the states are updated without a pop-up on
    // screen.
    emit TestMenu()->aboutToShow();
    QAction* states = Action(kCmdStates);
    EXPECT_FALSE(states->isEnabled());
    EXPECT_TRUE(states->isChecked());
    // The ampersand stays in the text, where Qt reads it as the mark of the shortcut letter.
    EXPECT_EQ(states->text(), "Sta&tes now");
    EXPECT_FALSE(Action(kCmdUnhandled)->isEnabled());
    QAction* radio = Action(kCmdRadio);
    EXPECT_TRUE(radio->isChecked());
    ASSERT_NE(radio->actionGroup(), nullptr);
    // SetRadio shows as membership in an exclusive group, which is how Qt knows to draw a dot
    // instead of a tick.
    EXPECT_TRUE(radio->actionGroup()->isExclusive());

    m_frame.m_bEnabled = true;
    m_frame.m_nCheck = 2;
    emit TestMenu()->aboutToShow();
    EXPECT_TRUE(states->isEnabled());
    // A QAction knows just checked and unchecked, so the third state is carried by a property and
    // shown by an icon.
    EXPECT_TRUE(states->property("qbxIndeterminate").toBool());
    EXPECT_FALSE(states->icon().isNull());
    m_frame.m_nCheck = 0;
    emit TestMenu()->aboutToShow();
    EXPECT_FALSE(states->isChecked());
    // The icon that stood for the third state has to go again, not just the check.
    EXPECT_TRUE(states->icon().isNull());
}

// A change of the model shows on its commands with no clock running: when
// the loop is about to wait, and before the window's next paint.
using CommandStatesOnIdle = QtFrame;

// Calls back on each event of one type that reaches the widget.
class CEventWatch : public QObject {
public:
    // Watches from an event filter, so the callback runs before the widget handles the event. Qt
    // drops the filter by itself when this object is destroyed.
    CEventWatch(QWidget* widget, QEvent::Type type, std::function<void()> seen)
        : m_type(type), m_seen(std::move(seen))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            m_seen();
        // False lets the event go on to the widget; true would swallow it and the widget would not
        // paint.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

TEST_F(CommandStatesOnIdle, AChangeShowsBeforeTheLoopWaits)
{
    QAction* states = Action(kCmdStates);
    ASSERT_NE(states, nullptr);
    // Waits for the enabled state first, so that the first round, which disables the command, is a
    // real change.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return states->isEnabled(); }));
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Each value differs from the one before it, so a state left over from the last round cannot
    // pass.
    for (bool enabled : {false, true, false}) {
        // The model changes in an event, as a command or a message changes
        // it; the first wait after it finds the new states.
        QObject target;
        bool changed = false;
        // Queued, so the change happens inside the loop below, after it has started.
        QMetaObject::invokeMethod(&target, [&] {
            m_frame.m_bEnabled = enabled;
            m_frame.m_strText = enabled ? "On" : "Off";
            changed = true;
        }, Qt::QueuedConnection);
        QEventLoop loop;
        // Empty until a wait has been observed, which keeps "no wait came" apart from "the command
        // was disabled".
        std::optional<bool> seen;
        std::string text;
        // The dispatcher emits aboutToBlock just before it sleeps, the last moment at which the
        // states may still be brought up to date.
        auto waiting = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
            // Passes over waits before the change, and any after the first one that follows it, so
            // what is noted is the earliest wait.
            if (!changed || seen)
                return;
            seen = states->isEnabled();
            text = states->text().toStdString();
            loop.quit();
        });
        loop.exec();
        // The lambda refers to variables of this round, so it is cut off before they go.
        QObject::disconnect(waiting);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(*seen, enabled);
        EXPECT_EQ(text, enabled ? "On" : "Off");
    }
}

TEST_F(CommandStatesOnIdle, AChangeShowsInTheNextPaint)
{
    QAction* states = Action(kCmdStates);
    auto* bar = m_pMain->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    // Paint events go to the button that the tool bar made for the action, so that is the widget
    // to watch.
    QWidget* button = bar->widgetForAction(states);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pMain));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return states->isEnabled(); }));
    std::vector<bool> painted;
    // Notes the action's state at each paint, before the button draws itself from it.
    CEventWatch watch(button, QEvent::Paint, [&] { painted.push_back(states->isEnabled()); });
    m_frame.m_bEnabled = false;
    // Something in the window asks for a paint; the posted events are
    // delivered without the loop ever waiting.
    m_view.Invalidate();
    // Asks for the button's own paint, since the view's paint does not reach the filter on the
    // button.
    button->update();
    // Delivers posted events directly, so the dispatcher does not get to its wait and the update
    // on idle cannot help. Twenty rounds bound the loop if no paint comes.
    for (int i = 0; i < 20 && painted.empty(); ++i)
        QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(painted.empty());
    // The first paint counts: a wrong first one followed by a right one would be a visible
    // flicker.
    EXPECT_FALSE(painted.front());
    EXPECT_FALSE(states->isEnabled());
}

TEST_F(QtFrame, TableAcceleratorFiresItsCommand)
{
    // Qt fires shortcuts in the active window, so the frame has to become active before the keys
    // are sent.
    QApplication::setActiveWindow(m_pMain);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pMain));
    QTest::keyClick(m_pMain, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(m_pMain, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(m_pMain, Qt::Key_K);   // without Ctrl nothing
    // Ctrl+B ends in the view and not in the frame, so an accelerator takes the same route as a
    // menu command.
    EXPECT_EQ(m_log, (std::vector<std::string>{"accelerator", "view"}));
}

TEST_F(QtFrame, ColourPickerOfAMenuItemGivesTheFrameTheColourThenTheCommand)
{
    MenuColorPicker picker;
    picker.colors = {RGB(0, 0, 0), RGB(200, 0, 0), RGB(0, 0, 200)};
    // Names belong to colours by position: "Red" stands at index 1, as RGB(200, 0, 0) does.
    picker.names = {"Black", "Red", "Blue"};
    picker.columns = 2;
    picker.automaticText = "&Automatic";
    ASSERT_TRUE(SetMenuItemColorPicker(m_frame.GetMenuHandle(), kCmdFrame, MF_BYCOMMAND, picker));
    // The picker was set on the menu's handle; this call brings the Qt menu in line with it before
    // the search below.
    m_frame.DrawMenuBar();
    QMenu* colours = nullptr;
    for (QAction* action : TestMenu()->actions()) {
        // The item has become a submenu that carries its command id in a property, and it is
        // recognised by that id and not by its title.
        if (action->menu() && action->menu()->property("qbxCommand").toUInt() == kCmdFrame)
            colours = action->menu();
    }
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->title(), "&Frame");
    std::vector<QToolButton*> swatches;
    for (QToolButton* swatch : colours->findChildren<QToolButton*>())
        swatches.push_back(swatch);
    // One tool button for each colour. The automatic choice is not among them, or there would be
    // four.
    ASSERT_EQ(swatches.size(), 3u);
    QToolButton* red = nullptr;
    // Keeps the swatch found so far unless this one's tip is "Red".
    for (QToolButton* swatch : swatches)
        red = swatch->toolTip() == "Red" ? swatch : red;
    ASSERT_NE(red, nullptr);
    red->click();
    COLORREF chosen = 0;
    // The colour is stored in the frame under the command's id, where the command's handler can
    // ask for it.
    EXPECT_TRUE(m_frame.GetCommandColor(kCmdFrame, chosen));
    EXPECT_EQ(chosen, RGB(200, 0, 0));
    EXPECT_EQ(m_log, std::vector<std::string>{"frame only"});
}

TEST_F(QtFrame, ContextMenuShowsTheUpdateStatesAndAnswersThePick)
{
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, kCmdStates, "&States");
    AppendMenuA(popup, MF_STRING, kCmdFrame, "&Frame");
    m_frame.m_bEnabled = false;
    // Starts as true, so the false expected at the end must come from the menu itself.
    bool statesEnabled = true;
    // TrackPopupMenu does not return until the menu closes, so the steps that use the menu are
    // queued to run inside its loop.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->data().toUInt() == kCmdStates)
                statesEnabled = action->isEnabled();
            // Makes this the current item, so that Return picks it.
            if (action->data().toUInt() == kCmdFrame)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // TPM_RETURNCMD gives the picked id as the result instead of sending the command to a window.
    UINT picked = static_cast<UINT>(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, m_view.GetSafeHwnd(), nullptr));
    EXPECT_EQ(picked, kCmdFrame);
    EXPECT_FALSE(statesEnabled);
    EXPECT_TRUE(m_log.empty());   // returned, not sent
    DestroyMenu(popup);
}

// ---- Dialog templates -------------------------------------------------------------------

constexpr UINT kDialogResource = 43100;

class CNameDialog : public CDialog {
public:
    CNameDialog() : CDialog(kDialogResource) {}
    std::function<void(CNameDialog&)> m_onInit;
    std::string m_strName;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Queued and not called here, so the test's steps run in the dialog's modal loop, after
        // OnInitDialog has returned.
        if (m_onInit)
            QTimer::singleShot(0, [this] { m_onInit(*this); });
        return TRUE;
    }
    void OnOK() override
    {
        // The text is read before the base class ends the dialog. Cancelling does not come through
        // here, so m_strName then stays as it was.
        m_strName = GetDlgItemText(11);
        CDialog::OnOK();
    }
};

class QtDialog : public QtFace {
protected:
    // Describes the dialog in dialog units: the four numbers of an item are x, y, width and
    // height. Id 11 is the edit that the tests fill and read.
    QtDialog()
    {
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        dialog.cx = 180;
        dialog.cy = 60;
        dialog.caption = "Name";
        // A serif font at 11 points, so the sizes and the family found in the test must come from
        // the template's font.
        dialog.fontFace = "DejaVu Serif";
        dialog.fontPoints = 11;
        dialog.items = {{"Static", "&Name:", 10, WS_VISIBLE | SS_LEFT, 7, 9, 40, 8},
                        {"Edit", "", 11, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 50, 7, 120, 14},
                        {"Button", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 66, 38, 50, 14},
                        {"Button", "Cancel", IDCANCEL, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 120, 38, 50, 14}};
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kDialogResource), dialog);
    }
};

TEST_F(QtDialog, ControlsStandWhereDialogUnitsOfTheRealFontPutThem)
{
    CNameDialog box;
    // Filled while the dialog runs, as its widgets are not to be relied on once DoModal has
    // returned.
    QRect okPlace, editPlace;
    QString family;
    box.m_onInit = [&](CNameDialog& dialog) {
        QWidget* ok = uiqt::GetWidget(*dialog.GetDlgItem(IDOK));
        QWidget* edit = uiqt::GetWidget(*dialog.GetDlgItem(11));
        okPlace = ok->geometry();
        editPlace = edit->geometry();
        family = uiqt::GetWidget(dialog)->font().family();
        // Ends the modal loop through the OK button, so DoModal gives IDOK.
        QTest::mouseClick(ok, Qt::LeftButton);
    };
    EXPECT_EQ(box.DoModal(), IDOK);

    LOGFONTA logfont;
    HDC screen = ::GetDC(nullptr);
    // Points to pixels, negative for the height of the characters: 11 points at 96 pixels per inch
    // are 14.67, rounded to -15.
    logfont.lfHeight = -MulDiv(11, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, screen);
    logfont.lfWeight = FW_NORMAL;
    SetLogFontFaceName(logfont, "DejaVu Serif");
    QFontMetrics metrics(gdi::FontOf(logfont));
    // The average letter width, rounded: 52 letters over 26 give twice the average, and the + 1
    // rounds the halving. A total of 468 pixels gives 18, and (18 + 1) / 2 is 9.
    int bx = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    int by = metrics.height();
    // A quarter of the average width for each unit, rounded to nearest. With bx 9, 66 units are
    // (66 * 18 + 4) / 8 = 149 pixels.
    auto unitsX = [bx](int v) { return (v * bx * 2 + 4) / 8; };   // MulDiv(v, bx, 4)
    // An eighth of the font's height for each unit: with by 18, 38 units are (38 * 18 + 4) / 8 =
    // 86 pixels.
    auto unitsY = [by](int v) { return (v * by + 4) / 8; };       // MulDiv(v, by, 8)
    EXPECT_EQ(family, "DejaVu Serif");
    // Both edges are converted and then subtracted; converting the width alone can differ by a
    // pixel. With bx 9 the edges are 149 and 261, so the width is 112, while 50 units by
    // themselves would give 113.
    EXPECT_EQ(okPlace, QRect(unitsX(66), unitsY(38), unitsX(116) - unitsX(66), unitsY(52) - unitsY(38)));
    EXPECT_EQ(editPlace, QRect(unitsX(50), unitsY(7), unitsX(170) - unitsX(50), unitsY(21) - unitsY(7)));
    // If the real font happened to be 8 pixels wide, the checks above could not tell its units
    // from the fixed ones.
    EXPECT_NE(bx, 8);   // not the headless units
}

TEST_F(QtDialog, TypedTextReachesTheModelAndEscapeCancels)
{
    CNameDialog typed;
    typed.m_onInit = [](CNameDialog& dialog) {
        auto* edit = qobject_cast<QLineEdit*>(uiqt::GetWidget(*dialog.GetDlgItem(11)));
        // Letters beyond ASCII and the euro sign go from key events through Qt's text into the
        // model, which gives them back as UTF-8.
        Type(edit, QString::fromUtf8("Größe €"));
        QTest::keyClick(edit, Qt::Key_Return);   // the default button
    };
    EXPECT_EQ(typed.DoModal(), IDOK);
    EXPECT_EQ(typed.m_strName, "Größe €");

    CNameDialog escaped;
    escaped.m_onInit = [](CNameDialog& dialog) {
        QTest::keyClick(uiqt::GetWidget(dialog), Qt::Key_Escape);
    };
    EXPECT_EQ(escaped.DoModal(), IDCANCEL);
    // OnOK did not run, so nothing was taken from the edit.
    EXPECT_EQ(escaped.m_strName, "");
}

// ---- Windows of their own drawing ---------------------------------------------------------

class CPainted : public CWnd {
public:
    std::vector<std::string> m_calls;

protected:
    // Fills one red square from (10, 10) to (40, 30) of the client and nothing else. What lies
    // outside shows whether the window's background was painted before the handler ran.
    void OnPaint() override
    {
        CPaintDC dc(this);
        HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
        HGDIOBJ old = SelectObject(dc.GetSafeHdc(), red);
        PatBlt(dc.GetSafeHdc(), 10, 10, 30, 20, PATCOPY);
        // The old brush goes back in first, since a brush must not be deleted while it is selected
        // into a device context.
        SelectObject(dc.GetSafeHdc(), old);
        DeleteObject(red);
    }
    // Notes the raw flags and the client position as text, so a test can compare keys, buttons and
    // offsets in one string.
    void OnLButtonDown(UINT flags, CPoint point) override
    {
        m_calls.push_back("down " + std::to_string(flags) + " " + std::to_string(point.x) + "," +
                          std::to_string(point.y));
    }
    void OnChar(UINT character, UINT, UINT) override { m_calls.push_back("char " + std::to_string(character)); }
};

TEST_F(QtFace, OwnDrawnWindowPaintsThroughItsHandlerAndGetsTheMouseAndKeys)
{
    CPainted window;
    ASSERT_TRUE(window.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(50, 50, 150, 110), nullptr, 0));
    QWidget* widget = uiqt::GetWidget(window);
    ASSERT_NE(widget, nullptr);
    // A pop-up with no border, so the whole 100 by 60 rectangle is client area and widget pixels
    // equal client points.
    EXPECT_EQ(widget->size(), QSize(100, 60));
    QImage picture = widget->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(20, 20)), QColor(200, 0, 0));
    const COLORREF paper = GetSysColor(COLOR_WINDOW);
    const QColor background(GetRValue(paper), GetGValue(paper), GetBValue(paper));
    EXPECT_EQ(QColor(picture.pixel(5, 5)), background);
    // Just right of the square, which ends before x = 40.
    EXPECT_EQ(QColor(picture.pixel(45, 20)), background);

    QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    Type(widget, QString::fromUtf8("ä"));
    // 5 is MK_LBUTTON (1) plus MK_SHIFT (4), and 228 is the code of "ä". The release leaves no
    // entry, as CPainted does not override it.
    EXPECT_EQ(window.m_calls, (std::vector<std::string>{"down 5 30,40", "char 228"}));
    window.DestroyWindow();
    // The C++ object lives on after its window, and asking for its widget must then give null.
    EXPECT_EQ(uiqt::GetWidget(window), nullptr);
}

// Each button's press, release and double click reaches the window as that
// button's messages, with the button's bit while it is held. The middle
// button's double click is a second press (the window layer has no middle
// double click).
struct ButtonRow {
    const char* name;
    Qt::MouseButton button;
    // The middle button's row has WM_MBUTTONDOWN as its doubled message too.
    UINT down, up, doubled;
    UINT held;   // the MK_ bit of the press
};

class CButtonWindow : public CWnd {
public:
    struct Heard {
        UINT message;
        UINT flags;
    };
    std::vector<Heard> m_heard;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // These message numbers follow each other, so the range takes in all the button messages
        // of the three rows and leaves out plain mouse moves.
        if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONUP)
            m_heard.push_back(Heard{message, static_cast<UINT>(wParam)});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class QtPeerButtons : public QtFace, public ::testing::WithParamInterface<ButtonRow> {};

TEST_P(QtPeerButtons, EachButtonComesAsItsOwnMessage)
{
    const ButtonRow& row = GetParam();
    CButtonWindow window;
    ASSERT_TRUE(window.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(50, 50, 150, 110), nullptr, 0));
    QWidget* widget = uiqt::GetWidget(window);
    ASSERT_NE(widget, nullptr);
    QTest::mousePress(widget, row.button, Qt::NoModifier, QPoint(30, 40));
    QTest::mouseRelease(widget, row.button, Qt::NoModifier, QPoint(30, 40));
    // Built by hand, because QTest's double click sends presses and releases around it, which
    // would add to the three messages counted below.
    QMouseEvent doubled(QEvent::MouseButtonDblClick, QPointF(30, 40), widget->mapToGlobal(QPointF(30, 40)), row.button,
                        row.button, Qt::NoModifier);
    QApplication::sendEvent(widget, &doubled);
    // The flags can also tell of Shift or Ctrl, so just the button bits are compared.
    constexpr UINT kButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
    ASSERT_EQ(window.m_heard.size(), 3u);
    EXPECT_EQ(window.m_heard[0].message, row.down);
    EXPECT_EQ(window.m_heard[0].flags & kButtons, row.held);
    EXPECT_EQ(window.m_heard[1].message, row.up);
    // The flags name the buttons still held, and at its own release a button no longer is.
    EXPECT_EQ(window.m_heard[1].flags & kButtons, 0u);
    EXPECT_EQ(window.m_heard[2].message, row.doubled);
    EXPECT_EQ(window.m_heard[2].flags & kButtons, row.held);
    window.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, QtPeerButtons,
    ::testing::Values(ButtonRow{"Left", Qt::LeftButton, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON},
                      ButtonRow{"Right", Qt::RightButton, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON},
                      ButtonRow{"Middle", Qt::MiddleButton, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDOWN, MK_MBUTTON}),
    [](const ::testing::TestParamInfo<ButtonRow>& info) { return std::string(info.param.name); });

struct FrameRow {
    const char* name;
    DWORD exStyle, style;
    // Pixels from the widget's edge to the client area, the same on all four sides. In each row
    // below it equals the number of rings.
    int inset;
    // The colours of the frame's rings from the outside, top left then
    // bottom right.
    std::vector<std::pair<int, int>> rings;
};

class QtChildFrame : public QtFace, public ::testing::WithParamInterface<FrameRow> {};

// A child of its own drawing shows its border and sunken edge in the
// system's colours around its client area, which its paint, the pointer
// and its own children are offset into.
TEST_P(QtChildFrame, IsDrawnAroundTheClientAreaThatPaintsAndHearsTheMouse)
{
    const FrameRow& row = GetParam();
    CWnd parent;
    // The framed window is a child, so it needs a parent to stand in; the parent draws nothing
    // that is checked.
    ASSERT_TRUE(parent.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(50, 50, 250, 200), nullptr, 0));
    CPainted window;
    ASSERT_TRUE(window.CreateEx(row.exStyle, WS_CHILD | WS_VISIBLE | row.style, "", CRect(20, 10, 120, 70), &parent, 1));
    QWidget* widget = uiqt::GetWidget(window);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), QRect(20, 10, 100, 60)) << "the frame lies inside the rectangle";
    const QImage picture = widget->grab().toImage();
    auto colour = [](int index) {
        const COLORREF c = GetSysColor(index);
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    // Samples ring i at the middle of each side of the 100 by 60 widget: i from the left and top,
    // 99 - i and 59 - i from the right and bottom.
    for (std::size_t i = 0; i < row.rings.size(); ++i) {
        const int at = static_cast<int>(i);
        SCOPED_TRACE(at);
        EXPECT_EQ(QColor(picture.pixel(50, at)), colour(row.rings[i].first));
        EXPECT_EQ(QColor(picture.pixel(at, 30)), colour(row.rings[i].first));
        EXPECT_EQ(QColor(picture.pixel(50, 59 - at)), colour(row.rings[i].second));
        EXPECT_EQ(QColor(picture.pixel(99 - at, 30)), colour(row.rings[i].second));
    }
    // The handler's square from (10, 10) of the client.
    EXPECT_EQ(QColor(picture.pixel(10 + row.inset, 10 + row.inset)), QColor(200, 0, 0));
    // One pixel up and left of the square is not red, so its corner is exact. With an inset of 3
    // the square starts at (13, 13) and (12, 12) is still background.
    EXPECT_NE(QColor(picture.pixel(9 + row.inset, 9 + row.inset)), QColor(200, 0, 0));

    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    // (QTest takes the point (0, 0) for the widget's centre.)
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(1, 0));
    // The handler hears client points: a press at (30, 40) of the widget arrives as 28,38 under a
    // sunken edge of 2.
    std::vector<std::string> expected{"down 1 " + std::to_string(30 - row.inset) + "," + std::to_string(40 - row.inset)};
    // The second press at (1, 0) hits the client only when there is no frame; in the other rows
    // the outermost ring takes it.
    if (row.inset == 0)
        expected.push_back("down 1 1,0");
    EXPECT_EQ(window.m_calls, expected) << "a press on the frame is not the client's";

    CWnd inner;
    // Its rectangle counts from the client area of its parent, while Qt places a child from the
    // widget's corner, so the inset shows up in the geometry.
    ASSERT_TRUE(inner.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(5, 6, 25, 26), &window, 2));
    ASSERT_NE(uiqt::GetWidget(inner), nullptr);
    EXPECT_EQ(uiqt::GetWidget(inner)->geometry(), QRect(5 + row.inset, 6 + row.inset, 20, 20));
    inner.DestroyWindow();
    window.DestroyWindow();
    parent.DestroyWindow();
}

// The last row has both styles: the border lies outermost and the two rings of the sunken edge
// inside it, 1 + 2 = 3 pixels.
INSTANTIATE_TEST_SUITE_P(
    Styles, QtChildFrame,
    ::testing::Values(FrameRow{"none", 0, 0, 0, {}},
                      FrameRow{"border", 0, WS_BORDER, 1, {{COLOR_WINDOWFRAME, COLOR_WINDOWFRAME}}},
                      FrameRow{"sunkenEdge", WS_EX_CLIENTEDGE, 0, 2,
                               {{COLOR_3DSHADOW, COLOR_3DHIGHLIGHT}, {COLOR_3DDKSHADOW, COLOR_3DLIGHT}}},
                      FrameRow{"borderAndEdge", WS_EX_CLIENTEDGE, WS_BORDER, 3,
                               {{COLOR_WINDOWFRAME, COLOR_WINDOWFRAME},
                                {COLOR_3DSHADOW, COLOR_3DHIGHLIGHT},
                                {COLOR_3DDKSHADOW, COLOR_3DLIGHT}}}),
    RowName<FrameRow>);

// A parent that eats the presses that move the focus into it while told to.
class CEatingParent : public CWnd {
public:
    bool m_bEat = true;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // This answer lets the focus move but drops the press itself, so the child does not hear
        // the button go down.
        if (message == WM_MOUSEACTIVATE && m_bEat)
            return MA_ACTIVATEANDEAT;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(QtFace, APressThatMovesTheFocusIsAskedOfTheParentsWhichMayEatIt)
{
    CEatingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(50, 50, 350, 210), nullptr, 0));
    CPainted pressed, other;
    ASSERT_TRUE(pressed.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 100, 60), &parent, 1));
    // A second child that can hold the focus, so that a click on the first one has to move it.
    ASSERT_TRUE(other.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(150, 0, 250, 60), &parent, 2));
    QWidget* widget = uiqt::GetWidget(pressed);
    ASSERT_NE(widget, nullptr);
    // The focus moves only in the active window.
    uiqt::GetWidget(parent)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(uiqt::GetWidget(parent)));
    // Takes the focus away before each click, since the parent is asked only about a press that
    // moves it.
    auto focusElsewhereAndClick = [&] {
        uiqt::GetWidget(other)->setFocus();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    };
    // Eaten: it only moved the focus; a press where the focus already is
    // is not asked about.
    focusElsewhereAndClick();
    EXPECT_TRUE(pressed.m_calls.empty());
    // Eating stops the press and not the change of focus.
    EXPECT_TRUE(widget->hasFocus());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    // The parent still eats, yet the press arrives, because the focus was already here and no
    // question was put.
    EXPECT_EQ(pressed.m_calls, (std::vector<std::string> {"down 1 30,40"}));
    // A parent that lets presses through.
    parent.m_bEat = false;
    pressed.m_calls.clear();
    focusElsewhereAndClick();
    EXPECT_EQ(pressed.m_calls, (std::vector<std::string> {"down 1 30,40"}));
    parent.DestroyWindow();
}

// Asks for the hover and the leave at every move, as a pop-up that
// underlines itself does, and notes what it hears.
class CTracking : public CWnd {
public:
    std::vector<std::string> m_calls;

protected:
    // Asks anew at each move, so the hover time starts again from the last move. The time of 1
    // millisecond keeps the wait short.
    void OnMouseMove(UINT, CPoint point) override
    {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetSafeHwnd(), 1};
        EXPECT_TRUE(TrackMouseEvent(&track));
        m_calls.push_back("move " + std::to_string(point.x) + "," + std::to_string(point.y));
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSEHOVER)
            m_calls.push_back("hover " + std::to_string(GET_X_LPARAM(lParam)) + "," +
                              std::to_string(GET_Y_LPARAM(lParam)));
        else if (message == WM_MOUSELEAVE)
            m_calls.push_back("leave");
        else if (message == WM_MOVING) {
            // The message carries a pointer to the window's new rectangle on screen, which is read
            // here while the message is being handled.
            const auto* moved = reinterpret_cast<const RECT*>(lParam);
            m_calls.push_back("moving " + std::to_string(moved->left) + "," + std::to_string(moved->top));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(QtFace, AWindowHearsThePointerRestAndLeaveOnceAskedAndAMoveByTheWindowSystem)
{
    CTracking window;
    ASSERT_TRUE(window.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(50, 50, 150, 110), nullptr, 0));
    QWidget* widget = uiqt::GetWidget(window);
    ASSERT_NE(widget, nullptr);
    // Gets events from showing the window out of the way before the test counts calls.
    QCoreApplication::processEvents();
    // Nothing asked yet: leaving tells nothing.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
    EXPECT_TRUE(window.m_calls.empty());
    QTest::mouseMove(widget, QPoint(10, 12));
    QTest::mouseMove(widget, QPoint(20, 22));
    // Two moves and one hover make three. The hover depends on real time, so the test waits for
    // it.
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return window.m_calls.size() >= 3; }));
    // The hover comes once, where the pointer rested last; the leave ends
    // what was asked, so a second leave tells nothing.
    QApplication::sendEvent(widget, &leave);
    QApplication::sendEvent(widget, &leave);
    // No hover is noted at 10,12, as the second move came before the pointer had rested there.
    EXPECT_EQ(window.m_calls, (std::vector<std::string>{"move 10,12", "move 20,22", "hover 20,22", "leave"}));
    // TME_QUERY asks for nothing new and fills the structure with what is still pending: 0 once
    // hover and leave have both been told.
    TRACKMOUSEEVENT asked{sizeof(TRACKMOUSEEVENT), TME_QUERY, window.GetSafeHwnd(), 0};
    EXPECT_TRUE(TrackMouseEvent(&asked));
    EXPECT_EQ(asked.dwFlags, 0u);
    window.m_calls.clear();

    // The program's own moves are no user's; the window system's are.
    for (int step = 0; step < 10; ++step) {
        // Ten different places, so each call really moves the window and gives a wrong WM_MOVING
        // ten chances to appear.
        window.SetWindowPos(nullptr, 60 + step, 70 + step * 3, 100, 60, SWP_NOZORDER | SWP_NOACTIVATE);
        QCoreApplication::processEvents();
    }
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(window.m_calls.empty()) << window.m_calls.front();
    // The native window below the widget, which is what a window system moves.
    QWindow* native = widget->windowHandle();
    ASSERT_NE(native, nullptr);
    // Moved past the widget, as the window system moves it.
    native->setPosition(300, 200);
    testsupport::RunQtUntil([&] { return !window.m_calls.empty(); });
    EXPECT_EQ(window.m_calls, std::vector<std::string>{"moving 300,200"});
    CRect place;
    window.GetWindowRect(&place);
    // The window's own idea of its place has followed the move and kept its size of 100 by 60.
    EXPECT_EQ(place, CRect(300, 200, 400, 260));
    window.DestroyWindow();
}

// An owner-drawn button: red, green while pushed.
class COwnerDrawn : public CButton {
public:
    std::vector<UINT> m_states;

    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        // Keeps the state of every drawing, the latest last, so a test can look at what the button
        // was told.
        m_states.push_back(item->itemState);
        HBRUSH brush = CreateSolidBrush((item->itemState & ODS_SELECTED) ? RGB(0, 160, 0) : RGB(200, 0, 0));
        FillRect(item->hDC, &item->rcItem, brush);
        // FillRect takes the brush without selecting it, so it can be deleted straight away.
        DeleteObject(brush);
    }
};

class CClickRecorder : public CWnd {
public:
    std::vector<WPARAM> m_commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Keeps wParam whole: the control's id in the low word and the notification code in the
        // high word.
        m_commands.push_back(wParam);
        return CWnd::OnCommand(wParam, lParam);
    }
};

TEST_F(QtFace, AnOwnerDrawnButtonIsDrawnByItsDrawItemAndTellsItsParentOfAClick)
{
    CClickRecorder parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(50, 50, 250, 150), nullptr, 0));
    COwnerDrawn button;
    ASSERT_TRUE(button.CreateEx(0, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, "To:", CRect(10, 10, 70, 30), &parent, 607));
    QWidget* widget = uiqt::GetWidget(button);
    ASSERT_NE(widget, nullptr);
    // Grabbing paints the widget, which runs DrawItem, so the first entry of m_states is there
    // before it is read.
    EXPECT_EQ(QColor(widget->grab().toImage().pixel(30, 10)), QColor(200, 0, 0));
    ASSERT_FALSE(button.m_states.empty());
    EXPECT_EQ(button.m_states.back() & ODS_SELECTED, 0u);

    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    EXPECT_EQ(QColor(widget->grab().toImage().pixel(30, 10)), QColor(0, 160, 0)) << "pushed while held";
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    // One click gives one command, sent at the release. The press alone only changed the picture.
    EXPECT_EQ(parent.m_commands, (std::vector<WPARAM>{MAKEWPARAM(607, BN_CLICKED)}));
    EXPECT_EQ(QColor(widget->grab().toImage().pixel(30, 10)), QColor(200, 0, 0));

    // Released outside, it is no click.
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    // The button is 60 pixels wide, so x = 100 lies outside, although the release still goes to
    // the widget that got the press.
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    EXPECT_EQ(parent.m_commands.size(), 1u);
    button.DestroyWindow();
    parent.DestroyWindow();
}

class CDropTarget : public CWnd {
public:
    std::vector<std::string> m_calls;

protected:
    void OnDropFiles(HANDLE drop) override
    {
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char name[512];
            DragQueryFileA(drop, i, name, sizeof(name));
            m_calls.push_back(std::string("drop ") + name);
        }
        // Gives the drop's memory back, so the handle must not be used after this.
        DragFinish(drop);
    }
    void OnContextMenu(CWnd* window, CPoint point) override
    {
        // Notes whether the window itself is named as the one clicked, and the point in screen
        // coordinates.
        m_calls.push_back(std::string("menu ") + (window == this ? "here " : "elsewhere ") + std::to_string(point.x) +
                          "," + std::to_string(point.y));
    }
};

TEST_F(QtFace, DroppedFilesAndContextMenusBecomeTheWindowsMessages)
{
    CDropTarget window;
    ASSERT_TRUE(window.CreateEx(WS_EX_ACCEPTFILES, WS_POPUP | WS_VISIBLE, "", CRect(0, 0, 200, 100), nullptr, 0));
    QWidget* widget = uiqt::GetWidget(window);
    // The extended style WS_EX_ACCEPTFILES has to turn into Qt's own switch, or Qt would offer the
    // widget no drops.
    ASSERT_TRUE(widget->acceptDrops());
    QMimeData data;
    // The address in the middle is no local file. It must be left out without stopping the two
    // files around it.
    data.setUrls({QUrl::fromLocalFile("/home/u/Größe.txt"), QUrl("https://example.org/not-a-file"),
                  QUrl::fromLocalFile("/tmp/b c.wd3")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Sent with the same data as the enter event; at this one the files are handed over.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(5, 6), QPoint(305, 406));
    QApplication::sendEvent(widget, &byMouse);
    // A menu opened by a key has no pointer place, so the window hears -1,-1 and not the event's
    // 300,400.
    QContextMenuEvent byKeys(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(300, 400));
    QApplication::sendEvent(widget, &byKeys);
    EXPECT_EQ(window.m_calls, (std::vector<std::string>{"drop /home/u/Größe.txt", "drop /tmp/b c.wd3",
                                                         "menu here 305,406", "menu here -1,-1"}));
    window.DestroyWindow();
}

class CParent : public CWnd {
public:
    std::vector<std::string> m_notes;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The note reads "id:code", so 21:0 is a click (BN_CLICKED) of control 21.
        m_notes.push_back(std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)));
        return TRUE;
    }
};

TEST_F(QtFace, ControlsTellTheirParentWhatTheUserDid)
{
    CParent parent;
    parent.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(0, 0, 300, 200), nullptr, 0);
    CButton check;
    check.CreateEx(0, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, "&Check", CRect(10, 10, 110, 30), &parent, 21);
    CEdit edit;
    edit.CreateEx(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "", CRect(10, 40, 210, 60), &parent, 22);
    CProgressCtrl progress;
    progress.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(10, 70, 210, 80), &parent, 23);

    QTest::mouseClick(uiqt::GetWidget(check), Qt::LeftButton);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    QTest::keyClicks(uiqt::GetWidget(edit), "ab");
    EXPECT_EQ(edit.GetWindowText(), "ab");
    // Each typed letter gives EN_UPDATE (1024) and then EN_CHANGE (768), in that order, so "ab"
    // makes four notes after the one of the check box.
    EXPECT_EQ(parent.m_notes, (std::vector<std::string>{"21:0", "22:1024", "22:768", "22:1024", "22:768"}));

    // What the program sets shows, and is not told back.
    edit.SetWindowText("set");
    check.SetCheck(BST_UNCHECKED);
    progress.SetRange32(0, 4);
    progress.SetPos(3);
    EXPECT_EQ(qobject_cast<QLineEdit*>(uiqt::GetWidget(edit))->text(), "set");
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(uiqt::GetWidget(check))->isChecked());
    // Still the five notes of the user's actions: one click and two for each of two letters.
    EXPECT_EQ(parent.m_notes.size(), 5u);
    parent.DestroyWindow();
}

TEST_F(QtFace, AnEditsCopyAndPasteActOnWhatTheUserSelected)
{
    CParent parent;
    parent.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(0, 0, 300, 200), nullptr, 0);
    CEdit line;
    // The globe needs two UTF-16 units in Qt but counts as one character in the window's own
    // positions, so the two ways of counting part after index 6.
    line.CreateEx(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "Grüße 🌍 aus Köln", CRect(10, 10, 290, 30), &parent, 22);
    CEdit lines;
    lines.CreateEx(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, "one\r\ntwo", CRect(10, 40, 290, 120),
                   &parent, 23);
    auto* lineWidget = qobject_cast<QLineEdit*>(uiqt::GetWidget(line));
    QWidget* linesWidget = uiqt::GetWidget(lines);
    ASSERT_NE(lineWidget, nullptr);
    ASSERT_NE(linesWidget, nullptr);

    // Characters, not Qt's UTF-16 units: the globe is two of those.
    QTest::keyClick(lineWidget, Qt::Key_End);
    // Selects the last four letters from the end backwards.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(lineWidget, Qt::Key_Left, Qt::ShiftModifier);
    int start = 0, end = 0;
    line.GetSel(start, end);
    // "Grüße " is 6 characters, the globe 1 and " aus " 5, so "Köln" runs from 12 to 16. Counted
    // in UTF-16 units it would be 13 to 17.
    EXPECT_EQ(start, 12);
    EXPECT_EQ(end, 16);
    line.SendMessage(WM_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Köln"));
    QTest::keyClick(lineWidget, Qt::Key_Home);
    // Six steps put the caret right before the globe.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(lineWidget, Qt::Key_Right);
    // One step selects both units of the globe; half of it would not be a valid character.
    QTest::keyClick(lineWidget, Qt::Key_Right, Qt::ShiftModifier);
    line.SendMessage(WM_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("🌍"));

    // Another program's text replaces the selection; the widget shows it
    // with the caret behind it.
    QGuiApplication::clipboard()->setText(QStringLiteral("Welt"));
    line.SendMessage(WM_PASTE);
    EXPECT_EQ(line.GetWindowText(), "Grüße Welt aus Köln");
    EXPECT_EQ(lineWidget->text(), QString::fromUtf8("Grüße Welt aus Köln"));
    // Six characters before the globe plus the four of "Welt".
    EXPECT_EQ(lineWidget->cursorPosition(), 10);
    EXPECT_TRUE(line.SendMessage(EM_CANUNDO));

    // Lines: the model's CR LF against the widget's LF.
    QTest::keyClick(linesWidget, Qt::Key_End, Qt::ControlModifier);
    // Selects back to the start of the last line, which is "two".
    QTest::keyClick(linesWidget, Qt::Key_Home, Qt::ShiftModifier);
    lines.GetSel(start, end);
    // In the window's text "one" and CR LF take 5 characters. In the widget's, with LF alone, the
    // line would start at 4.
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 8);
    lines.SendMessage(WM_CUT);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("two"));
    QGuiApplication::clipboard()->setText(QStringLiteral("2\n3"));
    lines.SendMessage(WM_PASTE);
    // The pasted line feed became CR LF in the window's text, as its other line ends are, while
    // the widget below keeps plain LF.
    EXPECT_EQ(lines.GetWindowText(), "one\r\n2\r\n3");
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(linesWidget)->toPlainText(), QStringLiteral("one\n2\n3"));
    parent.DestroyWindow();
}

// A parent that takes Tab going down, as a form takes it for its own
// order, and Esc, as a field window takes it from its control.
class CTabTaker : public CWnd {
public:
    int m_nTabs = 0;
    int m_nEscapes = 0;
    // Lets one test try both cases: keys taken by the parent, and keys passed on to Qt.
    bool m_bTake = true;
    BOOL PreTranslateMessage(MSG* message) override
    {
        // Returning TRUE marks the key as dealt with, so the focused control does not get it.
        // Shift+Tab arrives as VK_TAB too and is counted here.
        if (m_bTake && message->message == WM_KEYDOWN && message->wParam == VK_TAB) {
            ++m_nTabs;
            return TRUE;
        }
        if (m_bTake && message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
            ++m_nEscapes;
            return TRUE;
        }
        return CWnd::PreTranslateMessage(message);
    }
};

class CFocusNoting : public CButton {
public:
    // Counts into a variable of the test, so the count can be read whatever happens to the
    // button's window.
    explicit CFocusNoting(int& count) : m_Count(count) {}

protected:
    void OnSetFocus(CWnd* old) override
    {
        ++m_Count;
        CButton::OnSetFocus(old);
    }

private:
    int& m_Count;
};

TEST_F(QtFace, TabAndEscInAControlQtDrawsAreOfferedToItsParentsFirst)
{
    CTabTaker parent;
    parent.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(0, 0, 300, 200), nullptr, 0);
    int firstFocused = 0, secondFocused = 0;
    CFocusNoting first(firstFocused), second(secondFocused);
    first.CreateEx(0, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, "A", CRect(10, 10, 110, 30), &parent, 21);
    second.CreateEx(0, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, "B", CRect(10, 40, 110, 60), &parent, 22);
    QWidget* widget = uiqt::GetWidget(first);
    ASSERT_NE(widget, nullptr);
    widget->window()->activateWindow();
    // Focus changes take effect in the active window, so the test waits for that before it sets
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget->window()));
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Tab);
    QTest::keyClick(widget, Qt::Key_Backtab);
    // One Tab and one Backtab, both offered to the parent.
    EXPECT_EQ(parent.m_nTabs, 2);
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_EQ(parent.m_nEscapes, 1);
    // A combo box Qt draws swallows Esc unless it is offered first.
    CComboBox combo;
    combo.CreateEx(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, "", CRect(10, 70, 110, 90), &parent, 23);
    combo.AddString("one");
    QTest::keyClick(uiqt::GetWidget(combo), Qt::Key_Escape);
    EXPECT_EQ(parent.m_nEscapes, 2);
    // The Esc keys went to the other counter and left this one alone.
    EXPECT_EQ(parent.m_nTabs, 2);
    combo.DestroyWindow();
    widget->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), widget) << "taken, the key moves nothing";
    // A taken Tab must not give the second button the focus, not even for a moment, which the
    // count would show.
    EXPECT_EQ(secondFocused, 0);
    // Not taken, Qt moves the focus on.
    parent.m_bTake = false;
    QTest::keyClick(widget, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), uiqt::GetWidget(second));
    EXPECT_EQ(secondFocused, 1);

    // A window that goes with the focus hands it to no other window.
    const int before = firstFocused;
    second.DestroyWindow();
    EXPECT_EQ(firstFocused, before);
    // Qt itself would tend to pass the focus along its chain when a widget goes; here it must not
    // land on the other button.
    EXPECT_NE(QApplication::focusWidget(), widget);
    parent.DestroyWindow();
}

// Qt's focus on a widget that is no window (a dialog of Qt's own) leaves no
// window focused, and the window that had it gets it again when the focus
// comes back, as where every widget is a window; a menu leaves it where it
// is.
TEST_F(QtFace, AWidgetThatIsNoWindowTakesTheFocusFromTheWindows)
{
    CWnd parent;
    parent.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(0, 0, 300, 200), nullptr, 0);
    int focused = 0;
    CFocusNoting button(focused);
    button.CreateEx(0, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, "A", CRect(10, 10, 110, 30), &parent, 21);
    QWidget* widget = uiqt::GetWidget(button);
    ASSERT_NE(widget, nullptr);
    widget->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget->window()));
    widget->setFocus();
    // The starting point for the rest: the window layer and Qt agree on who has the focus.
    ASSERT_EQ(CWnd::GetFocus(), &button);
    ASSERT_EQ(focused, 1);

    // A plain Qt menu with no window of the window layer behind it, like the line edit below, but
    // a pop-up.
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    menu.popup(widget->mapToGlobal(QPoint(0, 0)));
    QCoreApplication::processEvents();
    EXPECT_EQ(CWnd::GetFocus(), &button) << "a menu keeps it";
    menu.close();
    QCoreApplication::processEvents();

    QLineEdit stray;
    stray.show();
    stray.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stray));
    stray.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &stray);
    // The line edit has Qt's focus but belongs to no CWnd, so no window may claim to have it.
    EXPECT_EQ(CWnd::GetFocus(), nullptr);

    widget->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget->window()));
    widget->setFocus();
    EXPECT_EQ(CWnd::GetFocus(), &button);
    // Once at the start and once on the return. The menu caused no extra count.
    EXPECT_EQ(focused, 2) << "the focus came back";
    parent.DestroyWindow();
}

// ---- The prompt -------------------------------------------------------------------------

struct BoxCase {
    const char* name;
    UINT type;
    const char* press;   // the button's text; null: Escape
    int expected;
};

class QtMessageBox : public QtFace, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(QtMessageBox, ButtonsOfTheTypeAnswerWithTheirIds)
{
    const BoxCase& row = GetParam();
    QStringList shown;
    // MessageBox blocks until it is answered, so the answer is queued beforehand and runs inside
    // the box's own loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Collected for the failure message, which then lists the buttons that were really there.
        for (QAbstractButton* button : box->buttons())
            shown << button->text();
        if (!row.press) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            // Compares the full text with its ampersand, so the shortcut letter is checked along
            // with the label.
            if (button->text() == row.press)
                button->click();
        }
    });
    int answer = MessageBox(nullptr, "Go on?", "Quillbox", row.type);
    EXPECT_EQ(answer, row.expected) << shown.join(",").toStdString();
}

// Escape gives IDCANCEL where there is a Cancel button and IDOK where OK is the single answer.
INSTANTIATE_TEST_SUITE_P(Types, QtMessageBox,
                         ::testing::Values(BoxCase{"OkByEscape", MB_OK, nullptr, IDOK},
                                           BoxCase{"YesNoCancelNo", MB_YESNOCANCEL, "&No", IDNO},
                                           BoxCase{"YesNoCancelEscape", MB_YESNOCANCEL, nullptr, IDCANCEL},
                                           BoxCase{"RetryCancelRetry", MB_RETRYCANCEL | MB_ICONHAND, "&Retry", IDRETRY},
                                           BoxCase{"CancelTryContinue", MB_CANCELTRYCONTINUE, "&Continue", IDCONTINUE}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(QtFace, MessageBoxFromAWorkerIsShownOnTheUserInterfaceThread)
{
    std::atomic<int> answer{0};
    bool sameThread = true;
    // The call blocks the worker until the box, shown by the main thread, has been answered.
    // MB_DEFBUTTON2 makes No the default.
    std::thread worker([&] { answer = MessageBox(nullptr, "From a worker", "Quillbox", MB_YESNO | MB_DEFBUTTON2); });
    // The condition also does the work: it is asked again and again until the box is up, then
    // answers it and ends the wait.
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return false;
        // A QObject's thread is the one it was made in, so this shows where the box was created.
        sameThread = box->thread() == QApplication::instance()->thread();
        QTest::keyClick(box, Qt::Key_Return);   // the default: No
        return true;
    }));
    worker.join();
    EXPECT_TRUE(sameThread);
    EXPECT_EQ(answer.load(), IDNO);
}

TEST_F(QtFace, KeysAreChosenByTheirChecks)
{
    std::vector<ui::PromptKey> keys = {{"Ann <ann@example.org>", "0123456789ABCDEF"},
                                       {"Bob <bob@example.org>", "FEDCBA9876543210"},
                                       {"Cy <cy@example.org>", "00000000DEADBEEF"}};
    QStringList shown;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        // Writes each row as its text with a "+" for a set check, so texts and checks are compared
        // in one list.
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "+" : "");
        // Swaps the choice from the first key to the third, so the result can be neither the input
        // nor an empty list.
        list->item(0)->setCheckState(Qt::Unchecked);
        list->item(2)->setCheckState(Qt::Checked);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    // Serves both ways: the indexes checked at the start go in and the user's choice comes out.
    std::vector<size_t> chosen = {0};
    ASSERT_TRUE(ui::GetPrompt().ChooseKeys(nullptr, "Encrypt for", keys, chosen));
    EXPECT_EQ(shown, (QStringList{"Ann <ann@example.org> (0123456789ABCDEF)+", "Bob <bob@example.org> (FEDCBA9876543210)",
                                  "Cy <cy@example.org> (00000000DEADBEEF)"}));
    EXPECT_EQ(chosen, (std::vector<size_t>{2}));

    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    // Escape gives false and leaves the earlier choice as it was.
    EXPECT_FALSE(ui::GetPrompt().ChooseKeys(nullptr, "Encrypt for", keys, chosen));
    EXPECT_EQ(chosen, (std::vector<size_t>{2}));
}

TEST_F(QtFace, PassphraseIsTypedMaskedAndGivenBack)
{
    std::vector<ui::PromptKey> keys = {{"Ann <ann@example.org>", "0123456789ABCDEF"},
                                       {"Bob <bob@example.org>", "FEDCBA9876543210"}};
    // Starts as Normal, so Password can only have come from the dialog's field.
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>("qbxPassphrase");
        ASSERT_NE(field, nullptr);
        mode = field->echoMode();
        auto* list = dialog->findChild<QListWidget*>();
        // Picks the second key. The variable for the answer starts at 0, so the 1 below must come
        // from this row.
        list->setCurrentRow(1);
        Type(field, QString::fromUtf8("s3cret ü"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    size_t chosen = 0;
    std::string passphrase;
    ASSERT_TRUE(ui::GetPrompt().QueryKeyPassphrase(nullptr, "Decrypt", keys, ui::KeyPick::PickOne, chosen, passphrase));
    EXPECT_EQ(mode, QLineEdit::Password);
    EXPECT_EQ(chosen, 1u);
    // The passphrase comes back as UTF-8 with its space and umlaut intact.
    EXPECT_EQ(passphrase, "s3cret ü");
}

TEST_F(QtFace, PopupStandsAtTheCornerOfTheWorkAreaAndGoesWithItsTimer)
{
    wintypes::CScopedManualClock clock;
    // Made with new and not deleted by the test, since it closes by its own timer. After that the
    // pointer is no longer used.
    auto* popup = new CBCGPPopupWindow;
    popup->SetAnimationType(3);
    popup->SetAutoCloseTime(10000);
    CBCGPPopupWndParams params;
    params.m_strText = "Saved";
    params.m_hIcon = LoadIcon(nullptr, IDI_EXCLAMATION);
    // The point (-1, -1) asks for the default place, which is the corner checked below.
    ASSERT_TRUE(popup->Create(nullptr, params, nullptr, CPoint(-1, -1)));
    popup->SetWindowText("Warning");
    // Kept apart from the object, so the end of the pop-up can be looked up without touching it.
    HWND handle = popup->GetSafeHwnd();
    QWidget* widget = uiqt::GetWidget(*popup);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(widget->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(widget->findChild<QLabel*>("qbxPopupCaption")->text(), "Warning");
    EXPECT_EQ(widget->findChild<QLabel*>("qbxPopupText")->text(), "Saved");
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The available area leaves out task bars and docks, so the pop-up does not cover them.
    EXPECT_EQ(widget->frameGeometry().bottomRight(), area.bottomRight());

    // One millisecond short of the 10000, so the pop-up must still be there.
    clock.Advance(9999);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_NE(CWnd::FromHandlePermanent(handle), nullptr);
    // Turns null when Qt deletes the widget, which a plain pointer could not tell.
    QPointer<QWidget> watched(widget);
    clock.Advance(1);
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return CWnd::FromHandlePermanent(handle) == nullptr; }));
    EXPECT_TRUE(watched.isNull());
}

TEST_F(QtFace, FileDialogIsQtsOwnAndGivesThePathTypedWithTheDefaultExtension)
{
    const std::string folder = testsupport::MakeTempFolder("files");
    ui::FileDialogRequest request;
    request.save = true;
    request.title = "Save as";
    // A description that names its patterns already shows them once.
    request.filters = {{"Data files (*.wd3)", "*.wd3"}, {"All files", "*.*"}};
    request.defaultExtension = "wd3";
    // The folder is new and the test's own, so no earlier file can bring up a question about
    // overwriting.
    request.initialFolder = folder;
    request.fileName = "proposed";
    bool native = true;
    QString proposed;
    QStringList filters;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // With Qt's own dialog the file name field is a widget that the test can find; a system
        // dialog would offer none.
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        filters = dialog->nameFilters();
        // The name that Qt's file dialog gives its edit for the file name.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        proposed = name->text();
        // Typed without an extension, so the one in the answer has to be the request's default.
        name->setText(QString::fromUtf8("Notizen über"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    std::optional<ui::FileDialogAnswer> answer = ui::GetFileDialog().QueryFile(request);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(native);
    EXPECT_EQ(proposed, "proposed");
    EXPECT_EQ(filters, (QStringList{"Data files (*.wd3)", "All files (*.*)"}));
    EXPECT_EQ(answer->paths, std::vector<std::string>{folder + "/Notizen über.wd3"});
    // Filters count from 1, so this is the first one, "Data files".
    EXPECT_EQ(answer->filterIndex, 1);
}

TEST_F(QtFace, FontDialogGivesTheFontPickedAsALogFont)
{
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->currentFont().family(), "DejaVu Serif");
        EXPECT_EQ(dialog->currentFont().pointSize(), 12);   // 16 pixels at 96 per inch
        QFont picked("DejaVu Sans Mono");
        // 15 points at 96 pixels per inch are 20 pixels, which comes back below as a height of
        // -20.
        picked.setPointSize(15);
        picked.setBold(true);
        picked.setItalic(true);
        dialog->setCurrentFont(picked);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    LOGFONTA font{};
    // Negative, so it is the height of the characters: 16 pixels * 72 / 96 = 12 points in the
    // dialog.
    font.lfHeight = -16;
    font.lfWeight = FW_NORMAL;
    SetLogFontFaceName(font, "DejaVu Serif");
    // CF_INITTOLOGFONTSTRUCT makes the dialog start from this font, which the queued step checks
    // before it picks another.
    CFontDialog dialog(&font, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    LOGFONTA chosen{};
    dialog.GetCurrentFont(&chosen);
    EXPECT_EQ(GetLogFontFaceName(chosen), "DejaVu Sans Mono");
    EXPECT_EQ(chosen.lfHeight, -20);
    EXPECT_EQ(chosen.lfWeight, FW_BOLD);
    EXPECT_EQ(chosen.lfItalic, 1);
}

TEST_F(QtFace, ColourDialogGivesTheColourPicked)
{
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Three different parts, so a swap of red and blue on the way in would show; the picked
        // colour does the same for the way out.
        EXPECT_EQ(dialog->currentColor(), QColor(10, 20, 30));
        dialog->setCurrentColor(QColor(200, 100, 50));
        dialog->accept();
    });
    CColorDialog dialog(RGB(10, 20, 30));
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetColor(), RGB(200, 100, 50));
}

}  // namespace

namespace {

std::string BlockBytes(UINT format)
{
    HANDLE block = GetClipboardData(format);
    if (!block)
        return "<none>";
    // The length comes from the block's size and not from a terminator, so zeros inside the data
    // and at its end are kept.
    std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

// Makes a movable block, as the clipboard asks for. The callers pass it to SetClipboardData, which
// takes it over, so they do not free it.
HGLOBAL BlockWith(const std::string& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

}  // namespace

TEST_F(QtFace, APictureOnOurClipboardReachesOtherProgramsAsPngAndBmp)
{
    // 2 x 1, 24 bits: a red pixel, then a blue one (stored blue, green, red).
    std::string dib;
    // Appends the number with its lowest byte first, the order in which a DIB keeps its fields.
    auto put32 = [&dib](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            dib.push_back(static_cast<char>((value >> shift) & 0xFF));
    };
    // The header's own size: four numbers up to planes and bits and six zeros, ten times 4 bytes.
    put32(40);
    put32(2);
    put32(1);
    // Two 16 bit fields in one number, planes low and bits high, which gives the bytes 01 00 18
    // 00.
    put32(1 | (24u << 16));   // planes, bits
    for (int i = 0; i < 6; ++i)
        put32(0);
    // Six bytes for two pixels and two more to fill the row up to a multiple of 4. The length is
    // given because the text has zeros in it.
    dib += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Emptying comes after opening and before setting, so the new block is the clipboard's whole
    // content.
    EmptyClipboard();
    SetClipboardData(CF_DIB, BlockWith(dib));
    ASSERT_TRUE(CloseClipboard());

    const QMimeData* out = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->hasFormat("image/bmp"));
    ASSERT_TRUE(out->hasFormat("image/png"));
    // Both types are decoded again, so size, colours and the order of the pixels are checked and
    // not just that a type is offered.
    for (const char* type : {"image/png", "image/bmp"}) {
        QImage picture = QImage::fromData(out->data(type));
        ASSERT_FALSE(picture.isNull()) << type;
        EXPECT_EQ(picture.size(), QSize(2, 1)) << type;
        EXPECT_EQ(picture.pixelColor(0, 0), QColor(255, 0, 0)) << type;
        EXPECT_EQ(picture.pixelColor(1, 0), QColor(0, 0, 255)) << type;
    }

    // A block short of its pixels goes out as no picture at all.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // One byte less than the header promises. The text beside it shows that the rest of the
    // clipboard still goes out.
    SetClipboardData(CF_DIB, BlockWith(dib.substr(0, dib.size() - 1)));
    SetClipboardData(CF_TEXT, BlockWith(std::string("x\0", 2)));
    ASSERT_TRUE(CloseClipboard());
    // Asked again, since the data of the earlier clipboard content may be gone.
    out = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(out->hasFormat("image/png"));
    EXPECT_FALSE(out->hasFormat("image/bmp"));
    EXPECT_EQ(out->text(), "x");
}

TEST_F(QtFace, ARegisteredFormatCrossesTheDesktopClipboardAndBack)
{
    const UINT item = RegisterClipboardFormatA("Quillbox Node");
    // The length is spelled out because the second byte is a zero, which would otherwise end the
    // text.
    const std::string itemBytes("\x02\x00node", 6);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(item, BlockWith(itemBytes));
    SetClipboardData(CF_TEXT, BlockWith(std::string("Hello\0", 6)));
    ASSERT_TRUE(CloseClipboard());

    // Out: what another program sees.
    const QMimeData* out = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(out, nullptr);
    // The MIME type is a fixed prefix and the format's name, with the space written as %20.
    EXPECT_TRUE(out->hasFormat("application/x-quillbox-Quillbox%20Node"));
    EXPECT_EQ(out->data("application/x-quillbox-Quillbox%20Node").toStdString(), itemBytes);
    EXPECT_EQ(out->text(), "Hello");
    ASSERT_TRUE(OpenClipboard(nullptr));   // still ours: nothing replaced
    EXPECT_EQ(BlockBytes(item), itemBytes);
    CloseClipboard();

    // Back: another program puts the same type, a text and files.
    auto* foreign = new QMimeData;
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the
    // "bac" of "back" would become part of the escape.
    foreign->setData("application/x-quillbox-Quillbox%20Node", QByteArray("\x03\x00" "back", 6));
    foreign->setText(QString::fromUtf8("caf\xC3\xA9"));
    foreign->setUrls({QUrl::fromLocalFile("/home/u/a b.txt"), QUrl("https://example.org/")});
    // The clipboard takes over the object, so it is neither deleted nor used again here.
    QGuiApplication::clipboard()->setMimeData(foreign);
    EXPECT_TRUE(IsClipboardFormatAvailable(item));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(BlockBytes(item), std::string("\x03\x00" "back", 6));
    // Five bytes of UTF-8 and the closing zero that CF_TEXT carries.
    EXPECT_EQ(BlockBytes(CF_TEXT), std::string("caf\xC3\xA9\0", 6));
    HANDLE drop = GetClipboardData(CF_HDROP);
    ASSERT_NE(drop, nullptr);
    // The web address is no file and is left out of the list.
    ASSERT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 1u);
    char path[64];
    DragQueryFileA(drop, 0, path, sizeof(path));
    EXPECT_STREQ(path, "/home/u/a b.txt");
    // The content came from outside the window layer, so none of its windows owns the clipboard.
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    CloseClipboard();
}

// Another program's pictures, written by PIL, arrive as CF_DIB whatever
// type they come in; bytes that do not decode bring no picture.
TEST_F(QtFace, AnotherProgramsPictureArrivesAsADibInEachTypeItComesIn)
{
    const std::string folder = testsupport::MakeTempFolder("picin");
    std::string output;
    // The pictures are 4 by 3, blue, and the lossless ones have a red pixel at the top right. What
    // the script prints is shown if it fails.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import sys;from PIL import Image\n"
                                       "i=Image.new('RGB',(4,3),(0,0,255));i.putpixel((3,0),(255,0,0))\n"
                                       "for f in ('png','gif','bmp'): i.save(sys.argv[1]+'/p.'+f)\n"
                                       "Image.new('RGB',(4,3),(0,0,255)).save(sys.argv[1]+'/p.jpeg',quality=95)\n",
                                       folder},
                                      &output),
              0)
        << output;
    struct Row {
        const char* type;
        QByteArray bytes;
        bool exact;   // lossless: the red corner is there
    };
    auto file = [&folder](const char* name) {
        return QByteArray::fromStdString(testsupport::ReadFile(folder + "/" + name));
    };
    const Row rows[] = {
        {"image/png", file("p.png"), true},
        {"image/gif", file("p.gif"), true},
        {"image/bmp", file("p.bmp"), true},
        {"image/jpeg", file("p.jpeg"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        auto* foreign = new QMimeData;
        foreign->setData(row.type, row.bytes);
        QGuiApplication::clipboard()->setMimeData(foreign);
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
        ASSERT_TRUE(OpenClipboard(nullptr));
        const std::string dib = BlockBytes(CF_DIB);
        CloseClipboard();
        // A DIB has no file header. BmpFileOfDib supplies one, so that Qt can read the block as a
        // BMP file.
        QImage picture = QImage::fromData(QByteArray::fromStdString(ui::BmpFileOfDib(dib)), "BMP");
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(4, 3));
        if (row.exact) {
            EXPECT_EQ(picture.pixelColor(0, 0), QColor(0, 0, 255));
            EXPECT_EQ(picture.pixelColor(3, 0), QColor(255, 0, 0));
            // The corner below the red one. DIB rows may be stored from the bottom up, and a
            // picture turned over would have its red here.
            EXPECT_EQ(picture.pixelColor(3, 2), QColor(0, 0, 255));
        } else {
            // JPEG changes colours slightly, so limits are checked instead of exact values.
            EXPECT_GT(picture.pixelColor(1, 1).blue(), 230);
            EXPECT_LT(picture.pixelColor(1, 1).red(), 25);
        }
    }

    // A picture put as Qt's own image, as a program on Qt puts one.
    QImage own(2, 2, QImage::Format_RGB32);
    own.fill(QColor(0, 128, 0));
    // Sets no encoded bytes itself, so this covers a picture held as an image rather than as a PNG
    // or BMP file.
    QGuiApplication::clipboard()->setImage(own);
    ASSERT_TRUE(OpenClipboard(nullptr));
    QImage back = QImage::fromData(QByteArray::fromStdString(ui::BmpFileOfDib(BlockBytes(CF_DIB))), "BMP");
    CloseClipboard();
    EXPECT_EQ(back.size(), QSize(2, 2));
    EXPECT_EQ(back.pixelColor(1, 1), QColor(0, 128, 0));

    // Bytes that only say they are a picture: the text comes, no picture.
    auto* damaged = new QMimeData;
    // The first 40 bytes hold PNG's signature and header, so it looks like a picture at first but
    // cannot be decoded.
    damaged->setData("image/png", file("p.png").left(40));
    // Just the 14 bytes of a BMP file header, with no picture header or pixels after it.
    damaged->setData("image/bmp", QByteArray("BM\x10\0\0\0\0\0\0\0\x36\0\0\0", 14));
    damaged->setText("caption");
    QGuiApplication::clipboard()->setMimeData(damaged);
    // The format must not even be announced, or a program would be promised a picture that it
    // cannot get.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(BlockBytes(CF_DIB), "<none>");
    EXPECT_EQ(BlockBytes(CF_TEXT), std::string("caption\0", 8));
    CloseClipboard();
}

// ---- The shell's file icons ----------------------------------------------------------

namespace {

// The colours of an icon's drawn pixels (the stand-in is two).
std::set<COLORREF> DrawnColours(HICON icon)
{
    // A pixel counts as drawn where the mask's colour bits are 0, and everywhere when there is no
    // mask. A set keeps each colour once, so its size is the number of different colours.
    std::set<COLORREF> colours;
    for (std::size_t i = 0; i < icon->pixels.size(); ++i)
        if (icon->mask.empty() || (icon->mask[i] & 0x00FFFFFF) == 0)
            colours.insert(icon->pixels[i]);
    return colours;
}

HICON TypeIcon(const char* name, DWORD attributes, UINT flags = 0)
{
    SHFILEINFOA info;
    // SHGFI_USEFILEATTRIBUTES goes by name and attributes alone, so the file need not exist. The
    // caller destroys the icon.
    SHGetFileInfoA(name, attributes, &info, sizeof info, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | flags);
    return info.hIcon;
}

}  // namespace

TEST_F(QtFace, FilesShowTheIconOfTheirTypeFromTheDesktopsTheme)
{
    struct Case {
        const char* name;
        DWORD attributes;
    } cases[] = {
        {"notes.txt", FILE_ATTRIBUTE_NORMAL},
        {"photo.png", FILE_ATTRIBUTE_NORMAL},
        {"report.pdf", FILE_ATTRIBUTE_NORMAL},
        {"Downloads", FILE_ATTRIBUTE_DIRECTORY},
    };
    // The pixels of all the types before, as copies, so the comparisons outlive the icons
    // destroyed at the end of each round.
    std::vector<std::vector<COLORREF>> seen;
    for (const Case& c : cases) {
        HICON icon = TypeIcon(c.name, c.attributes);
        ASSERT_NE(icon, nullptr) << c.name << ": the theme has an icon for every one of these types";
        EXPECT_EQ(icon->width, GetSystemMetrics(SM_CXICON)) << c.name;
        EXPECT_EQ(icon->height, GetSystemMetrics(SM_CYICON)) << c.name;
        EXPECT_GT(DrawnColours(icon).size(), 4u) << c.name << ": a picture, not the stand-in square";
        for (const auto& other : seen)
            EXPECT_NE(icon->pixels, other) << c.name << " looks like another type";
        seen.push_back(icon->pixels);

        HICON small = TypeIcon(c.name, c.attributes, SHGFI_SMALLICON);
        ASSERT_NE(small, nullptr) << c.name;
        EXPECT_EQ(small->width, GetSystemMetrics(SM_CXSMICON)) << c.name;
        HICON linked = TypeIcon(c.name, c.attributes, SHGFI_LINKOVERLAY);
        ASSERT_NE(linked, nullptr) << c.name;
        // The plain icon was asked for with the same name and size, so the overlay is what makes
        // the difference.
        EXPECT_NE(linked->pixels, icon->pixels) << c.name << ": a link shows the link emblem";
        DestroyIcon(icon);
        DestroyIcon(small);
        DestroyIcon(linked);
    }
}

TEST_F(QtFace, AnExistingFileIsKnownByItsContentAndOtherThreadsGetTheStandIn)
{
    // A picture without an extension is still a picture.
    const std::string picture = testsupport::MakeTempFolder() + "/scan";
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(picture), "PNG"));
    SHFILEINFOA info;
    // Without SHGFI_USEFILEATTRIBUTES the file itself is looked at, which is needed here because
    // its name says nothing about its type.
    ASSERT_TRUE(SHGetFileInfoA(picture.c_str(), 0, &info, sizeof info, SHGFI_ICON));
    HICON byContent = info.hIcon;
    HICON byType = TypeIcon("photo.png", FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(byContent, nullptr);
    ASSERT_NE(byType, nullptr);
    // Same pixels as for a .png name, so the content led to the same type as the extension does.
    EXPECT_EQ(byContent->pixels, byType->pixels);

    HICON fromWorker = nullptr;
    std::thread worker([&] {
        SHFILEINFOA other;
        SHGetFileInfoA(picture.c_str(), 0, &other, sizeof other, SHGFI_ICON);
        fromWorker = other.hIcon;
    });
    // Joined without turning Qt's loop, so the call on the worker must finish by itself; waiting
    // for this thread there would hang both.
    worker.join();
    ASSERT_NE(fromWorker, nullptr);
    // The same file that gave a real picture on the main thread, so the difference comes from the
    // thread alone.
    EXPECT_EQ(DrawnColours(fromWorker).size(), 2u) << "the stand-in square";
    DestroyIcon(byContent);
    DestroyIcon(byType);
    DestroyIcon(fromWorker);
}
