#include "itempanes/ElementPinupWnd.h"

#include "itempanes/ElementWindowContainer.h"

#include "corestore/tree/Element.h"
#include "corestore/tree/GeneralViewData.h"
#include "platform/ui/menu.h"

int CElementPinupWnd::s_iLock = 0;

QBX_IMPLEMENT_DYNCREATE(CPinupMiniFrame, CQBXMiniFrame)

void CPinupMiniFrame::OnMove(int x, int y)
{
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
    m_pElementWnd.reset(wnd);
    return Create(CaptionOf(wnd).c_str(), parent, style, id, size);
}

void CElementPinupWnd::Reset()
{
    if (!m_pElementWnd)
        return;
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
    if (!element || element->GetViewData().GetPinupModeState() == state)
        return;
    element->GetViewData().SetPinupModeState(state);
    element->SetDirty(true, false, true);
}

void CElementPinupWnd::SetPinupModeState()
{
    if (!IsDocked())
        SetPinupModeState(kFloating);
    else
        SetPinupModeState(IsAutoHideMode() ? kAutoHidden : kDocked);
}

void CElementPinupWnd::StorePlacement()
{
    if (!m_pElementWnd || !m_bCreated)
        return;
    CElement* element = m_pElementWnd->GetElement();
    if (!element)
        return;
    RECT rect;
    GetWindowRect(&rect);
    element->GetViewData().SetPinupWindowRect(rect);
}

void CElementPinupWnd::OnAfterDock(CBCGPDockingControlBar* bar, const RECT* rect, int method)
{
    CQBXDockBar::OnAfterDock(bar, rect, method);
    SetPinupModeState(IsAutoHideMode() ? kAutoHidden : kDocked);
}

void CElementPinupWnd::OnAfterFloat()
{
    CQBXDockBar::OnAfterFloat();
    SetPinupModeState(kFloating);
    StorePlacement();
}

CBCGPAutoHideToolBar* CElementPinupWnd::SetAutoHideMode(BOOL mode, DWORD alignment, CBCGPAutoHideToolBar* currentBar,
                                                       BOOL useTimer)
{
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
