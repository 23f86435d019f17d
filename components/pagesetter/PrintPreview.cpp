// The print preview's frame and its scrolling view.
#include "components/pagesetter/PrintPreview.h"

#include "components/pagesetter/PagesetterModule.h"
#include "components/pagesetter/PrntEngn.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "plaintools/HelpContext.h"

#include <algorithm>

namespace {

constexpr int kLine = 50;
constexpr int kPage = 200;
// Added to the page for the scroll range. With the page 20 pixels in, 40 are left beyond its far
// edge.
constexpr int kMargin = 60;
// Each step takes three quarters of the size before, so four steps leave about 32 percent.
constexpr int kMaxZoom = 4;
constexpr COLORREF kGrey = RGB(128, 128, 128);

// The wheel's turns not yet scrolled, in 120ths of a notch: one sum for
// every preview.
int g_nWheelSum = 0;

// One place along an axis: centred when the page fits with 40 to spare.
int PlaceAlong(int available, int page) { return page <= available - 40 ? available / 2 - page / 2 : 20; }

}  // namespace

// ---- the view ---------------------------------------------------------------------------

BOOL CPrintView::Create(CPreviewWnd* frame, CPrintEngine* engine)
{
    // The members are set before the window is made, because creation can already bring OnSize,
    // which lays out with the page size.
    m_pFrame = frame;
    m_pPrintEngine = engine;
    m_sizeBase = m_sizePage = engine ? engine->GetPageSize() : CSize(0, 0);
    if (!CreateEx(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, std::string(), CRect(0, 0, 1, 1),
                  frame, AFX_IDW_PANE_FIRST))
        return FALSE;
    m_nScrollX = m_nScrollY = m_nOffsetX = m_nOffsetY = 0;
    // Comes last, since the page window needs this window as its parent.
    return m_PrintPage.Create(this, engine);
}

CPrintView::~CPrintView() = default;

void CPrintView::LayoutPage()
{
    CRect client;
    GetClientRect(&client);
    // With a client width of 1000, a page of 816 is centred at 500 - 408 = 92. A page of 970 does
    // not leave 40 to spare and starts at 20.
    m_nPageX = PlaceAlong(client.Width(), m_sizePage.cx);
    m_nPageY = PlaceAlong(client.Height(), m_sizePage.cy);
    m_nRangeX = m_sizePage.cx + kMargin;
    m_nRangeY = m_sizePage.cy + kMargin;
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info;
        // SIF_DISABLENOSCROLL greys a bar that is not needed instead of hiding it. Hiding it would
        // change the client area and bring another OnSize in the middle of the layout.
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        info.nMin = 0;
        info.nMax = bar == SB_HORZ ? m_nRangeX : m_nRangeY;
        info.nPage = static_cast<UINT>(std::max(0, static_cast<int>(bar == SB_HORZ ? client.Width() : client.Height())));
        info.nPos = 0;
        SetScrollInfo(bar, &info, TRUE);
    }
    m_nScrollX = m_nScrollY = 0;
    m_nOffsetX = m_nOffsetY = 0;
    // Must follow the reset of the scroll positions, which it subtracts from the page's place.
    PlacePage();
    Invalidate();
}

void CPrintView::PlacePage()
{
    // A layout can come from OnSize before Create has made the page window; it is then only stored
    // in the members.
    if (m_PrintPage.GetSafeHwnd())
        m_PrintPage.MoveWindow(m_nPageX - m_nScrollX, m_nPageY - m_nScrollY, m_sizePage.cx, m_sizePage.cy, TRUE);
}

// A new size starts from a new layout, so the scroll positions go back to zero.
void CPrintView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    LayoutPage();
}

void CPrintView::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The same rectangle PlacePage gives the page window, in client coordinates. The left and
    // right bands take the full height, the upper and lower ones only the width between them, so
    // the page itself is not painted over.
    const CRect page(m_nPageX - m_nScrollX, m_nPageY - m_nScrollY, m_nPageX - m_nScrollX + m_sizePage.cx,
                     m_nPageY - m_nScrollY + m_sizePage.cy);
    // The four bands around the page.
    dc.FillSolidRect(CRect(client.left, client.top, page.left, client.bottom), kGrey);
    dc.FillSolidRect(CRect(page.right, client.top, client.right, client.bottom), kGrey);
    dc.FillSolidRect(CRect(page.left, client.top, page.right, page.top), kGrey);
    dc.FillSolidRect(CRect(page.left, page.bottom, page.right, client.bottom), kGrey);
}

