/*
 * Builds a frame's menu, accelerators and bars from resources and keeps the states of the commands
 * they show. GetShownCommands gathers the ids from the menu, the tool bars and the accelerator
 * table; UpdateCommandStates asks for each one's state and passes the peer just the differences.
 * The bars change their own members first and then call NotifyPeer, so the peer reads finished
 * data. Command pictures sit in one map shared by the tool bars, while hot pictures belong to the
 * bar that cut them. A tool bar needs LoadToolBar before SetButtons, SaveState or LoadState, which
 * depend on its resource's buttons or id.
 */
#include "platform/ui/framewnd.h"

#include "platform/registry/registry.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/textmeasure.h"
#include "platform/ui/window.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Walks the menu depth first and appends an id the first time it is met, so out keeps the menu's
// order. The caller passes the same seen set on to its later sources, which is how a command is
// listed once across all of them.
void CollectMenuCommands(HMENU menu, std::vector<UINT>& out, std::set<UINT>& seen, int depth)
{
    int count = GetMenuItemCount(menu);
    // Levels 0 to 15 are read; the bound ends the recursion even for a menu that contains itself.
    // A count of -1, given for an invalid menu, runs the loop zero times.
    for (int i = 0; i < count && depth < 16; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            CollectMenuCommands(sub, out, seen, depth + 1);
            continue;
        }
        // GetMenuItemID gives 0 for a separator and -1 where there is no id; neither is a command.
        UINT id = GetMenuItemID(menu, i);
        if (id != 0 && id != static_cast<UINT>(-1) && seen.insert(id).second)
            out.push_back(id);
    }
}

}  // namespace

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    // A document may report a change while the view has no window, and then there is nothing to
    // repaint.
    if (GetSafeHwnd())
        Invalidate();
}

CFrameWnd* CView::GetParentFrame() const
{
    // The climb starts above the view and passes windows of other kinds, so the nearest frame wins
    // even when the view is nested in another window.
    for (CWnd* parent = GetParent(); parent; parent = parent->GetParent()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(parent))
            return frame;
    }
    return nullptr;
}

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    if (GetSafeHwnd() || !parent)
        return FALSE;
    m_templateName = CResName(MAKEINTRESOURCE(templateId));
    HINSTANCE module = AfxFindResourceHandle(m_templateName.Get(), RT_DIALOG);
    const DialogTemplate* found = FindDialogTemplate(module, m_templateName.Get());
    if (!found)
        return FALSE;
    // Working on a copy keeps the steps below independent of the storage behind the pointer.
    const DialogTemplate dialog = *found;
    const SIZE units = ui::GetDialogUnits(dialog);
    CRect size(0, 0, dialog.cx, dialog.cy);
    ui::MapDialogUnits(&size, units);
    m_sizeDefault = CSize(size.Width(), size.Height());
    CRect client;
    parent->GetClientRect(&client);
    // Bottom wins when both bits are given, and top is taken when neither is. The style below
    // loses both bits and gets exactly one back, so it agrees with the place worked out here.
    const bool bBottom = (style & CBRS_BOTTOM) != 0;
    // With a client area 600 high and a bar 40 high, a bottom bar starts at 560 and a top bar at
    // 0.
    const int top = bBottom ? client.bottom - m_sizeDefault.cy : 0;
    const CRect place(0, top, client.Width(), top + m_sizeDefault.cy);
    // A bar shows unless it is hidden.
    if (!CreateEx(0, (style & ~(CBRS_TOP | CBRS_BOTTOM)) | WS_CHILD | WS_VISIBLE | (bBottom ? CBRS_BOTTOM : CBRS_TOP),
                  dialog.caption, place, parent, id))
        return FALSE;
    // The controls come last because they need the bar's window as their parent. SubclassDlgItem
    // works on this same list.
    m_controls = ui::CreateTemplateControls(*this, dialog, units);
    return TRUE;
}

BOOL CDialogBar::SubclassDlgItem(UINT id, CWnd* control)
{
    return ui::SubclassTemplateControl(*this, m_controls, id, control);
}

BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The message goes to the parent unchanged and the parent's answer comes back; without a
    // parent the command counts as not handled.
    CWnd* owner = GetParent();
    return owner ? static_cast<BOOL>(owner->SendMessage(WM_COMMAND, wParam, lParam)) : FALSE;
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    // The bar starts with an empty rectangle. WS_CHILD is added even when the caller's style lacks
    // it.
    return CreateEx(0, style | WS_CHILD, std::string(), CRect(0, 0, 0, 0), parent, id);
}

