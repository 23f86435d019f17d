// Commands, frames, accelerators, menu resources, template controls and the
// realiser seam, headless: the route of a command (view, frame,
// application), update states and their automatic disabling, accelerators
// turned into commands, menus made from resources and edited by id, colour
// pickers on popup items, dialog controls made from templates, messages
// reaching their handlers and what a window tells its peer.
#include "platform/ui/controls.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "platform/ui/realiser.h"
#include "platform/ui/window.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr UINT kShared = 33001;      // handled by view, frame and application
constexpr UINT kFrameOnly = 33002;
constexpr UINT kAppOnly = 33003;
constexpr UINT kNobody = 33004;
constexpr UINT kPassedOn = 33005;    // the view's update handler passes it on

// The handlers below capture no log of their own and write through this pointer. It is set only
// while a Commands fixture lives, so their commands must not be sent outside one.
std::vector<std::string>* g_log = nullptr;

class CLogView : public CView {
public:
    CLogView()
    {
        MapCommand(kShared, [] { g_log->push_back("view"); });
        // The view has an update handler for this id but no command handler. Passing it on lets
        // the frame decide the state, as if the view had not been asked.
        MapUpdate(kPassedOn, [](CCmdUI* ui) { ui->ContinueRouting(); });
    }
};

class CLogFrame : public CFrameWnd {
public:
    CLogFrame()
    {
        MapCommand(kShared, [] { g_log->push_back("frame"); });
        MapCommand(kFrameOnly, [] { g_log->push_back("frame only"); });
        MapCommand(kPassedOn, [] {});
        // The members are read each time the handler runs, so a test changes them and calls
        // UpdateCommandStates again. An empty m_strText leaves the text alone.
        MapUpdate(kFrameOnly, [this](CCmdUI* ui) {
            ui->Enable(m_bEnable);
            ui->SetCheck(m_nCheck);
            if (!m_strText.empty())
                ui->SetText(m_strText.c_str());
        });
        MapUpdate(kPassedOn, [](CCmdUI* ui) { ui->SetRadio(TRUE); });
    }
    bool m_bEnable = true;
    int m_nCheck = 0;
    std::string m_strText;
};

class CLogApp : public CWinApp {
public:
    CLogApp()
    {
        MapCommand(kShared, [] { g_log->push_back("app"); });
        MapCommand(kAppOnly, [] { g_log->push_back("app only"); });
    }
};

// Gives each test a frame with an active child view and an application object. The log is declared
// before the windows, so it outlives them, and the pointer to it is cleared before any member is
// destroyed.
class Commands : public ::testing::Test {
protected:
    Commands()
    {
        g_log = &m_log;
        m_frame.CreateEx(0, WS_OVERLAPPEDWINDOW, "Frame", CRect(0, 0, 400, 300), nullptr, 0);
        // The view is made after the frame because it needs it as its parent; being a child does
        // not put it on the route, so SetActiveView follows.
        m_view.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 100, 100), &m_frame, AFX_IDW_PANE_FIRST);
        m_frame.SetActiveView(&m_view);
    }
    ~Commands() override { g_log = nullptr; }

    // Goes to the frame with a zero high word and no control handle, as a menu choice does.
    // SendMessage returns after the handlers ran, so the log can be read at once.
    void Command(UINT id) { ::SendMessage(m_frame.GetSafeHwnd(), WM_COMMAND, id, 0); }

    std::vector<std::string> m_log;
    // Never handed to the frame: that it exists is enough for the route to end at its handlers.
    CLogApp m_app;
    CLogFrame m_frame;
    CLogView m_view;
};