// Turns one scroll bar code into a new position, stores it, shows it on the bar and moves the page
// window. Both axes share the code; bar chooses the members used.
void CPrintView::Scroll(int bar, UINT code, UINT position)
{
    CRect client;
    GetClientRect(&client);
    const bool horizontal = bar == SB_HORZ;
    // A reference, so the assignment further down changes the scroll member itself.
    int& pos = horizontal ? m_nScrollX : m_nScrollY;
    // The furthest position for line and page steps. A page 1056 high has a range of 1116; in a
    // client area 600 high that leaves 516. When everything fits it is 0.
    const int most = std::max(0, (horizontal ? m_nRangeX - client.Width() : m_nRangeY - client.Height()));
    int wanted = pos;
    switch (code) {
    case SB_LINEUP: wanted = pos - kLine; break;
    case SB_LINEDOWN: wanted = pos + kLine; break;
    case SB_PAGEUP: wanted = pos - kPage; break;
    case SB_PAGEDOWN: wanted = pos + kPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: wanted = static_cast<int>(position); break;
    // Other codes, such as SB_ENDSCROLL after each action, move nothing.
    default: return;
    }
    if (code != SB_THUMBPOSITION && code != SB_THUMBTRACK)
        wanted = std::clamp(wanted, 0, most);
    pos = wanted;
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = pos;
    SetScrollInfo(bar, &info, TRUE);
    (horizontal ? m_nOffsetX : m_nOffsetY) = -pos;
    // The page window moves first; the grey bands are then painted around its new place.
    PlacePage();
    Invalidate();
}

void CPrintView::OnHScroll(UINT code, UINT position, CWnd* scrollBar)
{
    // A window's own bars send no control, so null means one of this view's two bars.
    if (!scrollBar)
        Scroll(SB_HORZ, code, position);
}

void CPrintView::OnVScroll(UINT code, UINT position, CWnd* scrollBar)
{
    if (!scrollBar)
        Scroll(SB_VERT, code, position);
}

// Small turns are gathered until they make a notch. Three turns of 40 reach 120 and scroll up one
// line of 50 pixels; the sum then starts again at zero, so what is over 120 is dropped.
BOOL CPrintView::OnMouseWheel(UINT, short delta, CPoint)
{
    g_nWheelSum += delta;
    if (g_nWheelSum >= 120 || g_nWheelSum <= -120) {
        const UINT code = g_nWheelSum < 0 ? SB_LINEDOWN : SB_LINEUP;
        g_nWheelSum = 0;
        // Sent as a press on the bar's arrow, so the limits in Scroll hold here too. The last
        // argument of 0 stands for no control, as OnVScroll expects.
        SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    }
    return TRUE;
}

// ---- the frame ------------------------------------------------------------------------------

CPreviewWnd::CPreviewWnd(CWnd* owner) : m_pOwner(owner)
{
    // A null owner is allowed; only a given one must be a live window.
    if (owner)
        QBX_ASSERT(::IsWindow(owner->GetSafeHwnd()));
}

CPreviewWnd::~CPreviewWnd() = default;

BOOL CPreviewWnd::Create(CPrintEngine* engine, const std::string& jobName)
{
    pagesetter::RegisterResources();
    m_pEngine = engine;
    m_sJobName = jobName;
    m_nPage = 1;
    m_nZoom = 0;
    if (m_pEngine) {
        // The engine learns the page and the frame before the window exists, because a paint asks
        // it for the page and the end of that run reports to the frame.
        m_pEngine->SetPreviewPage(m_nPage);
        m_pEngine->SetPreviewWnd(this);
    }
    SetTitle("Print Preview");
    if (!LoadFrame(0, WS_OVERLAPPEDWINDOW, nullptr)) {
        if (m_pEngine)
            m_pEngine->SetPreviewWnd(nullptr);
        return FALSE;
    }
    return TRUE;
}

int CPreviewWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CFrameWnd::OnCreate(create) == -1)
        return -1;
    // Returning -1 makes the creation of the window fail. The view comes after the bars and takes
    // m_pEngine, which Create has set by then.
    if (!m_StatusBar.Create(this) || !m_DialogBar.Create(this, IDD_PREVIEW_BAR, CBRS_TOP, AFX_IDW_DIALOGBAR) ||
        !m_View.Create(this, m_pEngine))
        return -1;
    // Page 1 has none before it and zoom 0 none above it. Next is enabled here only if the engine
    // already has a count; otherwise SetPagesDrawn does it after the first rendering.
    EnableButton(IDC_PREVIEW_PREV, false);
    EnableButton(IDC_PREVIEW_ZOOM_IN, false);
    EnableButton(IDC_PREVIEW_NEXT, m_pEngine && m_pEngine->GetNumOfPages() > m_nPage);
    CRect client;
    GetClientRect(&client);
    // An earlier size message finds no children and is passed over by OnSize, so the layout is
    // done once they all exist.
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
    return 0;
}

