/*
 * Runs control bars that sit at an edge of a dock site, float in a mini frame, share a tabbed bar
 * or hide behind a strip. A bar owns its slider, strip and tip, but it and its mini frame only
 * point at each other, so a change of state goes through Detach and LeaveAutoHide before the new
 * place is set. PlaceDocked derives the rectangles at an edge from the alignment and the docked
 * size. The slider changes that size and menu commands change the state; the dock site is then
 * sent WM_SIZE to lay itself out again.
 */
#include "platform/ui/dockbars.h"

#include "platform/registry/registry.h"
#include "platform/ui/bcgp.h"

#include <algorithm>

QBX_IMPLEMENT_DYNCREATE(CBCGPMiniFrameWnd, CObject)
QBX_IMPLEMENT_DYNCREATE(CBCGPDockingControlBar, CObject)
QBX_IMPLEMENT_DYNCREATE(CBCGPTabbedControlBar, CBCGPDockingControlBar)

namespace {

bool IsSide(DWORD alignment)
{
    return (alignment & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0;
}

// The bounding rectangle of both; an empty one adds nothing.
CRect Union(const CRect& a, const CRect& b)
{
    if (a.IsRectEmpty())
        return b;
    if (b.IsRectEmpty())
        return a;
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

// Draws a face-coloured box with the text at its top left, as the bars show
// their titles, buttons and tabs.
void PaintLabel(HDC dc, const CRect& box, const std::string& text, bool raised)
{
    HGDIOBJ oldPen = SelectObject(dc, CreatePen(PS_SOLID, 1, GetSysColor(raised ? COLOR_3DSHADOW : COLOR_BTNFACE)));
    HGDIOBJ oldBrush = SelectObject(dc, CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    // SelectObject hands back the brush made above as the old one goes in, so it is out of the
    // device context when it is deleted; the pen goes the same way.
    DeleteObject(SelectObject(dc, oldBrush));
    DeleteObject(SelectObject(dc, oldPen));
    if (text.empty())
        return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TextOutA(dc, box.left + 4, box.top + 3, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc, oldFont);
}

}  // namespace

BOOL CBCGPInplaceToolTipCtrl::Show(const std::string& text, const CRect& screenRect)
{
    if (!GetSafeHwnd() && !CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP, text, screenRect, nullptr, 0))
        return FALSE;
    SetWindowText(text);
    MoveWindow(screenRect, FALSE);
    ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

void CBCGPInplaceToolTipCtrl::Hide()
{
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
}

CRect CBCGPAutoHideToolBar::GetButtonRect() const
{
    CRect client;
    GetClientRect(&client);
    return client;
}

void CBCGPAutoHideToolBar::OnPaint()
{
    CPaintDC dc(this);
    PaintLabel(dc.GetSafeHdc(), GetButtonRect(), m_bar.GetWindowText(), true);
}

void CBCGPAutoHideToolBar::OnMouseMove(UINT, CPoint point)
{
    if (GetButtonRect().PtInRect(point) && !m_bar.IsSlidOut())
        m_bar.Slide(TRUE);
}

void CBCGPAutoHideToolBar::OnLButtonDown(UINT, CPoint point)
{
    if (GetButtonRect().PtInRect(point))
        m_bar.Slide(!m_bar.IsSlidOut());
}

// Closing goes through the bar first. Its OnDestroy clears m_pBar and posts WM_CLOSE here, and
// that second call finds no bar and destroys the frame. A bar that does not end on WM_CLOSE leaves
// the frame open.
void CBCGPMiniFrameWnd::OnClose()
{
    if (m_pBar && m_pBar->GetSafeHwnd()) {
        // The bar's end closes the frame in turn (posted).
        m_pBar->SendMessage(WM_CLOSE);
        return;
    }
    DestroyWindow();
}

void CBCGPMiniFrameWnd::OnSize(UINT, int cx, int cy)
{
    if (m_pBar && m_pBar->GetSafeHwnd())
        m_pBar->MoveWindow(0, 0, cx, cy);
}

// Grows a client rectangle in screen coordinates to the window rectangle around it, using the
// borders the frame has now. With a left border of 8, a window 216 wide and a client area 200
// wide, a bar from 100 to 300 gives a frame from 92 to 308.
CRect CBCGPMiniFrameWnd::GetRectAround(const CRect& screenRect) const
{
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    POINT origin{0, 0};
    ClientToScreen(&origin);
    const int left = origin.x - window.left;
    const int top = origin.y - window.top;
    return CRect(screenRect.left - left, screenRect.top - top, screenRect.right + window.Width() - client.Width() - left,
                 screenRect.bottom + window.Height() - client.Height() - top);
}

// The frame deletes itself once its window is gone, so it must be made on the heap and not be
// touched after DestroyWindow.
void CBCGPMiniFrameWnd::PostNcDestroy()
{
    delete this;
}

// Shows one tab and hides the others, then retitles the tabbed bar and tells the shown bar. It
// runs in full even when the index is already active, as AddTab and RemoveTab rely on it to set
// visibility after the list has changed.
BOOL CBCGPTabWnd::SetActiveTab(int index)
{
    if (index < 0 || index >= GetTabsNum())
        return FALSE;
    m_nActive = index;
    for (int i = 0; i < GetTabsNum(); ++i)
        m_tabs[static_cast<size_t>(i)]->ShowWindow(i == index ? SW_SHOW : SW_HIDE);
    // The tabbed bar is titled by the tab it shows.
    if (CWnd* owner = GetParent(); owner && dynamic_cast<CBCGPTabbedControlBar*>(owner))
        owner->SetWindowText(m_tabs[static_cast<size_t>(index)]->GetWindowText());
    if (GetSafeHwnd())
        Invalidate(FALSE);
    if (auto* bar = dynamic_cast<CBCGPDockingControlBar*>(m_tabs[static_cast<size_t>(index)]))
        bar->OnTabPlaceChanged();
    return TRUE;
}

CWnd* CBCGPTabWnd::GetTabWnd(int index) const
{
    return index >= 0 && index < GetTabsNum() ? m_tabs[static_cast<size_t>(index)] : nullptr;
}

int CBCGPTabWnd::GetTabFromHwnd(HWND window) const
{
    for (int i = 0; i < GetTabsNum(); ++i) {
        if (m_tabs[static_cast<size_t>(i)]->GetSafeHwnd() == window)
            return i;
    }
    return -1;
}

void CBCGPTabWnd::RecalcLayout()
{
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = std::max(0, client.Height() - kTabHeight);
    for (CWnd* tab : m_tabs) {
        CRect before;
        tab->GetWindowRect(&before);
        tab->MoveWindow(0, 0, width, height);
        // A move sends no WM_SIZE: a tab that came at another size (a bar
        // made floating at its stored size) lays out its own window now.
        if (before.Width() != width || before.Height() != height) {
            CRect inside;
            tab->GetClientRect(&inside);
            tab->SendMessage(WM_SIZE, SIZE_RESTORED,
                             MAKELPARAM(static_cast<WORD>(inside.Width()), static_cast<WORD>(inside.Height())));
        }
    }
}

void CBCGPTabWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_tabs.empty())
        return;
    // OnLButtonDown divides the row the same way, and the two must agree: 300 wide with 4 tabs
    // gives 75 each. The lower bound of 1 keeps the division by this width valid there.
    const int width = std::max(1, client.Width() / GetTabsNum());
    for (int i = 0; i < GetTabsNum(); ++i) {
        CRect tab(i * width, client.bottom - kTabHeight, (i + 1) * width, client.bottom);
        PaintLabel(dc.GetSafeHdc(), tab, m_tabs[static_cast<size_t>(i)]->GetWindowText(), i == m_nActive);
    }
}

void CBCGPTabWnd::OnSize(UINT, int, int)
{
    RecalcLayout();
}

void CBCGPTabWnd::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (point.y < client.bottom - kTabHeight || m_tabs.empty())
        return;
    const int width = std::max(1, client.Width() / GetTabsNum());
    // Integer division can leave a few pixels past the last tab, and they count as part of it:
    // with 3 tabs in 100 the width is 33, and a click at 99 gives 3, cut to 2.
    SetActiveTab(std::min(GetTabsNum() - 1, point.x / width));
}