TEST_F(Commands, RouteRunsViewFrameApplicationAndStopsAtTheFirstHandler)
{
    Command(kShared);
    Command(kFrameOnly);
    Command(kAppOnly);
    Command(kNobody);
    // Four commands leave three entries: kShared stops at the view although the frame and the
    // application handle it too, and kNobody runs through the whole route without a trace.
    EXPECT_EQ(m_log, (std::vector<std::string>{"view", "frame only", "app only"}));

    // Without an active view the frame is first.
    m_frame.SetActiveView(nullptr);
    m_log.clear();
    Command(kShared);
    EXPECT_EQ(m_log, (std::vector<std::string>{"frame"}));
}

TEST_F(Commands, ViewThatWentIsNoLongerOnTheRoute)
{
    // The active view is not reset by the test. The frame has to forget the destroyed view by
    // itself, or the command would be routed to a window that is gone.
    m_view.DestroyWindow();
    Command(kShared);
    EXPECT_EQ(m_log, (std::vector<std::string>{"frame"}));
}

TEST_F(Commands, UpdateStatesAndAutomaticDisabling)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kShared, "Shared");
    AppendMenuA(file, MF_STRING, kFrameOnly, "Frame");
    AppendMenuA(file, MF_STRING, kNobody, "Nobody");
    AppendMenuA(file, MF_STRING, kPassedOn, "Passed on");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    // The menu puts the four ids among the commands the frame shows, which gives the update pass
    // something to work on.
    m_frame.SetMenu(bar);

    m_frame.m_nCheck = 2;
    m_frame.m_strText = "Frame at last";
    m_frame.UpdateCommandStates();
    ASSERT_NE(m_frame.GetCommandState(kFrameOnly), nullptr);
    // The check value is kept as a number, not reduced to on or off: 2 comes back as 2.
    EXPECT_EQ(m_frame.GetCommandState(kFrameOnly)->check, 2);
    EXPECT_EQ(m_frame.GetCommandState(kFrameOnly)->text, "Frame at last");
    EXPECT_TRUE(m_frame.GetCommandState(kShared)->enabled);   // has handlers, no update handler
    EXPECT_FALSE(m_frame.GetCommandState(kNobody)->enabled);  // no handler anywhere
    // The view's update handler passed it on: the frame's made it a radio.
    EXPECT_TRUE(m_frame.GetCommandState(kPassedOn)->radio);
    // SetRadio(TRUE) also checks the item, so a radio state reads as both radio and check 1.
    EXPECT_EQ(m_frame.GetCommandState(kPassedOn)->check, 1);

    m_frame.m_bEnable = false;
    m_frame.UpdateCommandStates();
    EXPECT_FALSE(m_frame.GetCommandState(kFrameOnly)->enabled);
    // This switches off just the rule that disables commands without a handler. States are worked
    // out afresh in each pass, so kNobody, disabled a moment ago, is enabled again.
    m_frame.m_bAutoMenuEnable = FALSE;
    m_frame.UpdateCommandStates();
    EXPECT_TRUE(m_frame.GetCommandState(kNobody)->enabled);
}

// ---- Accelerators -------------------------------------------------------------------

struct AccelCase {
    const char* name;
    // Virtual keys held down while the message is translated; the message itself carries no shift
    // state.
    std::vector<int> keysDown;
    UINT message;
    WPARAM key;
    UINT expected;   // 0: no command
};

class Accelerators : public ::testing::TestWithParam<AccelCase> {};