void CPreviewWnd::EnableButton(UINT id, bool enable)
{
    if (CWnd* button = m_DialogBar.GetDlgItem(id))
        button->EnableWindow(enable ? TRUE : FALSE);
}

// Called by the engine's EndPrinting, during the paint of the page. It only enables Next;
// OnNextPage is what disables it. With page 2 shown, a run of 3 pages enables the button, a run of
// 2 leaves it as it is.
void CPreviewWnd::SetPagesDrawn(int pages, bool haveMore)
{
    if (haveMore || (pages >= 2 && pages > m_nPage))
        EnableButton(IDC_PREVIEW_NEXT, true);
}

BOOL CPreviewWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_PREVIEW_NEXT: OnNextPage(); return TRUE;
    case IDC_PREVIEW_PREV: OnPrevPage(); return TRUE;
    case IDC_PREVIEW_ZOOM_IN: OnZoomIn(); return TRUE;
    case IDC_PREVIEW_ZOOM_OUT: OnZoomOut(); return TRUE;
    case IDC_PREVIEW_PRINT: OnPrint(); return TRUE;
    case IDC_PREVIEW_CLOSE: OnClosePreview(); return TRUE;
    case IDC_PREVIEW_HELP: OnHelp(); return TRUE;
    default: return CFrameWnd::OnCommand(wParam, lParam);
    }
}

void CPreviewWnd::OnNextPage()
{
    // The upper end is kept by the button, which is disabled when nothing is known to follow.
    ++m_nPage;
    const int count = m_pEngine ? m_pEngine->GetNumOfPages() : 0;
    // Without a count the run tells whether more follow.
    EnableButton(IDC_PREVIEW_NEXT, count > m_nPage);
    EnableButton(IDC_PREVIEW_PREV, true);
    // Set before the repaint: the page window compares its cached page with the engine's and
    // renders only if they differ.
    if (m_pEngine)
        m_pEngine->SetPreviewPage(m_nPage);
    m_View.Invalidate();
    m_View.GetPrintPage().Invalidate();
}

void CPreviewWnd::OnPrevPage()
{
    if (m_nPage <= 1)
        return;
    --m_nPage;
    EnableButton(IDC_PREVIEW_PREV, m_nPage > 1);
    // The page just left proves that one follows.
    EnableButton(IDC_PREVIEW_NEXT, true);
    if (m_pEngine)
        m_pEngine->SetPreviewPage(m_nPage);
    m_View.Invalidate();
    m_View.GetPrintPage().Invalidate();
}

// Takes one step of three quarters from the current size, up to kMaxZoom steps: 816 by 1056
// becomes 612 by 792, then 459 by 594.
void CPreviewWnd::OnZoomOut()
{
    if (m_nZoom >= kMaxZoom)
        return;
    ++m_nZoom;
    const CSize size = m_View.GetPageSize();
    // This only stores the size; ApplyZoom passes it to the engine and the windows.
    m_View.SetPageSize(CSize(MulDiv(size.cx, 3, 4), MulDiv(size.cy, 3, 4)));
    EnableButton(IDC_PREVIEW_ZOOM_IN, true);
    EnableButton(IDC_PREVIEW_ZOOM_OUT, m_nZoom < kMaxZoom);
    ApplyZoom();
}

// Undoes one step by four thirds. MulDiv rounds to the nearest pixel, so the way back can differ
// by one: 446 goes down to 335 and comes back as 447.
void CPreviewWnd::OnZoomIn()
{
    if (m_nZoom <= 0)
        return;
    --m_nZoom;
    const CSize size = m_View.GetPageSize();
    m_View.SetPageSize(CSize(MulDiv(size.cx, 4, 3), MulDiv(size.cy, 4, 3)));
    EnableButton(IDC_PREVIEW_ZOOM_OUT, true);
    EnableButton(IDC_PREVIEW_ZOOM_IN, m_nZoom > 0);
    ApplyZoom();
}

