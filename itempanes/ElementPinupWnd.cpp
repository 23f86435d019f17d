/*
 * Holds an item window in a docking bar and copies the bar's docking state, tab group and screen
 * rectangle to the item's view data as the toolkit reports changes. The overrides for docking,
 * floating, hiding, moving and sizing let the base class act first and then read the result.
 * Nothing is recorded until Created(true); the shared lock holds back state and tab group, but not
 * the rectangle. On destruction recording stops first, then the container forgets the window, and
 * only then is the window destroyed.
 */
#include "itempanes/ElementPinupWnd.h"

#include "itempanes/ElementWindowContainer.h"

#include "corestore/tree/Element.h"
#include "corestore/tree/GeneralViewData.h"
#include "platform/ui/menu.h"

// A count shared by all bars, so locks may nest; each Lock needs its Unlock before states are
// recorded again.
int CElementPinupWnd::s_iLock = 0;

QBX_IMPLEMENT_DYNCREATE(CPinupMiniFrame, CQBXMiniFrame)

void CPinupMiniFrame::OnMove(int x, int y)
{
    // Dragging the frame leaves the bar at the same place inside it, so the bar gets no move
    // message of its own and has to be told from here.
    CQBXMiniFrame::OnMove(x, y);
    if (auto* bar = dynamic_cast<CElementPinupWnd*>(GetControlBar()))
        bar->StorePlacement();
}

namespace {

// The toolkit's entry the bar's menu loses.
constexpr UINT kRemovedMenuCommand = 0xFFFFFF97u;
constexpr DWORD kPinupBarStyle = 15;   // float, auto-hide, resize, close

std::string CaptionOf(const CElementWnd* wnd)
{
    const CElement* element = wnd ? wnd->GetElement() : nullptr;
    return element ? element->GetDisplayCaption(false) : std::string();
}

}  // namespace

CElementPinupWnd::CElementPinupWnd()
{
    // Set before the bar can float, so that its floating frame is a CPinupMiniFrame and reports
    // its moves.
    SetMiniFrameRTC(RUNTIME_CLASS(CPinupMiniFrame));
}

CElementPinupWnd::~CElementPinupWnd()
{
    m_bCreated = false;
    if (m_pElementWnd && m_pElementWnd->GetSafeHwnd())
        m_pElementWnd->DestroyWindow();
}

BOOL CElementPinupWnd::Create(const char* title, CWnd* parent, DWORD style, UINT id, const CSize& size)
{
    return CQBXDockBar::Create(title, parent, size, TRUE, id, style, CBRS_BCGP_REGULAR_TABS, kPinupBarStyle);
}

BOOL CElementPinupWnd::Create(CElementWnd* wnd, CWnd* parent, DWORD style, UINT id, const CSize& size)
{
    // Ownership passes before the bar's window is made, so the item window belongs to the bar even
    // when creation fails.
    m_pElementWnd.reset(wnd);
    return Create(CaptionOf(wnd).c_str(), parent, style, id, size);
}

void CElementPinupWnd::Reset()
{
    if (!m_pElementWnd)
        return;
    // The parent changes first because MoveWindow takes coordinates relative to the parent.
    m_pElementWnd->SetParent(this);
    RECT client;
    GetClientRect(&client);
    m_pElementWnd->MoveWindow(client, TRUE);
    SetWindowText(CaptionOf(m_pElementWnd.get()));
}

void CElementPinupWnd::RepositionControls()
{
    if (!m_pElementWnd || !m_pElementWnd->GetSafeHwnd())
        return;
    RECT client;
    GetClientRect(&client);
    m_pElementWnd->SetWindowPos(nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                                SWP_NOZORDER | SWP_NOMOVE);
    m_pElementWnd->RecalcLayout();
}

void CElementPinupWnd::SetPinupModeState(int state)
{
    if (!m_pElementWnd || !m_bCreated || s_iLock > 0)
        return;
    CElement* element = m_pElementWnd->GetElement();
    // An unchanged state returns early: a second report of kDocked (2) does not mark the item
    // dirty again.
    if (!element || element->GetViewData().GetPinupModeState() == state)
        return;
    element->GetViewData().SetPinupModeState(state);
    element->SetDirty(true, false, true);
}

namespace {

int StateOf(const CBCGPDockingControlBar& bar)
{
    // Docking is tested first, so a bar that is not docked counts as floating whatever its
    // auto-hide flag says.
    if (!bar.IsDocked())
        return CElementPinupWnd::kFloating;
    return bar.IsAutoHideMode() ? CElementPinupWnd::kAutoHidden : CElementPinupWnd::kDocked;
}

}  // namespace

void CElementPinupWnd::SetPinupModeState()
{
    // A tab comes back where its group was.
    if (const CBCGPTabbedControlBar* tabbed = GetParentTabbedBar())
        SetPinupModeState(StateOf(*tabbed));
    else
        SetPinupModeState(StateOf(*this));
    StoreTabGroup();
}