TEST_P(Accelerators, KeysBecomeCommandsOnlyWithTheirShifts)
{
    const AccelCase& row = GetParam();
    // The two entries for 'N' differ only in Shift, so a match has to compare the exact set of
    // shift keys. The last entry lacks FVIRTKEY and therefore stands for a character, not a key.
    std::vector<ACCEL> entries = {
        {FVIRTKEY | FCONTROL, 'N', 101},
        {FVIRTKEY | FCONTROL | FSHIFT, 'N', 102},
        {FVIRTKEY, VK_F5, 103},
        {0, '+', 104},
    };
    HACCEL table = CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
    std::vector<UINT> commands;
    // Accelerators send WM_COMMAND with 1 in the high word, where a menu choice has 0. The filter
    // keeps the id only for that mark, so a command sent in the menu's form would fail the test.
    HWND target = CreateMessageWindow([&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_COMMAND && HIWORD(wParam) == 1)
            commands.push_back(LOWORD(wParam));
        return 0;
    });
    // The key state outlasts this test, so the keys are released again before anything is checked;
    // one left down would change the result of the next row.
    for (int key : row.keysDown)
        SetKeyDown(key, true);
    MSG msg{target, row.message, row.key, 0, 0};
    int translated = TranslateAccelerator(target, table, &msg);
    for (int key : row.keysDown)
        SetKeyDown(key, false);
    DestroyWindow(target);
    if (row.expected) {
        EXPECT_EQ(translated, 1);
        EXPECT_EQ(commands, std::vector<UINT>{row.expected});
    } else {
        EXPECT_EQ(translated, 0);
        EXPECT_TRUE(commands.empty());
    }
}

// Each row pairs held keys and a message with the expected id. Ctrl+Alt+N matches nothing, since
// the extra Alt rules out entry 101. '+' gives 104 as WM_CHAR but nothing as WM_KEYDOWN, because a
// character entry is not compared with key codes.
INSTANTIATE_TEST_SUITE_P(Table, Accelerators,
                         ::testing::Values(AccelCase{"CtrlN", {VK_CONTROL}, WM_KEYDOWN, 'N', 101},
                                           AccelCase{"CtrlShiftN", {VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'N', 102},
                                           AccelCase{"PlainNIsNoCommand", {}, WM_KEYDOWN, 'N', 0},
                                           AccelCase{"CtrlAltNIsNoCommand", {VK_CONTROL, VK_MENU}, WM_KEYDOWN, 'N', 0},
                                           AccelCase{"F5", {}, WM_KEYDOWN, VK_F5, 103},
                                           AccelCase{"KeyUpIsNoCommand", {}, WM_KEYUP, VK_F5, 0},
                                           AccelCase{"Character", {}, WM_CHAR, '+', 104},
                                           AccelCase{"CharacterOfAKeyIsNoCommand", {}, WM_KEYDOWN, '+', 0}),
                         RowName<AccelCase>);

TEST(AcceleratorText, ShowsTheKeysAsMenusDo)
{
    // Modifiers come in a fixed order before the key, and keys without a printable character have
    // short names, such as "Del" for VK_DELETE.
    EXPECT_EQ(GetAcceleratorText({FVIRTKEY | FCONTROL | FSHIFT, 'S', 1}), "Ctrl+Shift+S");
    EXPECT_EQ(GetAcceleratorText({FVIRTKEY, VK_F12, 1}), "F12");
    EXPECT_EQ(GetAcceleratorText({FVIRTKEY | FALT, VK_DELETE, 1}), "Alt+Del");
}

TEST_F(Commands, KeyInAChildReachesTheFramesAcceleratorsThroughPreTranslate)
{
    std::vector<ACCEL> entries = {{FVIRTKEY | FCONTROL, 'F', kFrameOnly}};
    m_frame.SetAccelerators(CreateAcceleratorTable(entries.data(), 1));
    CEdit edit;
    // The edit is a grandchild of the frame, through the view. The message names the edit as its
    // target, so the table is found only if the walk climbs through both parents.
    edit.CreateEx(0, WS_CHILD, "", CRect(0, 0, 10, 10), &m_view, 5);
    SetKeyDown(VK_CONTROL, true);
    MSG msg{edit.GetSafeHwnd(), WM_KEYDOWN, 'F', 0, 0};
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(&msg));
    SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(m_log, (std::vector<std::string>{"frame only"}));
    // The same message is walked twice with different results, because Ctrl is read from the key
    // state at the time of the call.
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(&msg));   // Ctrl is up now
}

// ---- Menus from resources, edited by id ----------------------------------------------