namespace {

// The pictures a bitmap cut gives are ours to free; a module's icons stay.
struct SCommandImage {
    HICON icon = nullptr;
    // True for icons cut from a bitmap; SetCommandImage destroys such an icon when another takes
    // its place.
    bool owned = false;
};

std::map<UINT, SCommandImage>& CommandImages()
{
    // Built on first use and keyed by command id, so when two tool bars picture the same command
    // the later one wins.
    static std::map<UINT, SCommandImage> images;
    return images;
}

void SetCommandImage(UINT id, HICON icon, bool owned)
{
    // A command whose new picture could not be loaded keeps the one it had.
    if (!icon)
        return;
    SCommandImage& image = CommandImages()[id];
    // Comparing the handles keeps an icon from being destroyed when the same one is being stored
    // again.
    if (image.owned && image.icon != icon)
        DestroyIcon(image.icon);
    image = SCommandImage{icon, owned};
}

bool FindToolBar(UINT resourceId, HMODULE& module, ToolBarTemplate& buttons)
{
    module = AfxFindResourceHandle(MAKEINTRESOURCE(resourceId), RT_TOOLBAR);
    return module && FindToolBarTemplate(module, MAKEINTRESOURCE(resourceId), buttons);
}

void CollectModuleImages(HMODULE module, const ToolBarTemplate& buttons)
{
    // The command's id doubles as the resource id of its icon in the module.
    for (UINT id : buttons.commands)
        if (id != 0)
            SetCommandImage(id, LoadImage(module, MAKEINTRESOURCE(id), IMAGE_ICON, buttons.cx, buttons.cy,
                                          LR_DEFAULTCOLOR),
                            false);
}

// Each button's picture cut from the bitmap, in the resource's order;
// false when the bitmap is none.
bool CutPictures(UINT bitmapId, const ToolBarTemplate& buttons, const std::function<void(UINT, HICON)>& take)
{
    CImageList strip;
    if (!strip.Create(bitmapId, buttons.cx, 0, RGB(255, 0, 255)))
        return false;
    // Counts pictures, not buttons, because a separator has none in the strip: commands 10, 0, 20
    // take picture 0 for 10 and picture 1 for 20.
    int picture = 0;
    for (UINT id : buttons.commands)
        if (id != 0)
            take(id, strip.ExtractIcon(picture++));
    return true;
}

}  // namespace

CToolBar::~CToolBar() { ForgetHotImages(); }

void CToolBar::ForgetHotImages()
{
    // The icons were cut for this bar alone, so it must destroy them, both when it goes and before
    // it loads another resource.
    for (auto& [id, icon] : m_hotImages)
        DestroyIcon(icon);
    m_hotImages.clear();
}

BOOL CToolBar::LoadToolBar(UINT resourceId, UINT hotBitmapId)
{
    // This must run first: it drops the old hot pictures and fills m_buttons, whose order decides
    // which picture goes to which command.
    if (!LoadToolBar(resourceId))
        return FALSE;
    if (hotBitmapId != 0) {
        // A bitmap that cannot be loaded is no failure of the bar; it then has no hot pictures and
        // the answer is still TRUE.
        CutPictures(hotBitmapId, m_buttons, [this](UINT id, HICON icon) {
            if (icon)
                m_hotImages[id] = icon;
        });
        // The first load told the peer before the hot pictures existed, so it has to be told
        // again.
        NotifyPeer(ui::PeerChange::Content);
    }
    return TRUE;
}

HICON CToolBar::GetHotImage(UINT id) const
{
    const auto found = m_hotImages.find(id);
    return found == m_hotImages.end() ? nullptr : found->second;
}

BOOL CToolBar::LoadToolBar(UINT resourceId)
{
    HMODULE module = nullptr;
    ToolBarTemplate buttons;
    // Nothing is changed until the resource is found, so a failed load leaves the bar as it was.
    if (!FindToolBar(resourceId, module, buttons))
        return FALSE;
    ForgetHotImages();
    m_buttons = buttons;
    // Kept apart from m_buttons.commands, which SetButtons rewrites; SetButtons and LoadState
    // check ids against this list.
    m_defaults = buttons.commands;
    m_nResourceId = resourceId;
    m_hModule = module;
    CollectModuleImages(module, buttons);
    NotifyPeer(ui::PeerChange::Content);
    return TRUE;
}

