#include "widgetkit/StaticHyperLink.h"

#include "widgetkit/QBUtils.h"

BOOL CStaticHyperLink::Create(const std::string& text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CreateEx(0, style, text, rect, parent, id))
        return FALSE;
    InitStatic();
    return TRUE;
}

void CStaticHyperLink::PreSubclassWindow()
{
    InitStatic();
    CStatic::PreSubclassWindow();
}

BOOL CStaticHyperLink::InitStatic()
{
    SetDefaultLinkCursor();
    if (!m_bInitialised && SetDefaultTextFont()) {
        m_bInitialised = true;
        NotifyPeer(ui::PeerChange::Content);
    }
    return TRUE;
}

void CStaticHyperLink::SetDefaultLinkCursor()
{
    // The program's link cursor is the desktop's hand.
    m_hLinkCursor = LoadStandardCursor(IDC_HAND);
}

BOOL CStaticHyperLink::SetDefaultTextFont()
{
    HFONT font = GetFont();
    if (!font)
        return FALSE;
    m_Font.DeleteObject();
    LOGFONTA logfont{};
    if (GetObjectA(font, sizeof(logfont), &logfont) == 0)
        return FALSE;
    logfont.lfUnderline = TRUE;
    return m_Font.CreateFontIndirect(&logfont);
}

HBRUSH CStaticHyperLink::CtlColor(HDC dc, UINT)
{
    if (m_Font.GetSafeHandle())
        SelectObject(dc, m_Font.GetSafeHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 255));
    return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
}

BOOL CStaticHyperLink::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_hLinkCursor)
        return FALSE;
    ::SetCursor(m_hLinkCursor);
    return TRUE;
}

void CStaticHyperLink::OnClicked()
{
    if (m_csAddress.empty())
        m_csAddress = GetWindowText();
    if (m_csAddress.empty())
        return;
    // An address that names its scheme opens as it stands.
    QBUtils::LaunchBrowserEx(QBUtils::HasScheme(m_csAddress) ? m_csAddress : "http://" + m_csAddress, false);
}

BOOL CStaticHyperLink::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result)
{
    if (message == WM_CTLCOLORSTATIC) {
        *result = reinterpret_cast<LRESULT>(CtlColor(reinterpret_cast<HDC>(wParam), CTLCOLOR_STATIC));
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED) {
        OnClicked();
        return TRUE;
    }
    return FALSE;
}