void CBCGPTabWnd::AddTab(CWnd* window)
{
    m_tabs.push_back(window);
    RecalcLayout();
    SetActiveTab(GetTabsNum() - 1);
}

void CBCGPTabWnd::RemoveTab(int index)
{
    if (index < 0 || index >= GetTabsNum())
        return;
    m_tabs.erase(m_tabs.begin() + index);
    // The tab that moved into the gap becomes active, or else the new last one: of 3 tabs,
    // removing index 0 activates 0 and removing index 2 activates 1.
    if (m_tabs.empty())
        m_nActive = -1;
    else
        SetActiveTab(std::min(index, GetTabsNum() - 1));
}

CBCGPDockingControlBar::CBCGPDockingControlBar() = default;

CBCGPDockingControlBar::~CBCGPDockingControlBar()
{
    // Its own end runs while the bar is still one (its mini frame, tabbed
    // bar and strip let go of it).
    if (GetSafeHwnd())
        DestroyWindow();
}

// Makes the slider first and then the bar, both as children of the parent, and puts them at the
// left edge; DockToFrame can change that edge later. The fields are set before CreateEx, so
// handlers that run during creation already find them.
BOOL CBCGPDockingControlBar::Create(const char* title, CWnd* parent, const CSize& size, BOOL hasGripper, UINT id,
                                    DWORD style, DWORD tabbedStyle, DWORD controlBarStyle)
{
    if (!parent || GetSafeHwnd())
        return FALSE;
    m_pDockSite = parent;
    m_size = size;
    m_bHasGripper = hasGripper;
    m_dwTabbedStyle = tabbedStyle;
    m_dwControlBarStyle = controlBarStyle;
    m_dwAlignment = CBRS_ALIGN_LEFT;
    m_pSlider = std::make_unique<CBCGPSlider>(*this);
    if (!m_pSlider->CreateEx(0, WS_CHILD | (style & WS_VISIBLE), "", CRect(0, 0, 0, 0), parent, 0))
        return FALSE;
    // A bar whose creation fails may be gone after CreateEx: nothing of it is
    // touched then (the slider goes with the frame or the bar's object).
    if (!CreateEx(0, style | WS_CHILD, title ? title : "", CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    PlaceDocked();
    return TRUE;
}

const CRuntimeClass* CBCGPDockingControlBar::GetTabbedControlBarRTC() const
{
    return m_pTabbedRTC ? m_pTabbedRTC : RUNTIME_CLASS(CBCGPTabbedControlBar);
}

const CRuntimeClass* CBCGPDockingControlBar::GetMiniFrameRTC() const
{
    return m_pMiniFrameRTC ? m_pMiniFrameRTC : RUNTIME_CLASS(CBCGPMiniFrameWnd);
}

namespace {

// The bar's dock site lays its bars and its view out again around the
// bar's new size or state, as a resize of its own would.
void LayOutDockSiteAgain(CBCGPDockingControlBar& bar)
{
    CWnd* site = bar.GetDockSite();
    if (!site || !site->GetSafeHwnd())
        return;
    CRect client;
    site->GetClientRect(&client);
    site->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
}

}  // namespace

// Dragging starts only for a docked, resizable bar that is not auto-hidden. The start point is
// kept in screen coordinates because the slider moves along with the bar, which would shift its
// own client coordinates.
void CBCGPSlider::OnLButtonDown(UINT, CPoint point)
{
    if (!(m_bar.GetControlBarStyle() & CBRS_BCGP_RESIZE) || !m_bar.IsDocked() || m_bar.IsAutoHideMode())
        return;
    ClientToScreen(&point);
    m_start = point;
    const CSize size = m_bar.GetDockedSize();
    m_nStartSize = IsSide(m_bar.GetCurrentAlignment()) ? size.cx : size.cy;
    m_bTracking = true;
}

// Works out the size from where the drag began and not from the last move, so clamped moves do not
// add up. A bar at the right, 200 wide, dragged from x 600 to 580 has moved by -20, which is
// turned into 20 and gives 220.
void CBCGPSlider::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_bTracking)
        return;
    // The button came up where we did not see it.
    if (!(flags & MK_LBUTTON) || !m_bar.IsDocked() || m_bar.IsAutoHideMode()) {
        m_bTracking = false;
        return;
    }
    ClientToScreen(&point);
    const DWORD edge = m_bar.GetCurrentAlignment() & CBRS_ALIGN_ANY;
    const bool side = IsSide(edge);
    int moved = side ? point.x - m_start.x : point.y - m_start.y;
    // The edge of a bar at the right or the bottom moves the other way.
    if (edge == CBRS_ALIGN_RIGHT || edge == CBRS_ALIGN_BOTTOM)
        moved = -moved;
    CRect client;
    if (CWnd* site = m_bar.GetDockSite())
        site->GetClientRect(&client);
    // The room leaves the slider itself inside the site. The lower bound is applied last, so
    // kMinBarSize wins when the site has less room than that.
    const int room = (side ? client.Width() : client.Height()) - kThickness;
    const int across = std::max(kMinBarSize, std::min(m_nStartSize + moved, room));
    CSize size = m_bar.GetDockedSize();
    (side ? size.cx : size.cy) = across;
    if (size == m_bar.GetDockedSize())
        return;
    m_bar.SetDockedSize(size);
    LayOutDockSiteAgain(m_bar);
}