void CToolBar::SetButtons(const std::vector<UINT>& commands)
{
    // The argument must not be this bar's own m_buttons.commands, since that list is emptied
    // before the argument is read. With defaults 10, 0, 20 a request for 20, 99, 0, 10 gives 20,
    // 0, 10.
    m_buttons.commands.clear();
    for (UINT id : commands)
        if (id == 0 || std::find(m_defaults.begin(), m_defaults.end(), id) != m_defaults.end())
            m_buttons.commands.push_back(id);
    NotifyPeer(ui::PeerChange::Content);
}

void CToolBar::EnableTextLabels(BOOL enable)
{
    m_bTextLabels = enable != FALSE;
    NotifyPeer(ui::PeerChange::Content);
}

std::string CToolBar::StatePath(const char* profile) const
{
    CBCGPWorkspace* workspace = GetWorkspace();
    // An empty path means there is nowhere to keep the state; SaveState and LoadState both turn it
    // into FALSE.
    if (!workspace || m_nResourceId == 0)
        return std::string();
    // Resource 128 with profile "Main" gives "Main\ToolBar-128"; a null or empty profile gives
    // "ToolBar-128".
    const std::string section = "ToolBar-" + std::to_string(m_nResourceId);
    return workspace->GetRegSectionPath(
        (profile && *profile ? std::string(profile) + "\\" + section : section).c_str());
}

BOOL CToolBar::SaveState(const char* profile) const
{
    const std::string path = StatePath(profile);
    HKEY key = nullptr;
    if (path.empty() || RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                       KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    // Ids are written in decimal with commas between them, separators included: 10, 0, 20 becomes
    // "10,0,20". LoadState parses the same form.
    std::string buttons;
    for (UINT id : m_buttons.commands)
        buttons += (buttons.empty() ? "" : ",") + std::to_string(id);
    const DWORD labels = m_bTextLabels ? 1 : 0;
    // The size counts the terminating zero, as REG_SZ expects. If the first value fails, the
    // second is not written.
    const bool saved =
        RegSetValueEx(key, "Buttons", 0, REG_SZ, reinterpret_cast<const BYTE*>(buttons.c_str()),
                      static_cast<DWORD>(buttons.size() + 1)) == ERROR_SUCCESS &&
        RegSetValueEx(key, "TextLabels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&labels), sizeof labels) ==
            ERROR_SUCCESS;
    RegCloseKey(key);
    return saved ? TRUE : FALSE;
}

BOOL CToolBar::LoadState(const char* profile)
{
    const std::string path = StatePath(profile);
    HKEY key = nullptr;
    if (path.empty() || RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    // The buffer is zeroed and one byte less is offered to the query, so the text ends in a zero
    // even if the stored value does not. A longer value makes the query fail, and the bar stays as
    // it is.
    char text[1024] = {};
    DWORD type = 0;
    DWORD size = sizeof text - 1;
    const bool readButtons =
        RegQueryValueEx(key, "Buttons", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
        type == REG_SZ;
    DWORD labels = 0;
    DWORD labelsSize = sizeof labels;
    const bool readLabels = RegQueryValueEx(key, "TextLabels", nullptr, &type, reinterpret_cast<BYTE*>(&labels),
                                            &labelsSize) == ERROR_SUCCESS &&
                            type == REG_DWORD && labelsSize == sizeof labels;
    RegCloseKey(key);
    // Both values must be present and of the right type; nothing in the bar has changed so far.
    if (!readButtons || !readLabels)
        return FALSE;
    // Only numbers of the resource's buttons, or what is there is not ours.
    std::vector<UINT> commands;
    const std::string list(text);
    // For "10,0,20" the steps are 0 to 2, 3 to 4 and 5 to 7, and then at becomes 8 and the loop
    // ends. The last number has no comma after it, so the end is capped at the size. An empty list
    // is accepted as a bar without buttons.
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find(',', at), list.size());
        const std::string number = list.substr(at, end - at);
        // Letting nothing but digits through keeps signs, spaces and empty parts such as in
        // "10,,20" away from stoul.
        if (number.empty() || number.size() > 10 || number.find_first_not_of("0123456789") != std::string::npos)
            return FALSE;
        const unsigned long id = std::stoul(number);
        if (id != 0 && std::find(m_defaults.begin(), m_defaults.end(), id) == m_defaults.end())
            return FALSE;
        commands.push_back(static_cast<UINT>(id));
        at = end + 1;
    }
    // Set before SetButtons, whose notification then shows the peer the labels and the buttons
    // together.
    m_bTextLabels = labels != 0;
    SetButtons(commands);
    return TRUE;
}

BOOL CToolBar::AddToolBarForImageCollection(UINT resourceId, UINT bitmapId)
{
    HMODULE module = nullptr;
    ToolBarTemplate buttons;
    if (!FindToolBar(resourceId, module, buttons))
        return FALSE;
    if (bitmapId == 0) {
        CollectModuleImages(module, buttons);
        return TRUE;
    }
    return CutPictures(bitmapId, buttons, [](UINT id, HICON icon) { SetCommandImage(id, icon, true); }) ? TRUE : FALSE;
}

HICON CToolBar::GetCommandImage(UINT id)
{
    const auto found = CommandImages().find(id);
    return found == CommandImages().end() ? nullptr : found->second.icon;
}

UINT CToolBar::GetItemID(int index) const
{
    // An index out of range gives 0 just as a separator does; compare with GetCount to tell them
    // apart.
    return index >= 0 && index < GetCount() ? m_buttons.commands[static_cast<std::size_t>(index)] : 0;
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(0, style | WS_CHILD, std::string(), CRect(0, 0, 0, 0), parent, id);
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    // A refused call leaves the earlier panes alone, while an accepted one replaces them all and
    // their texts start empty.
    if (!ids || count <= 0)
        return FALSE;
    m_panes.clear();
    for (int i = 0; i < count; ++i)
        m_panes.push_back(Pane{ids[i], {}});
    NotifyPeer(ui::PeerChange::Content);
    return TRUE;
}

UINT CStatusBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].id : 0;
}