TEST(MenuResources, MenuBarsAreBuiltFromTheirTemplatesAndEditedByCommand)
{
    HMODULE module = RegisterModule("cmdtest-menus.dll");
    RegisterMenuTemplate(module, MAKEINTRESOURCE(700),
                         {{"&File",
                           0,
                           MF_POPUP,
                           {{"&New\tCtrl+N", ID_FILE_NEW},
                            {"", 0, MF_SEPARATOR},
                            {"&Colour", 0, MF_POPUP, {{"Text colour", 7001, MF_CHECKED}}},
                            {"E&xit", ID_APP_EXIT, MF_GRAYED}}},
                          {"&Help", 0, MF_POPUP, {{"&About", ID_APP_ABOUT}}}});
    // Only id 700 is registered in this module, so loading its neighbour gives null and not an
    // empty menu.
    EXPECT_EQ(LoadMenu(module, MAKEINTRESOURCE(701)), nullptr);
    HMENU bar = LoadMenu(module, MAKEINTRESOURCE(700));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuText(file, ID_FILE_NEW, MF_BYCOMMAND), "&New\tCtrl+N");
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
    // The bar has no such item itself. A search by command goes down into the popups: Exit is one
    // level below, and 7001 two levels, inside Colour. A search by position, as for the separator
    // above, stays in the menu it is given.
    EXPECT_EQ(GetMenuState(bar, ID_APP_EXIT, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(bar, 7001, MF_BYCOMMAND), MF_CHECKED);

    // By command through the sub-menus: the colour entry, kept by a change
    // of the item's text.
    MenuColorPicker picker;
    picker.colors = {RGB(0, 0, 0), RGB(255, 0, 0)};
    picker.names = {"Black", "Red"};
    picker.automaticText = "Automatic";
    picker.otherText = "More Colors...";
    EXPECT_FALSE(GetMenuItemColorPicker(bar, 7001, MF_BYCOMMAND, nullptr));
    ASSERT_TRUE(SetMenuItemColorPicker(bar, 7001, MF_BYCOMMAND, picker));
    // The change replaces the text and the flags but leaves the picker attached. MF_CHECKED is not
    // named here, so the check from the template is lost, which the CheckMenuItem line below
    // relies on.
    ASSERT_TRUE(ModifyMenuA(bar, 7001, MF_BYCOMMAND | MF_STRING, 7001, "Font colour"));
    MenuColorPicker carried;
    ASSERT_TRUE(GetMenuItemColorPicker(bar, 7001, MF_BYCOMMAND, &carried));
    EXPECT_EQ(carried, picker);
    EXPECT_EQ(GetMenuText(bar, 7001, MF_BYCOMMAND), "Font colour");
    EXPECT_FALSE(SetMenuItemColorPicker(bar, 7999, MF_BYCOMMAND, picker));

    // The return value is the state before the call, so it still says grayed; the next line reads
    // the new one. For an id that is nowhere in the menu the answer is -1.
    EXPECT_EQ(EnableMenuItem(bar, ID_APP_EXIT, MF_ENABLED), static_cast<int>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(bar, ID_APP_EXIT, MF_BYCOMMAND), 0u);
    // The change gave the item the flags named: it is no longer checked.
    EXPECT_EQ(CheckMenuItem(bar, 7001, MF_CHECKED), 0u);
    EXPECT_EQ(GetMenuState(bar, 7001, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(bar, 7999, MF_GRAYED), -1);
    DestroyMenu(bar);
}

TEST_F(Commands, FrameShowsTheCommandsOfItsMenuToolBarsAndAcceleratorsOnce)
{
    HMODULE module = RegisterModule("cmdtest-frame.dll");
    RegisterMenuTemplate(module, MAKEINTRESOURCE(710),
                         {{"&File", 0, MF_POPUP, {{"New", ID_FILE_NEW}, {"Open", ID_FILE_OPEN}}}});
    RegisterAcceleratorTemplate(module, MAKEINTRESOURCE(710),
                                {{FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW}, {FVIRTKEY, VK_F1, ID_APP_ABOUT}});
    RegisterToolBarTemplate(module, MAKEINTRESOURCE(710), ToolBarTemplate{16, 16, {ID_FILE_OPEN, 0, ID_FILE_SAVE}});

    CFrameWnd frame;
    // One id loads both the menu and the accelerators, as both templates are registered under 710.
    // The tool bar's template shares the number but has to be loaded by the bar itself.
    ASSERT_TRUE(frame.LoadFrame(710));
    EXPECT_NE(frame.GetMenuHandle(), nullptr);
    EXPECT_NE(frame.GetAccelerators(), nullptr);
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    ASSERT_TRUE(bar.LoadToolBar(710));
    EXPECT_EQ(bar.GetResourceModule(), module);
    // The order is menu, tool bar, accelerators, with repeats dropped. The menu gives New and
    // Open; the bar adds Save, as its Open is known and its 0 is a separator; the accelerators add
    // About, as Ctrl+N is New again.
    EXPECT_EQ(frame.GetShownCommands(), (std::vector<UINT>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_APP_ABOUT}));
    EXPECT_FALSE(bar.LoadToolBar(711));
}