void CBCGPSlider::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_bTracking)
        return;
    // The last position still counts. MK_LBUTTON is added because the button is already up in
    // these flags, and OnMouseMove would end the drag without applying the move.
    OnMouseMove(flags | MK_LBUTTON, point);
    m_bTracking = false;
}

BOOL CBCGPSlider::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!(m_bar.GetControlBarStyle() & CBRS_BCGP_RESIZE))
        return FALSE;
    SetCursor(LoadStandardCursor(IsSide(m_bar.GetCurrentAlignment()) ? IDC_SIZEWE : IDC_SIZENS));
    return TRUE;
}

void CBCGPDockingControlBar::SetDockedSize(const CSize& size)
{
    if (size == m_size)
        return;
    m_size = size;
    PlaceDocked();
}

// Places the bar, its slider and its strip from the edge, the docked size and the site's client
// area, and leaves a bar alone that is not docked. In a site that starts at 0, a left bar 200 wide
// without auto-hide spans 0 to 200 and its slider begins at 200; the other edges mirror this.
void CBCGPDockingControlBar::PlaceDocked()
{
    if (!m_pDockSite || !IsDocked() || !GetSafeHwnd())
        return;
    CRect client;
    m_pDockSite->GetClientRect(&client);
    // An auto-hidden bar comes out beside its strip.
    const int inset = m_bAutoHide ? CBCGPAutoHideToolBar::kThickness : 0;
    const int across = IsSide(m_dwAlignment) ? m_size.cx : m_size.cy;
    const int band = CBCGPSlider::kThickness;
    CRect bar = client;
    CRect slider = client;
    CRect strip = client;
    switch (m_dwAlignment & CBRS_ALIGN_ANY) {
    case CBRS_ALIGN_RIGHT:
        strip.left = client.right - CBCGPAutoHideToolBar::kThickness;
        bar.right = client.right - inset;
        bar.left = bar.right - across;
        slider = CRect(bar.left - band, client.top, bar.left, client.bottom);
        break;
    case CBRS_ALIGN_TOP:
        strip.bottom = client.top + CBCGPAutoHideToolBar::kThickness;
        bar.top = client.top + inset;
        bar.bottom = bar.top + across;
        slider = CRect(client.left, bar.bottom, client.right, bar.bottom + band);
        break;
    case CBRS_ALIGN_BOTTOM:
        strip.top = client.bottom - CBCGPAutoHideToolBar::kThickness;
        bar.bottom = client.bottom - inset;
        bar.top = bar.bottom - across;
        slider = CRect(client.left, bar.top - band, client.right, bar.top);
        break;
    default:
        strip.right = client.left + CBCGPAutoHideToolBar::kThickness;
        bar.left = client.left + inset;
        bar.right = bar.left + across;
        slider = CRect(bar.right, client.top, bar.right + band, client.bottom);
        break;
    }
    MoveWindow(bar);
    if (m_pSlider && m_pSlider->GetSafeHwnd())
        m_pSlider->MoveWindow(slider);
    if (m_pAutoHideBar && m_pAutoHideBar->GetSafeHwnd()) {
        // The strips of one edge lie side by side, in the order they came.
        int before = 0;
        // Strips earlier in the site's child list push this one along by kButtonLength each: with
        // two of them on the same edge it starts at twice that length. The loop ends at the bar's
        // own strip, so later ones do not count.
        for (CWnd* sibling : m_pDockSite->GetChildren()) {
            if (sibling == m_pAutoHideBar.get())
                break;
            auto* other = dynamic_cast<CBCGPAutoHideToolBar*>(sibling);
            if (other && (other->GetBar().GetCurrentAlignment() & CBRS_ALIGN_ANY) == (m_dwAlignment & CBRS_ALIGN_ANY))
                ++before;
        }
        const int offset = before * CBCGPAutoHideToolBar::kButtonLength;
        if (IsSide(m_dwAlignment))
            strip = CRect(strip.left, strip.top + offset, strip.right, strip.top + offset + CBCGPAutoHideToolBar::kButtonLength);
        else
            strip = CRect(strip.left + offset, strip.top, strip.left + offset + CBCGPAutoHideToolBar::kButtonLength, strip.bottom);
        m_pAutoHideBar->MoveWindow(strip);
    }
}