BOOL CStatusBar::SetPaneText(int index, const std::string& text, BOOL)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    std::string& pane = m_panes[static_cast<std::size_t>(index)].text;
    // Setting the same text again does not trouble the peer, so callers may repeat it freely.
    if (pane != text) {
        pane = text;
        NotifyPeer(ui::PeerChange::Content);
    }
    return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].text : std::string();
}

CFrameWnd::~CFrameWnd()
{
    if (m_hMenu)
        DestroyMenu(m_hMenu);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent)
{
    if (GetSafeHwnd())
        return FALSE;
    // A resource without a menu or accelerators is no failure; the frame is made without them.
    // Both are loaded before CreateEx, so they are in place while the window is being made.
    if (HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(resourceId), RT_MENU))
        m_hMenu = LoadMenu(module, MAKEINTRESOURCE(resourceId));
    if (HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(resourceId), RT_ACCELERATOR))
        m_hAccelTable = LoadAccelerators(module, MAKEINTRESOURCE(resourceId));
    // Three quarters of the screen, in its middle.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // On a screen of 1920 by 1080 the frame is 1440 by 810, from (240, 135) to (1680, 945).
    const int width = screenWidth * 3 / 4;
    const int height = screenHeight * 3 / 4;
    CRect place((screenWidth - width) / 2, (screenHeight - height) / 2, (screenWidth + width) / 2,
                (screenHeight + height) / 2);
    return CreateEx(0, style & ~WS_CHILD, m_strTitle, place, parent, 0);
}

void CFrameWnd::SetMenu(HMENU menu)
{
    // Setting the current menu again must stop here, or the handle would be destroyed and then
    // kept.
    if (menu == m_hMenu)
        return;
    if (m_hMenu)
        DestroyMenu(m_hMenu);
    m_hMenu = menu;
    // With the known states forgotten, the next UpdateCommandStates sends the peer every command's
    // state again for the new menu.
    m_states.clear();
    NotifyPeer(ui::PeerChange::Menu);
}

void CFrameWnd::DrawMenuBar()
{
    // The handle is the same but its items may differ, so the states are sent afresh at the next
    // update.
    m_states.clear();
    NotifyPeer(ui::PeerChange::Menu);
}