// ---- Dialog controls from templates ---------------------------------------------------

constexpr UINT kControlsTemplate = 42200;

class CTemplateDialog : public CDialog {
public:
    CTemplateDialog() : CDialog(kControlsTemplate) {}
    CEdit m_name;
    std::vector<std::string> m_seen;

protected:
    // Ties the member to control 11. The other controls are left to the windows that the template
    // made.
    void DoDataExchange(CDataExchange* exchange) override { DDX_Control(exchange, 11, m_name); }
    // The base call comes first because it runs the data exchange that attaches m_name; children
    // listed before it would still include the template's own edit. Places are turned into client
    // coordinates, so they do not depend on where the dialog stands.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        for (CWnd* child : GetChildren()) {
            CRect place;
            child->GetWindowRect(&place);
            ScreenToClient(&place);
            m_seen.push_back(std::string(child->GetWindowClassName()) + " " + child->GetWindowText() + " " +
                             std::to_string(place.left) + "," + std::to_string(place.top) + "," +
                             std::to_string(place.Width()) + "x" + std::to_string(place.Height()));
        }
        return TRUE;
    }
};

TEST(DialogTemplates, ControlsAreMadeByClassAtTheirPlacesInDialogUnits)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION;
    dialog.cx = 200;
    dialog.cy = 100;
    dialog.caption = "Controls";
    dialog.items = {{"Static", "&Name:", 10, SS_LEFT, 7, 9, 40, 8},
                    {"Edit", "first", 11, WS_TABSTOP | ES_AUTOHSCROLL, 50, 7, 100, 14},
                    {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 143, 79, 50, 14},
                    {"SomeOtherClass", "", 12, 0, 4, 4, 8, 8}};
    RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kControlsTemplate), dialog);
    // Two pixels a unit across, one and a half down (rounded as MulDiv).
    LONG saved = GetDialogBaseUnits();
    SetDialogBaseUnits(8, 12);
    ui::CScopedHeadlessPrompt prompt;
    CTemplateDialog box;
    EXPECT_EQ(box.DoModal(), IDOK);
    SetDialogBaseUnits(LOWORD(static_cast<DWORD>(saved)), HIWORD(static_cast<DWORD>(saved)));
    // The edit went last: the member took the template's control.
    EXPECT_EQ(box.m_seen, (std::vector<std::string>{"Static &Name: 14,14,80x12", "Button OK 286,119,100x21",
                                                    "SomeOtherClass  8,6,16x12", "Edit first 100,11,200x21"}));
    EXPECT_EQ(box.m_name.GetSafeHwnd(), nullptr);   // gone with the dialog
}