// Takes the bar out of its mini frame and its tabbed bar. The links between bar and frame are cut
// before the frame is destroyed, so that the frame's handlers do not reach for the bar. The bar
// moves back to the dock site first, since destroying a window also destroys its children.
void CBCGPDockingControlBar::Detach()
{
    if (CBCGPMiniFrameWnd* frame = m_pMiniFrame) {
        frame->m_pBar = nullptr;
        m_pMiniFrame = nullptr;
        SetParent(m_pDockSite);
        frame->DestroyWindow();
    }
    if (m_pTabbedBar)
        m_pTabbedBar->RemoveTab(this);
}

// Puts the bar at an edge, out of whatever state it was in. Auto-hide must end before PlaceDocked,
// which would otherwise leave room for the strip; a slider hidden meanwhile shows again. With
// CBRS_ALIGN_ANY the left edge wins, being tried first.
BOOL CBCGPDockingControlBar::DockToFrame(DWORD alignment)
{
    if (!GetSafeHwnd() || !(alignment & CBRS_ALIGN_ANY))
        return FALSE;
    // The first edge named; taken before the bar leaves its frame, so that
    // the move out already shows the bar at that edge (a shell the user
    // dropped among others stays where it was dropped).
    for (DWORD edge : {CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM}) {
        if (alignment & edge) {
            m_dwAlignment = edge;
            break;
        }
    }
    Detach();
    LeaveAutoHide();
    PlaceDocked();
    ShowWindow(SW_SHOW);
    if (m_pSlider && m_pSlider->GetSafeHwnd())
        m_pSlider->ShowWindow(SW_SHOW);
    OnAfterDock(nullptr, nullptr, 0);
    return TRUE;
}

// The frame is made and placed before the bar lets go of its present place, so a failure up to
// there leaves the bar where it was. A bar that already floats stays put and the rectangle is
// ignored.
BOOL CBCGPDockingControlBar::FloatControlBar(const CRect& screenRect)
{
    if (!GetSafeHwnd() || !(m_dwControlBarStyle & CBRS_BCGP_FLOAT))
        return FALSE;
    if (m_pMiniFrame)
        return TRUE;
    CObject* made = GetMiniFrameRTC()->CreateObject();
    auto* frame = dynamic_cast<CBCGPMiniFrameWnd*>(made);
    if (!frame) {
        delete made;
        return FALSE;
    }
    // A frame whose creation fails deletes itself.
    if (!frame->CreateEx(WS_EX_TOOLWINDOW, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, GetWindowText(),
                         screenRect, nullptr, 0))
        return FALSE;
    // The rectangle is the bar's: the frame lies around it.
    frame->MoveWindow(frame->GetRectAround(screenRect), FALSE);
    CRect client;
    Detach();
    LeaveAutoHide();
    m_pMiniFrame = frame;
    frame->m_pBar = this;
    SetParent(frame);
    if (m_pSlider && m_pSlider->GetSafeHwnd())
        m_pSlider->ShowWindow(SW_HIDE);
    frame->GetClientRect(&client);
    MoveWindow(client);
    ShowWindow(SW_SHOW);
    frame->ShowWindow(SW_SHOW);
    OnAfterFloat();
    return TRUE;
}

