#include "widgetkit/FlatButton.h"

#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/controls.h"
#include "platform/ui/framewnd.h"
#include "widgetkit/OurColors.h"
#include "wintools/DrawHelpers.h"
#include "wintools/TextHelpers.h"

#include <algorithm>
#include <cstring>

CFlatButton::~CFlatButton()
{
    if (GetSafeHwnd()) {
        RemoveColorTableWindow(GetSafeHwnd());
        DestroyWindow();
    }
}

BOOL CFlatButton::Create(CWnd* parent, UINT id, const RECT* rect)
{
    if (!LoadStandardCursor(IDC_ARROW))
        CQBXException::RaiseError("NULL != hCursor", nullptr, __FILE__, __LINE__);
    BOOL bOk = FALSE;
    if (!rect) {
        if (auto* dialog = dynamic_cast<CDialog*>(parent))
            bOk = dialog->SubclassDlgItem(id, this);
        else if (auto* bar = dynamic_cast<CDialogBar*>(parent))
            bOk = bar->SubclassDlgItem(id, this);
    } else {
        bOk = CreateEx(0, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, std::string(), *rect, parent, id);
    }
    QBX_ASSERT(bOk);
    if (bOk)
        AddColorTableWindow(GetSafeHwnd());
    return bOk;
}

void CFlatButton::SetImage(CImageList* images, int index)
{
    m_pImageList = images;
    m_nImageIndex = index;
    m_nImageKind = kImageList;
}

void CFlatButton::SetImage(CBitmap* bitmap, CBitmap* mask)
{
    m_pBitmap = bitmap;
    m_pMask = mask;
    m_nImageKind = bitmap ? kBitmaps : kNoImage;
}

CSize CFlatButton::GetImageSize() const
{
    switch (m_nImageKind) {
    case kNoImage: return CSize(0, 0);
    case kImageList: return m_pImageList ? m_pImageList->GetImageSize() : CSize(0, 0);
    case kBitmaps: {
        BITMAP info{};
        if (m_pBitmap && m_pBitmap->GetBitmap(&info))
            return CSize(info.bmWidth, info.bmHeight);
        return CSize(0, 0);
    }
    default: QBX_ASSERT(false); return CSize(0, 0);
    }
}

HFONT CFlatButton::MakeFont(HDC dc)
{
    LOGFONTA logfont{};
    InitDefaultScreenFont(logfont, "MS Sans Serif", m_nFontSize, GetDeviceCaps(dc, LOGPIXELSY));
    if (m_bBold)
        logfont.lfWeight = 700;
    return CreateFontIndirectA(&logfont);
}

