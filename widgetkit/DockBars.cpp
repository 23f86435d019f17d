/*
 * Keeps an auto-hidden docking bar out while the user is still working with it, and makes tabbed
 * bars report their moves and trim their menus. A docking bar names the tabbed class when it is
 * created, so the tabs the toolkit later builds around it run the code below. A move of a tabbed
 * bar goes through the toolkit first and then on to the tab that is showing.
 */
#include "widgetkit/DockBars.h"

QBX_IMPLEMENT_DYNCREATE(CQBXDockBar, CBCGPDockingControlBar)
QBX_IMPLEMENT_DYNCREATE(CQBXMiniFrame, CBCGPMiniFrameWnd)
QBX_IMPLEMENT_DYNCREATE(CQBXTabbedControlBar, CBCGPTabbedControlBar)

int CQBXDockBar::OnCreate(LPCREATESTRUCT create)
{
    if (CBCGPDockingControlBar::OnCreate(create) == -1)
        return -1;
    SetTabbedControlBarRTC(RUNTIME_CLASS(CQBXTabbedControlBar));
    return 0;
}

BOOL CQBXDockBar::CheckAutoHideCondition()
{
    if (IsActive() || !IsAutoHideMode() || GetTrackedPopupMenu())
        return FALSE;
    if (CBCGPToolTipCtrl* tip = GetToolTip(); tip && tip->GetSafeHwnd() && tip->IsWindowVisible())
        return FALSE;
    POINT cursor{};
    GetCursorPos(&cursor);
    // Walks from the window under the pointer up through its parents, so that a child control
    // inside the bar counts as the bar.
    for (CWnd* window = CWnd::WindowFromPoint(cursor); window; window = window->GetParent()) {
        if (IsBarOrInside(window) || dynamic_cast<CBCGPInplaceToolTipCtrl*>(window))
            return FALSE;
    }
    if (IsPointNearBar(cursor) || IsPointOnAutoHideButton(cursor))
        return FALSE;
    Slide(FALSE, TRUE);
    return TRUE;
}

void CQBXTabbedControlBar::TellShownTab()
{
    CBCGPTabWnd* tabs = GetUnderlinedWindow();
    // The cast gives null for a tab that is no docking bar, and then nobody is told.
    if (auto* bar = tabs ? dynamic_cast<CBCGPDockingControlBar*>(tabs->GetTabWnd(tabs->GetActiveTab())) : nullptr)
        bar->OnTabPlaceChanged();
}

void CQBXTabbedControlBar::OnAfterDock(CBCGPDockingControlBar* bar, const RECT* rect, int method)
{
    CBCGPTabbedControlBar::OnAfterDock(bar, rect, method);
    TellShownTab();
}

void CQBXTabbedControlBar::OnAfterFloat()
{
    CBCGPTabbedControlBar::OnAfterFloat();
    TellShownTab();
}

CBCGPAutoHideToolBar* CQBXTabbedControlBar::SetAutoHideMode(BOOL mode, DWORD alignment,
                                                           CBCGPAutoHideToolBar* currentBar, BOOL useTimer)
{
    CBCGPAutoHideToolBar* result = CBCGPTabbedControlBar::SetAutoHideMode(mode, alignment, currentBar, useTimer);
    TellShownTab();
    return result;
}

BOOL CQBXTabbedControlBar::OnBeforeShowControlBarMenu(CMenu& menu)
{
    CBCGPTabWnd* tabs = GetUnderlinedWindow();
    const int active = tabs ? tabs->GetActiveTab() : -1;
    // Checked before GetTabWnd, since without tabs active is -1.
    if (active >= 0 && active < tabs->GetTabsNum()) {
        auto* bar = dynamic_cast<CQBXDockBar*>(tabs->GetTabWnd(active));
        if (bar && bar->IsPinupWindow())
            menu.DeleteMenu(ID_BCGBARRES_HIDE, MF_BYCOMMAND);
    }
    return TRUE;
}