// Joins the target's tabbed bar, or makes a new one in the target's place and puts both bars in
// it. A target that is itself a tab stands for its tabbed bar, and a bar that is already in that
// one stays as it is.
CBCGPTabbedControlBar* CBCGPDockingControlBar::AttachToTabWnd(CBCGPDockingControlBar* target)
{
    if (!target || target == this || !GetSafeHwnd() || !target->GetSafeHwnd())
        return nullptr;
    if (target->m_pTabbedBar)
        target = target->m_pTabbedBar;
    if (auto* tabbed = dynamic_cast<CBCGPTabbedControlBar*>(target)) {
        if (m_pTabbedBar == tabbed)
            return tabbed;
        Detach();
        LeaveAutoHide();
        tabbed->AddTab(this);
        return tabbed;
    }
    CObject* made = target->GetTabbedControlBarRTC()->CreateObject();
    auto* tabbed = dynamic_cast<CBCGPTabbedControlBar*>(made);
    if (!tabbed) {
        delete made;
        return nullptr;
    }
    tabbed->SetAutoDestroy(TRUE);
    tabbed->m_dwAlignment = target->m_dwAlignment;
    // A tabbed bar whose creation fails deletes itself.
    if (!tabbed->Create("", target->m_pDockSite, target->m_size, TRUE, 0, WS_CHILD | WS_VISIBLE,
                        target->m_dwTabbedStyle, target->m_dwControlBarStyle))
        return nullptr;
    // The new bar takes its place while the target still has its frame or edge. The target's
    // Detach destroys that frame, so its rectangle has to be read before.
    CRect targetRect;
    if (target->m_pMiniFrame) {
        target->GetWindowRect(&targetRect);
        tabbed->FloatControlBar(targetRect);
    } else {
        tabbed->DockToFrame(target->m_dwAlignment);
    }
    target->Detach();
    target->LeaveAutoHide();
    // The target goes in first, so this bar is the last tab and ends up active.
    tabbed->AddTab(target);
    Detach();
    LeaveAutoHide();
    tabbed->AddTab(this);
    return tabbed;
}

// Switches auto-hide on or off; returns the strip while it is on and null otherwise. Entering the
// mode takes a docked bar with CBRS_BCGP_AUTOHIDE, and the strip passed in is ignored. Leaving it
// puts the bar and its slider back at the edge.
CBCGPAutoHideToolBar* CBCGPDockingControlBar::SetAutoHideMode(BOOL mode, DWORD alignment, CBCGPAutoHideToolBar*,
                                                              BOOL useTimer)
{
    if (!mode) {
        if (!m_bAutoHide)
            return nullptr;
        LeaveAutoHide();
        PlaceDocked();
        ShowWindow(SW_SHOW);
        if (m_pSlider && m_pSlider->GetSafeHwnd())
            m_pSlider->ShowWindow(SW_SHOW);
        return nullptr;
    }
    if (m_bAutoHide)
        return m_pAutoHideBar.get();
    if (!GetSafeHwnd() || !IsDocked() || !(m_dwControlBarStyle & CBRS_BCGP_AUTOHIDE))
        return nullptr;
    if (alignment & CBRS_ALIGN_ANY)
        m_dwAlignment = alignment & CBRS_ALIGN_ANY;
    auto strip = std::make_unique<CBCGPAutoHideToolBar>(*this);
    if (!strip->CreateEx(0, WS_CHILD | WS_VISIBLE, GetWindowText(), CRect(0, 0, 0, 0), m_pDockSite, 0))
        return nullptr;
    m_pAutoHideBar = std::move(strip);
    m_bAutoHide = TRUE;
    if (m_pSlider && m_pSlider->GetSafeHwnd())
        m_pSlider->ShowWindow(SW_HIDE);
    // m_bAutoHide is set by now, so the bar is placed beside its strip and not over it. Slide then
    // hides the bar and stops the timer.
    PlaceDocked();
    m_bSlidOut = TRUE;
    Slide(FALSE, useTimer);
    return m_pAutoHideBar.get();
}

void CBCGPDockingControlBar::LeaveAutoHide()
{
    if (!m_bAutoHide)
        return;
    if (GetSafeHwnd())
        KillTimer(kAutoHideTimerId);
    m_bAutoHide = FALSE;
    m_bSlidOut = FALSE;
    if (m_pAutoHideBar && m_pAutoHideBar->GetSafeHwnd())
        m_pAutoHideBar->DestroyWindow();
    m_pAutoHideBar.reset();
}

// Sliding out places the bar afresh, as the site may have changed size while it was hidden, and
// starts the timer whose ticks decide when it goes back. Sliding in hides the bar but leaves the
// strip.
void CBCGPDockingControlBar::Slide(BOOL slideOut, BOOL)
{
    if (!m_bAutoHide || !GetSafeHwnd())
        return;
    m_bSlidOut = slideOut;
    if (slideOut) {
        PlaceDocked();
        ShowWindow(SW_SHOW);
        SetTimer(kAutoHideTimerId, kAutoHideCheckMs);
    } else {
        KillTimer(kAutoHideTimerId);
        ShowWindow(SW_HIDE);
    }
}

BOOL CBCGPDockingControlBar::IsActive() const
{
    CWnd* focus = CWnd::GetFocus();
    return focus && (focus == this || IsChild(focus));
}

// The slider's rectangle counts as part of the bar, even while the slider is hidden. Without a
// slider window the rectangle is empty and adds nothing to the union.
BOOL CBCGPDockingControlBar::IsPointNearBar(POINT screenPoint) const
{
    CRect bar;
    GetWindowRect(&bar);
    CRect slider(0, 0, 0, 0);
    if (m_pSlider && m_pSlider->GetSafeHwnd())
        m_pSlider->GetWindowRect(&slider);
    return Union(bar, slider).PtInRect(screenPoint) ? TRUE : FALSE;
}