CSize CFlatButton::GetMinimumButtonSize()
{
    HDC dc = GetDC();
    QBX_ASSERT(dc);
    if (!dc)
        return CSize(0, 0);
    SIZE text{0, 0};
    const std::string caption = GetWindowText();
    if (!caption.empty()) {
        HFONT font = MakeFont(dc);
        HGDIOBJ old = SelectObject(dc, font);
        GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    ReleaseDC(dc);
    const CSize image = GetImageSize();
    const bool both = image.cx > 0 && text.cx > 0;
    return CSize(image.cx + 6 + (both ? 8 : 0) + text.cx, std::max<int>(text.cy, image.cy) + 6);
}

void CFlatButton::SetDrawFrame(bool draw)
{
    m_bDrawFrame = draw;
    Redraw();
}

void CFlatButton::SetAlwaysPressed(bool pressed)
{
    m_bAlwaysPressed = pressed;
    Redraw();
}

void CFlatButton::SetOwnBackGroundColor(COLORREF color)
{
    m_bOwnBackground = true;
    m_clrBackground = color;
    Redraw();
}

void CFlatButton::RemoveOwnBackgroundColor()
{
    m_bOwnBackground = false;
    m_clrBackground = static_cast<COLORREF>(-1);
    Redraw();
}

void CFlatButton::SetOwnTextColor(COLORREF color)
{
    m_bOwnText = true;
    m_clrText = color;
    Redraw();
}

void CFlatButton::RemoveOwnTextColor()
{
    m_bOwnText = false;
    m_clrText = static_cast<COLORREF>(-1);
    Redraw();
}

void CFlatButton::SetImageOnLeftOfText(bool left)
{
    m_bImageOnLeft = left;
    Redraw();
}

void CFlatButton::Redraw()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CFlatButton::InvalidateC()
{
    Redraw();
}

void CFlatButton::DrawInterior(CDC* dc, CRect& rect)
{
    HDC hdc = dc->GetSafeHdc();
    if (m_bHot || m_bAlwaysPressed) {
        RECT edge = rect;
        DrawEdge(hdc, &edge, (m_bPressed || m_bAlwaysPressed) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        rect.DeflateRect(2, 2);
    } else if (m_bDrawFrame) {
        HBRUSH frame = CreateSolidBrush(GetNamedColor(NC_CALENDAR_BUTTON_OUTLINE));
        FrameRect(hdc, &rect, frame);
        DeleteObject(frame);
        rect.DeflateRect(1, 1);
    }
    FillSolidRect(hdc, rect, m_bOwnBackground ? m_clrBackground : GetNamedColor(NC_CALENDAR_BUTTON_BACKGROUND));
    rect.top += 2;
    rect.bottom -= 2;
}

void CFlatButton::DrawImageListItem(CDC* dc, const CRect& rect)
{
    if (m_pImageList)
        m_pImageList->Draw(dc, m_nImageIndex, rect.TopLeft(), ILD_TRANSPARENT);
}

void CFlatButton::DrawBmp(CDC* dc, const CRect& rect)
{
    const CSize size = GetImageSize();
    HDC source = CreateCompatibleDC(dc->GetSafeHdc());
    if (m_pMask && m_pMask->GetSafeHandle()) {
        HGDIOBJ old = SelectObject(source, *m_pMask);
        BitBlt(dc->GetSafeHdc(), rect.left, rect.top, size.cx, size.cy, source, 0, 0, SRCAND);
        SelectObject(source, old);
    }
    HGDIOBJ old = SelectObject(source, *m_pBitmap);
    BitBlt(dc->GetSafeHdc(), rect.left, rect.top, size.cx, size.cy, source, 0, 0, SRCPAINT);
    SelectObject(source, old);
    DeleteDC(source);
}

void CFlatButton::Paint(CDC* dc)
{
    HDC hdc = dc->GetSafeHdc();
    CRect rect;
    GetClientRect(&rect);
    DrawInterior(dc, rect);
    m_layout = CLayout{};
    m_layout.content = rect;
    const CSize image = GetImageSize();
    CRect imageArea = rect;
    const std::string caption = GetWindowText();
    if (!caption.empty()) {
        const UINT oldAlign = SetTextAlign(hdc, TA_CENTER | TA_TOP);
        HFONT font = MakeFont(hdc);
        HGDIOBJ oldFont = SelectObject(hdc, font);
        int width = 0;
        const int fits = MapWidthToCharPos(dc, rect.Width() - image.cx, caption.c_str(), static_cast<int>(caption.size()),
                                           nullptr, &width, AnyCharacter, 0);
        const std::string text = caption.substr(0, static_cast<std::size_t>(std::max(0, fits)));
        SIZE size{0, 0};
        GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &size);
        int centre = rect.left + rect.Width() / 2;
        if (image.cx > 0) {
            const int gap = std::max<int>(0, rect.Width() - size.cx - image.cx);
            if (m_bImageOnLeft) {
                const int imageLeft = rect.left + gap / 3;
                imageArea = CRect(imageLeft, rect.top, imageLeft + image.cx, rect.bottom);
                centre = imageArea.right + (gap - gap / 3) / 2 + size.cx / 2;
            } else {
                centre = rect.left + gap / 3 + size.cx / 2;
                const int imageRight = rect.right - (gap - gap / 3) / 2;
                imageArea = CRect(imageRight - image.cx, rect.top, imageRight, rect.bottom);
            }
        }
        const int top = rect.top + rect.Height() / 2 - size.cy / 2;
        SetBkMode(hdc, TRANSPARENT);
        if (m_bOwnText)
            SetTextColor(hdc, m_clrText);
        TextOutA(hdc, centre, top, text.c_str(), static_cast<int>(text.size()));
        SelectObject(hdc, oldFont);
        DeleteObject(font);
        SetTextAlign(hdc, oldAlign);
        m_layout.text = text;
        m_layout.textCentre = centre;
        m_layout.textTop = top;
    }
    if (image.cx <= 0 || image.cy <= 0)
        return;
    // Centred in its area: the whole content without a text.
    const CRect place(imageArea.left + (imageArea.Width() - image.cx) / 2,
                      imageArea.top + (imageArea.Height() - image.cy) / 2, 0, 0);
    m_layout.image = CRect(place.left, place.top, place.left + image.cx, place.top + image.cy);
    if (m_nImageKind == kImageList)
        DrawImageListItem(dc, m_layout.image);
    else if (m_nImageKind == kBitmaps)
        DrawBmp(dc, m_layout.image);
}

void CFlatButton::OnPaint()
{
    CPaintDC dc(this);
    Paint(&dc);
}

bool CFlatButton::IsInside(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    return client.PtInRect(point) != FALSE;
}

bool CFlatButton::IsCursorInside() const
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    return IsInside(CPoint(cursor.x, cursor.y));
}