// A dialog bar lies along its frame, as tall as its template, and the
// commands of its controls reach the frame's route.
TEST_F(Commands, ADialogBarOfATemplateSendsItsControlsCommandsToTheFrame)
{
    constexpr UINT kBarTemplate = 33101;
    DialogTemplate bar;
    bar.style = WS_CHILD;
    bar.cx = 300;
    bar.cy = 20;
    bar.items = {{"Button", "&Only", kFrameOnly, BS_PUSHBUTTON | WS_TABSTOP, 4, 3, 50, 14}};
    RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kBarTemplate), bar);
    LONG saved = GetDialogBaseUnits();
    SetDialogBaseUnits(8, 12);
    CDialogBar top, bottom, none;
    ASSERT_TRUE(top.Create(&m_frame, kBarTemplate, CBRS_TOP, 0xE805));
    ASSERT_TRUE(bottom.Create(&m_frame, kBarTemplate, CBRS_BOTTOM, 0xE806));
    EXPECT_FALSE(none.Create(&m_frame, 33199, CBRS_TOP, 0xE807)) << "no such template";
    EXPECT_FALSE(top.Create(&m_frame, kBarTemplate, CBRS_TOP, 0xE805)) << "made already";
    // The units matter only while the bars are made, so they can go back before the places are
    // checked.
    SetDialogBaseUnits(LOWORD(static_cast<DWORD>(saved)), HIWORD(static_cast<DWORD>(saved)));
    CRect client, place;
    m_frame.GetClientRect(&client);
    top.GetWindowRect(&place);
    m_frame.ScreenToClient(&place);
    // 300 by 20 units are 600 by 30 pixels. The default size keeps the template's width, while the
    // bar as placed takes the width of the frame's client area.
    EXPECT_EQ(top.GetDefaultSize(), CSize(600, 30));
    EXPECT_TRUE(top.IsWindowVisible());
    EXPECT_EQ(place, CRect(0, 0, client.Width(), 30));
    bottom.GetWindowRect(&place);
    m_frame.ScreenToClient(&place);
    EXPECT_EQ(place, CRect(0, client.bottom - 30, client.Width(), client.bottom));
    CWnd* button = top.GetDlgItem(kFrameOnly);
    ASSERT_NE(button, nullptr);
    button->GetWindowRect(&place);
    top.ScreenToClient(&place);
    // The button's 4,3 and 50 by 14 units give 8, then 4.5 rounded to 5, and 100 by 21 pixels, so
    // it ends at 108,26.
    EXPECT_EQ(place, CRect(8, 5, 108, 26));
    ::SendMessage(top.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kFrameOnly, BN_CLICKED),
                  reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    // The click was sent to the bar, not to the frame, so this entry shows that the bar hands on
    // commands it does not handle.
    EXPECT_EQ(m_log, (std::vector<std::string>{"frame only"}));
    // A control of the program's own takes the template's place and text,
    // once; the template's control goes.
    CButton own;
    EXPECT_FALSE(bottom.SubclassDlgItem(kFrameOnly + 1, &own)) << "no such control";
    ASSERT_TRUE(bottom.SubclassDlgItem(kFrameOnly, &own));
    // From here the id finds the program's button. A second call for the same id is refused below,
    // since the template's control it would replace is gone.
    EXPECT_EQ(bottom.GetDlgItem(kFrameOnly), &own);
    EXPECT_EQ(own.GetWindowText(), "&Only");
    own.GetWindowRect(&place);
    bottom.ScreenToClient(&place);
    EXPECT_EQ(place, CRect(8, 5, 108, 26));
    CButton second;
    EXPECT_FALSE(bottom.SubclassDlgItem(kFrameOnly, &second)) << "taken already";
}

// ---- Messages reach their handlers ----------------------------------------------------