BOOL CBCGPDockingControlBar::IsPointOnAutoHideButton(POINT screenPoint) const
{
    if (!m_pAutoHideBar || !m_pAutoHideBar->GetSafeHwnd())
        return FALSE;
    CRect button = m_pAutoHideBar->GetButtonRect();
    m_pAutoHideBar->ClientToScreen(&button);
    return button.PtInRect(screenPoint) ? TRUE : FALSE;
}

// Walks up the parents, so a window nested deep in the bar counts. The slider is tested by itself
// because it is the bar's sibling and not its child.
BOOL CBCGPDockingControlBar::IsBarOrInside(const CWnd* window) const
{
    for (const CWnd* w = window; w; w = w->GetParent()) {
        if (w == this || (m_pSlider && w == m_pSlider.get()))
            return TRUE;
    }
    return FALSE;
}

// Slides the bar in unless it has the focus or the cursor is in it, near it or on its button. TRUE
// means that this call hid the bar.
BOOL CBCGPDockingControlBar::CheckAutoHideCondition()
{
    if (IsActive() || !IsAutoHideMode())
        return FALSE;
    POINT cursor{};
    GetCursorPos(&cursor);
    if (IsBarOrInside(CWnd::WindowFromPoint(cursor)) || IsPointNearBar(cursor) || IsPointOnAutoHideButton(cursor))
        return FALSE;
    Slide(FALSE, TRUE);
    return TRUE;
}

void CBCGPDockingControlBar::ShowCaptionTip(const std::string& text, CPoint screenPoint)
{
    if (!m_pToolTip)
        m_pToolTip = std::make_unique<CBCGPToolTipCtrl>();
    // The tip starts 16 below the point and is 20 high; its width is a rough 8 per character plus
    // 8, so 10 characters give 88.
    CRect place(screenPoint.x, screenPoint.y + 16, screenPoint.x + 8 * static_cast<int>(text.size()) + 8,
                screenPoint.y + 36);
    if (!m_pToolTip->GetSafeHwnd() &&
        !m_pToolTip->CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP, text, place, nullptr, 0))
        return;
    m_pToolTip->SetWindowText(text);
    m_pToolTip->MoveWindow(place, FALSE);
    m_pToolTip->ShowWindow(SW_SHOWNOACTIVATE);
}

void CBCGPDockingControlBar::HideCaptionTip()
{
    if (m_pToolTip && m_pToolTip->GetSafeHwnd())
        m_pToolTip->ShowWindow(SW_HIDE);
}

// The check mark shows the present state, and commands that the bar's style does not allow are
// greyed. Docking is never greyed, being the way back from the other two.
void CBCGPDockingControlBar::FillControlBarMenu(CMenu& menu) const
{
    const bool floating = IsFloating() != FALSE;
    const bool autoHide = m_bAutoHide != FALSE;
    menu.AppendMenu(MF_STRING | (floating ? MF_CHECKED : 0) | ((m_dwControlBarStyle & CBRS_BCGP_FLOAT) ? 0 : MF_GRAYED),
                    ID_BCGBARRES_FLOATING, "&Floating");
    menu.AppendMenu(MF_STRING | (!floating && !autoHide ? MF_CHECKED : 0), ID_BCGBARRES_DOCKING, "Doc&king");
    menu.AppendMenu(MF_STRING | (autoHide ? MF_CHECKED : 0) |
                        ((m_dwControlBarStyle & CBRS_BCGP_AUTOHIDE) ? 0 : MF_GRAYED),
                    ID_BCGBARRES_AUTOHIDE, "&Auto Hide");
    menu.AppendMenu(MF_STRING | ((m_dwControlBarStyle & CBRS_BCGP_CLOSE) ? 0 : MF_GRAYED), ID_BCGBARRES_HIDE, "&Hide");
}

BOOL CBCGPDockingControlBar::RunControlBarCommand(UINT id)
{
    switch (id) {
    case ID_BCGBARRES_FLOATING: {
        CRect place;
        GetWindowRect(&place);
        return FloatControlBar(place);
    }
    case ID_BCGBARRES_DOCKING:
        if (m_bAutoHide) {
            SetAutoHideMode(FALSE, m_dwAlignment);
            return TRUE;
        }
        return DockToFrame(m_dwAlignment);
    case ID_BCGBARRES_AUTOHIDE:
        if (m_bAutoHide) {
            SetAutoHideMode(FALSE, m_dwAlignment);
            return TRUE;
        }
        if (!(m_dwControlBarStyle & CBRS_BCGP_AUTOHIDE))
            return FALSE;
        // SetAutoHideMode refuses a bar that is not docked, so a floating one goes back to its
        // last edge first.
        if (!IsDocked())
            DockToFrame(m_dwAlignment);
        return SetAutoHideMode(TRUE, m_dwAlignment) ? TRUE : FALSE;
    case ID_BCGBARRES_HIDE: {
        if (!(m_dwControlBarStyle & CBRS_BCGP_CLOSE))
            return FALSE;
        CWnd* hidden = this;
        if (auto* tabbed = dynamic_cast<CBCGPTabbedControlBar*>(this)) {
            CBCGPTabWnd* tabs = tabbed->GetUnderlinedWindow();
            auto* bar = dynamic_cast<CBCGPDockingControlBar*>(tabs ? tabs->GetTabWnd(tabs->GetActiveTab()) : nullptr);
            if (!bar)
                return FALSE;
            tabbed->RemoveTab(bar);
            hidden = bar;
        }
        LeaveAutoHide();
        hidden->ShowWindow(SW_HIDE);
        if (hidden == this && m_pSlider && m_pSlider->GetSafeHwnd())
            m_pSlider->ShowWindow(SW_HIDE);
        return TRUE;
    }
    default: return FALSE;
    }
}