namespace {

// Records the bar's tab (an empty group for none); a change marks the item
// dirty.
void StoreTab(CElementPinupWnd& bar, const std::string& group, int order, bool active)
{
    CElementWnd* wnd = bar.GetElementWnd();
    CElement* element = wnd ? wnd->GetElement() : nullptr;
    if (!element || !bar.IsCreated())
        return;
    CGeneralViewData& data = element->GetViewData();
    // For a bar in no group, order and active flag do not count: a stored empty group with order 2
    // equals the call with -1, and the item stays as it was.
    if (data.GetPinupTabGroup() == group && (group.empty() || (data.GetPinupTabOrder() == order &&
                                                                data.IsPinupTabActive() == active)))
        return;
    data.SetPinupTab(group, order, active);
    element->SetDirty(true, false, true);
}

}  // namespace

void CElementPinupWnd::StoreTabGroup()
{
    if (s_iLock > 0)
        return;
    CBCGPTabbedControlBar* tabbed = GetParentTabbedBar();
    CBCGPTabWnd* tabs = tabbed ? tabbed->GetUnderlinedWindow() : nullptr;
    if (!tabs) {
        StoreTab(*this, std::string(), -1, false);
        return;
    }
    // The group is named by the item of its first pinned tab.
    std::string group;
    // Tabs that are not pin-up bars are passed over for the name but still count in the order.
    // With the tabs other, A, B the group is A's ID, A gets order 1 and B order 2. A new first
    // pinned tab renames the group, so every pinned tab is stored again below.
    for (int i = 0; i < tabs->GetTabsNum() && group.empty(); ++i) {
        auto* bar = dynamic_cast<CElementPinupWnd*>(tabs->GetTabWnd(i));
        if (CElement* element = bar && bar->GetElementWnd() ? bar->GetElementWnd()->GetElement() : nullptr)
            group = element->GetID().GetIDString();
    }
    const int state = StateOf(*tabbed);
    for (int i = 0; i < tabs->GetTabsNum(); ++i) {
        if (auto* bar = dynamic_cast<CElementPinupWnd*>(tabs->GetTabWnd(i))) {
            // The overload with a state only records it; the one without would call StoreTabGroup
            // again and never end.
            bar->SetPinupModeState(state);
            StoreTab(*bar, group, i, i == tabs->GetActiveTab());
        }
    }
}

CBCGPTabbedControlBar* CElementPinupWnd::AttachToTabWnd(CBCGPDockingControlBar* target)
{
    CBCGPTabbedControlBar* tabbed = CQBXDockBar::AttachToTabWnd(target);
    if (tabbed)
        SetPinupModeState();
    return tabbed;
}

void CElementPinupWnd::StorePlacement()
{
    if (!m_pElementWnd || !m_bCreated)
        return;
    CElement* element = m_pElementWnd->GetElement();
    if (!element)
        return;
    // Screen coordinates, as the bar may float anywhere. Unlike a change of state or tab, a new
    // rectangle does not call SetDirty here.
    RECT rect;
    GetWindowRect(&rect);
    element->GetViewData().SetPinupWindowRect(rect);
}

void CElementPinupWnd::OnAfterDock(CBCGPDockingControlBar* bar, const RECT* rect, int method)
{
    CQBXDockBar::OnAfterDock(bar, rect, method);
    SetPinupModeState(IsAutoHideMode() ? kAutoHidden : kDocked);
    StoreTabGroup();
}

void CElementPinupWnd::OnAfterFloat()
{
    CQBXDockBar::OnAfterFloat();
    SetPinupModeState(kFloating);
    StoreTabGroup();
    StorePlacement();
}

CBCGPAutoHideToolBar* CElementPinupWnd::SetAutoHideMode(BOOL mode, DWORD alignment, CBCGPAutoHideToolBar* currentBar,
                                                       BOOL useTimer)
{
    // The base class switches the mode first; read earlier, the state would be the old one.
    CBCGPAutoHideToolBar* result = CQBXDockBar::SetAutoHideMode(mode, alignment, currentBar, useTimer);
    SetPinupModeState();
    return result;
}

BOOL CElementPinupWnd::OnBeforeShowControlBarMenu(CMenu& menu)
{
    menu.DeleteMenu(kRemovedMenuCommand, MF_BYCOMMAND);
    return TRUE;
}

void CElementPinupWnd::OnSize(UINT type, int cx, int cy)
{
    CQBXDockBar::OnSize(type, cx, cy);
    RepositionControls();
    StorePlacement();
}

void CElementPinupWnd::OnMove(int x, int y)
{
    CQBXDockBar::OnMove(x, y);
    StorePlacement();
}

void CElementPinupWnd::OnDestroy()
{
    // Cleared first, so that moves and sizes during the teardown do not overwrite the stored
    // place.
    m_bCreated = false;
    // Closed by the user (its frame's or its own close): the pane no longer
    // has the window.
    if (m_pElementWnd) {
        if (auto* container = dynamic_cast<CElementWindowContainer*>(m_pElementWnd->GetContainer()))
            container->ForgetPinnedWindow(m_pElementWnd.get());
    }
    if (m_pElementWnd && m_pElementWnd->GetSafeHwnd())
        m_pElementWnd->DestroyWindow();
    m_pElementWnd.reset();
    CQBXDockBar::OnDestroy();
}