class CHandlers : public CWnd {
public:
    std::vector<std::string> m_calls;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override
    {
        m_calls.push_back("down " + std::to_string(flags) + " " + std::to_string(point.x) + "," +
                          std::to_string(point.y));
    }
    void OnSize(UINT type, int cx, int cy) override
    {
        m_calls.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnContextMenu(CWnd* window, CPoint point) override
    {
        m_calls.push_back(std::string("menu ") + (window == this ? "self " : "other ") + std::to_string(point.x) +
                          "," + std::to_string(point.y));
    }
    BOOL OnMouseWheel(UINT, short delta, CPoint) override
    {
        m_calls.push_back("wheel " + std::to_string(delta));
        return TRUE;
    }
};

TEST(Messages, StandardMessagesReachTheirHandlersWithSignedPoints)
{
    CHandlers window;
    // Creation adds nothing to m_calls, so the expected list holds just the four messages sent
    // below.
    window.CreateEx(0, WS_POPUP, "", CRect(0, 0, 100, 100), nullptr, 0);
    // Coordinates travel as 16-bit words, so -5 arrives as 65531 and has to be widened with its
    // sign; negative points are normal left of or above a window. The flags read 5, which is
    // MK_LBUTTON 1 plus MK_SHIFT 4.
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakePointParam(-5, 7));
    window.SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480));
    window.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window.GetSafeHwnd()), MakePointParam(-1, -1));
    // -120 is packed as the word 65416 and must reach the handler as a signed short. The handler's
    // TRUE comes back as the result 1.
    EXPECT_EQ(window.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0), 1);
    EXPECT_EQ(window.m_calls,
              (std::vector<std::string>{"down 5 -5,7", "size 2 640x480", "menu self -1,-1", "wheel -120"}));
}

// ---- The realiser seam ------------------------------------------------------------------

class CRecordingPeer : public ui::IWindowPeer {
public:
    // The peer keeps references to the window and the log, so both must outlive it; the log
    // belongs to the realiser, which the test declares before the window.
    CRecordingPeer(CWnd& window, std::vector<std::string>& log) : m_window(window), m_log(log)
    {
        m_log.push_back(std::string("realise ") + window.GetWindowClassName());
    }
    ~CRecordingPeer() override { m_log.push_back("drop"); }
    void OnChanged(ui::PeerChange change) override
    {
        // Indexed by the numeric value of ui::PeerChange, so the names must stand in the order of
        // the enumeration and cover all of it.
        static const char* names[] = {"place", "visibility", "text", "style", "enabled",
                                      "icon",  "content",    "scroll", "menu", "focus", "ended"};
        m_log.push_back(names[static_cast<int>(change)]);
        // The text is read back from the window, which shows that the window had stored it before
        // telling the peer.
        if (change == ui::PeerChange::Text)
            m_log.back() += " " + m_window.GetWindowText();
    }
    void Invalidate(const RECT*, bool) override { m_log.push_back("invalidate"); }
    void UpdateNow() override { m_log.push_back("update"); }
    HDC BeginPaint(PAINTSTRUCT&) override { return nullptr; }
    void EndPaint(const PAINTSTRUCT&) override {}
    void ShowCommandState(UINT id, const CommandState& state) override
    {
        m_log.push_back("state " + std::to_string(id) + (state.enabled ? " on" : " off"));
    }

private:
    CWnd& m_window;
    std::vector<std::string>& m_log;
};

class CRecordingRealiser : public ui::IWindowRealiser {
public:
    std::unique_ptr<ui::IWindowPeer> Realise(CWnd& window) override
    {
        return std::make_unique<CRecordingPeer>(window, m_log);
    }
    RECT GetWorkArea(HWND) override { return CRect(0, 0, 10, 10); }
    UINT TrackPopupMenu(HMENU, int, int, HWND) override { return 0; }
    std::vector<std::string> m_log;
};