void CFlatButton::PostCommand()
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CFlatButton::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_bHot) {
        m_bHot = true;
        m_bPressed = false;
        Redraw();
        SetCapture();
        return;
    }
    if (CWnd::GetCapture() != this) {
        SetCapture();
        Redraw();
    }
    const bool inside = IsInside(point);
    const bool leftDown = (flags & MK_LBUTTON) != 0;
    if (inside && leftDown && !m_bPressed) {
        m_bPressed = true;
        Redraw();
    } else if (!inside && m_bPressed) {
        m_bPressed = false;
        Redraw();
    } else if (!inside && !m_bPressed && !leftDown) {
        m_bHot = false;
        Redraw();
        ReleaseCapture();
    }
}

void CFlatButton::OnLButtonDown(UINT, CPoint)
{
    if (!m_bHot) {
        QBX_ASSERT(m_bHot);
        m_bHot = true;
        SetCapture();
    }
    KillTimer(m_nTimerId);
    SetTimer(m_nTimerId, m_nTimerInterval);
    m_nHeldTime = 0;
    m_bPressed = true;
    Redraw();
}

void CFlatButton::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bHot)
        return;
    m_bPressed = false;
    Redraw();
    KillTimer(m_nTimerId);
    if (IsInside(point)) {
        // Hot and the capture stay until the mouse leaves.
        PostCommand();
        return;
    }
    m_bHot = false;
    ReleaseCapture();
}

void CFlatButton::OnTimer(UINT_PTR id)
{
    // Ticks that queued up while the program was busy count once.
    MSG waiting{};
    while (::PeekMessage(&waiting, GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
    m_nHeldTime += m_nTimerInterval;
    if (id == m_nTimerId && m_bNotifyOnRepeat && m_nHeldTime > m_nRepeatDelay && IsCursorInside())
        PostCommand();
}

void CFlatButton::RelayToToolTip(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_pToolTip)
        return;
    QBX_ASSERT(NULL != m_pToolTip->GetSafeHwnd());
    const MSG relayed{GetSafeHwnd(), message, wParam, lParam, 0};
    m_pToolTip->RelayEvent(&relayed);
}

LRESULT CFlatButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The face sends the mouse straight to the window, past
    // PreTranslateMessage: the tip hears every mouse message here.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        RelayToToolTip(message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}