void CPreviewWnd::ApplyZoom()
{
    const CSize size = m_View.GetPageSize();
    const CSize base = m_View.GetBasePageSize();
    // The smaller of the two proportions.
    if (m_pEngine && base.cx > 0 && base.cy > 0) {
        // Tests whether the width has shrunk more than the height. For a base of 816 by 1056 and a
        // page of 612 by 792 both sides are 612, so the height's ratio 792 to 1056 is used.
        if (MulDiv(base.cx, size.cy, base.cy) > size.cx)
            m_pEngine->SetScaleRatio(size.cx, base.cx);
        else
            m_pEngine->SetScaleRatio(size.cy, base.cy);
    }
    // Must come before the layout: moving the page window repaints it, and it would copy a bitmap
    // of the old size. The next paint makes one of the new size and renders again.
    m_View.GetPrintPage().ResetCache(false);
    m_View.LayoutPage();
    m_View.UpdateWindow();
}

void CPreviewWnd::OnClosePreview()
{
    if (m_pOwner) {
        CWnd* ptr_wndParent = m_pOwner;
        QBX_ASSERT(ptr_wndParent && ::IsWindow(ptr_wndParent->GetSafeHwnd()));
        if (::IsWindow(m_pOwner->GetSafeHwnd())) {
            // The owner is enabled before the frame goes; otherwise the system could not activate
            // it and might bring another program's window to the front.
            m_pOwner->EnableWindow(TRUE);
            m_pOwner->SetForegroundWindow();
        }
    }
    // The engine's preview DC is given back at the size it started with.
    CSize size = m_View.GetPageSize();
    const CSize base = m_View.GetBasePageSize();
    // Works back to the unzoomed size: from zoom 2 and 459 by 594 through 612 by 792 to 816 by
    // 1056.
    for (; m_nZoom > 0; --m_nZoom)
        size = CSize(MulDiv(size.cx, 4, 3), MulDiv(size.cy, 4, 3));
    if (m_pEngine && base.cx > 0 && base.cy > 0) {
        if (MulDiv(base.cx, size.cy, base.cy) > size.cx)
            m_pEngine->SetScaleRatio(size.cx, base.cx);
        else
            m_pEngine->SetScaleRatio(size.cy, base.cy);
    }
    // Must stay last: it leads to PostNcDestroy, which deletes this object.
    DestroyWindow();
}

void CPreviewWnd::OnPrint()
{
    // Locals from here: closing deletes the frame.
    CPrintEngine* engine = m_pEngine;
    const std::string job = m_sJobName;
    // Closing first also makes the engine forget the preview window before the real job starts.
    OnClosePreview();
    if (engine)
        PrintNodes(*engine, job.c_str(), true);
}

void CPreviewWnd::OnHelp() { ShowHelp(pagesetter::PreviewHelpAddress().c_str()); }

BOOL CPreviewWnd::PreTranslateMessage(MSG* message)
{
    // Caught before the message is dispatched, so Escape closes the preview even when a button of
    // the bar has the focus. The close is posted, so the frame is not deleted inside this call.
    if (message && message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
        PostMessage(WM_CLOSE);
        return TRUE;
    }
    return CFrameWnd::PreTranslateMessage(message);
}

void CPreviewWnd::OnClose() { OnClosePreview(); }

void CPreviewWnd::OnSize(UINT type, int cx, int cy)
{
    CFrameWnd::OnSize(type, cx, cy);
    // Size messages come during creation too, before the bar and the view exist.
    if (!m_View.GetSafeHwnd() || !m_DialogBar.GetSafeHwnd())
        return;
    const int bar = m_DialogBar.GetDefaultSize().cy;
    m_DialogBar.MoveWindow(0, 0, cx, bar, TRUE);
    // The status bar goes below the client area where a face shows one.
    CRect status;
    m_StatusBar.GetWindowRect(&status);
    // The view gets what the two bars leave: of 600 with a bar of 40 and a status bar of 20, it
    // gets 540. In a very low window the height stops at 0.
    m_View.MoveWindow(0, bar, cx, std::max(0, cy - bar - static_cast<int>(status.Height())), TRUE);
    m_View.LayoutPage();
}

void CPreviewWnd::OnSetFocus(CWnd*)
{
    // The focus goes on to the bar, so that the keyboard works its buttons.
    if (m_DialogBar.GetSafeHwnd())
        m_DialogBar.SetFocus();
}

BOOL CPreviewWnd::OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
{
    // The cast to WORD keeps the sign bits: -120 travels as 65416 and is -120 again as a short.
    m_View.PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<WORD>(delta)),
                       MakePointParam(screenPoint.x, screenPoint.y));
    return TRUE;
}

void CPreviewWnd::PostNcDestroy()
{
    // Done before the deletion, so that the engine, which outlives the frame, holds no pointer to
    // it.
    if (m_pEngine)
        m_pEngine->SetPreviewWnd(nullptr);
    CFrameWnd::PostNcDestroy();
    delete this;
}