TEST(Realiser, WindowsTellTheirPeerWhatChangedUnlessThePeerItselfChangedIt)
{
    CRecordingRealiser realiser;
    // The realiser is held by address and lives on this test's stack, so it is removed again
    // before the test ends. It must be set before CreateEx, which is when the edit gets its peer.
    ui::SetWindowRealiser(&realiser);
    {
        CEdit edit;
        edit.CreateEx(0, WS_POPUP, "a", CRect(0, 0, 10, 10), nullptr, 0);
        edit.SetWindowText("b");
        edit.SetWindowText("b");   // no change, nothing told
        edit.MoveWindow(1, 1, 5, 5);
        edit.ShowWindow(SW_SHOW);
        edit.EnableWindow(FALSE);
        edit.Invalidate();
        {
            // While this object lives, changes count as coming from the peer and are not told back
            // to it. "typed" therefore reaches the window's text but not the log, which keeps a
            // face from being sent its own input.
            CWnd::CPeerUpdate fromPeer(edit);
            edit.SetWindowText("typed");
        }
        EXPECT_EQ(edit.GetWindowText(), "typed");
        edit.DestroyWindow();
        // Destroying the window dropped the peer, but the object can still take a text; nothing
        // after "drop" is logged.
        edit.SetWindowText("headless again");
    }
    ui::SetWindowRealiser(nullptr);
    CWnd headless;
    headless.CreateEx(0, WS_POPUP, "", CRect(0, 0, 1, 1), nullptr, 0);
    EXPECT_EQ(headless.GetPeer(), nullptr);
    EXPECT_EQ(realiser.m_log, (std::vector<std::string>{"realise Edit", "text b", "place", "visibility", "enabled",
                                                        "invalidate", "drop"}));
}

// ---- Controls --------------------------------------------------------------------------

TEST(Controls, EditSelectionCountsCharactersNotBytes)
{
    CEdit edit;
    edit.CreateEx(0, WS_POPUP, "Größe", CRect(0, 0, 10, 10), nullptr, 0);
    // The text has five characters, two of them longer than one byte in UTF-8. The range 2 to 4
    // covers exactly those two; counted in bytes it would end within the text of the first. After
    // the replacement the caret stands behind the new characters, at 4.
    edit.SetSel(2, 4);
    edit.ReplaceSel("££");
    EXPECT_EQ(edit.GetWindowText(), "Gr££e");
    int start, end;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4);
    // An end of -1 means the end of the text, which is read back as 5.
    edit.SetSel(0, -1);
    edit.GetSel(start, end);
    EXPECT_EQ(end, 5);
}

TEST(Controls, ProgressStaysInItsRangeAndStartsOverPastIt)
{
    CProgressCtrl progress;
    progress.SetRange32(0, 25);
    progress.SetStep(10);
    progress.StepIt();
    progress.StepIt();
    EXPECT_EQ(progress.GetPos(), 20);
    // The step from 20 would reach 30, past the upper limit of 25, and starts over at 0 instead of
    // stopping there.
    progress.StepIt();
    EXPECT_EQ(progress.GetPos(), 0);
    // SetPos answers the position before the call, here 0, and unlike a step it limits 99 to the
    // top of the range.
    EXPECT_EQ(progress.SetPos(99), 0);
    EXPECT_EQ(progress.GetPos(), 25);
}

TEST(Controls, ListSelectionFollowsInsertionsAndDeletions)
{
    CListBox list;
    list.AddString("a");
    list.AddString("c");
    list.SetCurSel(1);
    // "c" is selected at index 1 and moves to 2 when "b" goes in before it. Deleting "a" brings it
    // back to 1, and deleting "c" itself leaves no selection, -1. DeleteString answers the number
    // of items left.
    EXPECT_EQ(list.InsertString(1, "b"), 1);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.DeleteString(0), 2);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(list.DeleteString(1), 1);
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.SetCurSel(5), LB_ERR);
}

}  // namespace