void CFrameWnd::SetAccelerators(HACCEL table)
{
    m_hAccelTable = table;
    // The states stay: a command that is new with this table has no entry yet, so the next update
    // reports it anyway.
    NotifyPeer(ui::PeerChange::Menu);
}

CView* CFrameWnd::GetActiveView() const
{
    // By handle: a view that went is no longer the active one.
    return dynamic_cast<CView*>(CWnd::FromHandlePermanent(m_hActiveView));
}

void CFrameWnd::SetActiveView(CView* view)
{
    // The handle is what is kept, so a view that has no window yet counts as no active view.
    m_hActiveView = view ? view->GetSafeHwnd() : nullptr;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // Each stage sees just what the one before declined, so a view's handler takes precedence over
    // the frame's for the same id. The route runs without a view or an application as well.
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, code, extra, info))
        return TRUE;
    return FALSE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* message)
{
    if (!message || !m_hAccelTable)
        return FALSE;
    // TRUE means the key became a command and the message must not be dispatched further.
    return TranslateAccelerator(GetSafeHwnd(), m_hAccelTable, message) ? TRUE : FALSE;
}

std::vector<CControlBar*> CFrameWnd::GetControlBars() const
{
    std::vector<CControlBar*> bars;
    for (CWnd* child : GetChildren()) {
        if (auto* bar = dynamic_cast<CControlBar*>(child))
            bars.push_back(bar);
    }
    return bars;
}

std::vector<UINT> CFrameWnd::GetShownCommands() const
{
    std::vector<UINT> commands;
    // Shared by the three sources below: a command in both the menu and a tool bar is listed once,
    // at its place in the menu.
    std::set<UINT> seen;
    if (m_hMenu)
        CollectMenuCommands(m_hMenu, commands, seen, 0);
    for (CControlBar* bar : GetControlBars()) {
        if (auto* toolBar = dynamic_cast<CToolBar*>(bar)) {
            for (UINT id : toolBar->GetButtons().commands) {
                if (id != 0 && seen.insert(id).second)
                    commands.push_back(id);
            }
        }
    }
    for (const ACCEL& entry : GetAcceleratorEntries(m_hAccelTable)) {
        if (entry.cmd != 0 && seen.insert(entry.cmd).second)
            commands.push_back(entry.cmd);
    }
    return commands;
}

void CFrameWnd::UpdateCommandStates()
{
    // One object serves all the commands; Reset must come before each DoUpdate so that nothing of
    // the previous command's state carries over.
    CCmdUI cmdUI;
    for (UINT id : GetShownCommands()) {
        cmdUI.Reset(id);
        cmdUI.DoUpdate(this, m_bAutoMenuEnable);
        auto found = m_states.find(id);
        if (found != m_states.end() && found->second == cmdUI.GetState())
            continue;
        // Kept even when there is no peer, so GetCommandState answers for a frame that is not
        // shown. A command met for the first time has no entry and counts as changed.
        m_states[id] = cmdUI.GetState();
        if (GetPeer())
            GetPeer()->ShowCommandState(id, cmdUI.GetState());
    }
}

const CommandState* CFrameWnd::GetCommandState(UINT id) const
{
    auto found = m_states.find(id);
    // The pointer leads into m_states, so it must not be held across SetMenu or DrawMenuBar, which
    // empty the map.
    return found == m_states.end() ? nullptr : &found->second;
}

void CFrameWnd::GetMessageString(UINT, std::string& text) const
{
    text.clear();
}

bool CFrameWnd::GetCommandColor(UINT id, COLORREF& color) const
{
    auto found = m_colors.find(id);
    if (found == m_colors.end())
        return false;
    color = found->second;
    return true;
}

void CFrameWnd::SetCommandColor(UINT id, COLORREF color)
{
    m_colors[id] = color;
}

BOOL CFrameWnd::CanClose()
{
    return TRUE;
}

void CFrameWnd::OnClose()
{
    if (!CanClose())
        return;
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // The handle is tested before the comparison so that a missing main window does not match a
    // frame without one. PostQuitMessage just queues the quit, so the rest of the destruction
    // still runs.
    if (AfxGetMainWnd() == this || (GetSafeHwnd() && GetMainWindow() == GetSafeHwnd()))
        PostQuitMessage(0);
    CWnd::OnDestroy();
}