// A tab shows the menu of its tabbed bar, so floating, docking and auto-hide move the group as
// one. OnBeforeShowControlBarMenu can still change the menu, or stop it by returning FALSE. A
// dismissed menu gives command 0, and nothing runs.
BOOL CBCGPDockingControlBar::ShowControlBarMenu(CPoint screenPoint)
{
    CBCGPDockingControlBar* owner = m_pTabbedBar ? static_cast<CBCGPDockingControlBar*>(m_pTabbedBar) : this;
    CMenu menu;
    menu.CreatePopupMenu();
    owner->FillControlBarMenu(menu);
    if (!owner->OnBeforeShowControlBarMenu(menu))
        return FALSE;
    const UINT command =
        static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, owner));
    if (command && owner->RunControlBarCommand(command))
        LayOutDockSiteAgain(*owner);
    return TRUE;
}

// Builds the registry path for a bar's state; it is empty without a workspace or a usable id, and
// saving and loading then fail. An id of -1 means the bar's own. Profile Main, index 2 and id 101
// give the section Main\DockingBar-101-2; a negative index leaves out the last part.
std::string CBCGPDockingControlBar::StatePath(const char* profileName, int index, UINT id) const
{
    CBCGPWorkspace* workspace = GetWorkspace();
    if (id == static_cast<UINT>(-1))
        id = GetSafeHwnd() ? static_cast<UINT>(GetDlgCtrlID()) : 0;
    if (!workspace || id == 0 || id == static_cast<UINT>(-1))
        return std::string();
    std::string section = "DockingBar-" + std::to_string(id);
    if (index >= 0)
        section += "-" + std::to_string(index);
    std::string profile = profileName && *profileName ? std::string(profileName) + "\\" + section : section;
    return workspace->GetRegSectionPath(profile.c_str());
}

BOOL CBCGPDockingControlBar::SaveState(const char* profileName, int index, UINT id)
{
    const std::string path = StatePath(profileName, index, id);
    if (path.empty())
        return FALSE;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return FALSE;
    auto put = [key](const char* name, DWORD value) {
        return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
               ERROR_SUCCESS;
    };
    // A tab is where its tabbed bar is.
    const CBCGPDockingControlBar& at = m_pTabbedBar ? *m_pTabbedBar : *this;
    // A negative size is cut to 0 before the cast, which would otherwise turn it into a huge
    // number. Writing stops at the first value that fails.
    const bool saved = put("Alignment", at.m_dwAlignment & CBRS_ALIGN_ANY) &&
                       put("DockedWidth", static_cast<DWORD>(std::max(0L, static_cast<long>(at.m_size.cx)))) &&
                       put("DockedHeight", static_cast<DWORD>(std::max(0L, static_cast<long>(at.m_size.cy))));
    RegCloseKey(key);
    return saved ? TRUE : FALSE;
}

// The bar's edge and size stay as they are unless all three values are read and pass the checks.
// The bar is then placed again, which has an effect only while it is docked.
BOOL CBCGPDockingControlBar::LoadState(const char* profileName, int index, UINT id)
{
    const std::string path = StatePath(profileName, index, id);
    HKEY key = nullptr;
    if (path.empty() || RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    auto get = [key](const char* name, DWORD& value) {
        DWORD type = 0;
        DWORD size = sizeof value;
        return RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
               type == REG_DWORD && size == sizeof value;
    };
    DWORD alignment = 0, width = 0, height = 0;
    const bool read = get("Alignment", alignment) && get("DockedWidth", width) && get("DockedHeight", height);
    RegCloseKey(key);
    // One edge, and sizes a bar can have; anything else was not ours.
    const bool oneEdge = alignment == CBRS_ALIGN_LEFT || alignment == CBRS_ALIGN_TOP || alignment == CBRS_ALIGN_RIGHT ||
                         alignment == CBRS_ALIGN_BOTTOM;
    auto fits = [](DWORD size) { return size >= CBCGPSlider::kMinBarSize && size <= kMaxStoredSize; };
    if (!read || !oneEdge || !fits(width) || !fits(height))
        return FALSE;
    m_dwAlignment = alignment;
    m_size = CSize(static_cast<int>(width), static_cast<int>(height));
    PlaceDocked();
    return TRUE;
}

void CBCGPDockingControlBar::OnAfterDock(CBCGPDockingControlBar*, const RECT*, int) {}

void CBCGPDockingControlBar::OnAfterFloat() {}

BOOL CBCGPDockingControlBar::OnBeforeShowControlBarMenu(CMenu&)
{
    return TRUE;
}

void CBCGPDockingControlBar::OnTimer(UINT_PTR id)
{
    if (id == kAutoHideTimerId) {
        if (m_bSlidOut)
            CheckAutoHideCondition();
        return;
    }
    CWnd::OnTimer(id);
}

void CBCGPDockingControlBar::OnContextMenu(CWnd*, CPoint screenPoint)
{
    // Both coordinates are -1 when the menu is asked for from the keyboard; it then opens at the
    // bar's top left corner.
    if (screenPoint.x == -1 && screenPoint.y == -1) {
        CRect place;
        GetWindowRect(&place);
        screenPoint = CPoint(place.left, place.top);
    }
    ShowControlBarMenu(screenPoint);
}

void CBCGPDockingControlBar::OnSize(UINT, int, int) {}

void CBCGPDockingControlBar::OnPaint()
{
    // The title band; what the bar holds covers the rest.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    PaintLabel(dc.GetSafeHdc(), client, "", false);
    PaintLabel(dc.GetSafeHdc(), CRect(client.left, client.top, client.right, client.top + CBCGPTabWnd::kTabHeight),
               GetWindowText(), true);
    OnDrawClientArea(dc);
}

void CBCGPDockingControlBar::OnDrawClientArea(CDC&) {}

// The order matters: the state is saved while the link to the tabbed bar still stands, as a tab
// stores its tabbed bar's edge and size. Then the frame and the tabbed bar let go of the bar, and
// the strip, slider and tip are destroyed, so that none of their windows outlives it.
void CBCGPDockingControlBar::OnDestroy()
{
    KillTimer(kAutoHideTimerId);
    // The next run's bar of the same id comes back at this edge and size.
    SaveState();
    if (CBCGPMiniFrameWnd* frame = m_pMiniFrame) {
        // The frame may be going already (it is the parent); a post to a
        // window that is gone goes nowhere.
        frame->m_pBar = nullptr;
        m_pMiniFrame = nullptr;
        frame->PostMessage(WM_CLOSE);
    }
    if (m_pTabbedBar)
        m_pTabbedBar->RemoveTab(this, false);
    LeaveAutoHide();
    if (m_pSlider && m_pSlider->GetSafeHwnd())
        m_pSlider->DestroyWindow();
    if (m_pToolTip && m_pToolTip->GetSafeHwnd())
        m_pToolTip->DestroyWindow();
    CWnd::OnDestroy();
}

BOOL CBCGPTabbedControlBar::Create(const char* title, CWnd* parent, const CSize& size, BOOL hasGripper, UINT id,
                                   DWORD style, DWORD tabbedStyle, DWORD controlBarStyle)
{
    if (!CBCGPDockingControlBar::Create(title, parent, size, hasGripper, id, style, tabbedStyle, controlBarStyle))
        return FALSE;
    m_pTabWnd = std::make_unique<CBCGPTabWnd>();
    CRect client;
    GetClientRect(&client);
    if (!m_pTabWnd->CreateEx(0, WS_CHILD | WS_VISIBLE, "", client, this, 1)) {
        m_pTabWnd.reset();
        return FALSE;
    }
    return TRUE;
}

// Links the bar, moves its window under the tab window and only then adds the tab, because adding
// sizes the bar within its parent and shows it. A bar that sits in another tabbed bar must be
// detached first, as AttachToTabWnd does.
BOOL CBCGPTabbedControlBar::AddTab(CBCGPDockingControlBar* bar)
{
    if (!bar || !m_pTabWnd || bar->m_pTabbedBar == this || bar == this)
        return FALSE;
    bar->m_pTabbedBar = this;
    bar->SetParent(m_pTabWnd.get());
    if (bar->m_pSlider && bar->m_pSlider->GetSafeHwnd())
        bar->m_pSlider->ShowWindow(SW_HIDE);
    m_pTabWnd->AddTab(bar);
    return TRUE;
}

void CBCGPTabbedControlBar::RemoveTab(CBCGPDockingControlBar* bar, bool reparent)
{
    if (!bar || bar->m_pTabbedBar != this || !m_pTabWnd)
        return;
    m_pTabWnd->RemoveTab(m_pTabWnd->GetTabFromHwnd(bar->GetSafeHwnd()));
    bar->m_pTabbedBar = nullptr;
    // The window must leave the tab window, or it would be destroyed along with it. It stays
    // hidden until a caller shows it at its new place.
    if (reparent && bar->GetSafeHwnd()) {
        bar->ShowWindow(SW_HIDE);
        bar->SetParent(bar->GetDockSite());
    }
    // An empty tabbed bar closes. The message is posted and not sent, so callers can still use the
    // object after this returns, as ShowControlBarMenu does.
    if (m_pTabWnd->GetTabsNum() == 0)
        PostMessage(WM_CLOSE);
}

void CBCGPTabbedControlBar::OnSize(UINT, int cx, int cy)
{
    if (m_pTabWnd && m_pTabWnd->GetSafeHwnd()) {
        m_pTabWnd->MoveWindow(0, 0, cx, cy);
        // A move sends no WM_SIZE here: the tabs take the new area now, so
        // that the tab row stays in sight below them.
        m_pTabWnd->RecalcLayout();
    }
}

// An object with the flag set must be on the heap and not be used once its window is gone;
// AttachToTabWnd sets it for the tabbed bars it makes.
void CBCGPTabbedControlBar::PostNcDestroy()
{
    if (m_bAutoDestroy)
        delete this;
}
