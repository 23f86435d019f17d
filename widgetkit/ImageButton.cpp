/*
 * Lays out, draws and tracks a push button with a picture and a text. SetButtonImage and OnSize
 * run ReCalculateSettings, which keeps the image, text and focus rectangles that DrawItem later
 * reads. OnPaint fills a draw structure from the window's state and passes it to DrawItem, so both
 * ways of drawing share one routine. The mouse handlers track a press themselves under capture,
 * with m_bTracking telling that it began here and m_bPushed that the cursor was last seen inside.
 */
#include "widgetkit/ImageButton.h"

#include "platform/gdi/bitmaprows.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <vector>


CImageButton::CImageButton() : m_clrText(GetSysColor(COLOR_WINDOWTEXT)) {}

int CImageButton::SetButtonImage(UINT bitmapId, COLORREF maskColor)
{
    // The old pictures go first, so a failure below leaves the button without an image rather than
    // with half of a new one.
    m_bImageLoaded = false;
    m_imageList.DeleteImageList();
    m_bitmap.DeleteObject();
    m_disabledBitmap.DeleteObject();
    m_clrMask = maskColor;
    if (!m_bitmap.LoadBitmap(bitmapId))
        return 0;
    m_bitmap.GetBitmap(&m_bitmapInfo);
    const int width = m_bitmapInfo.bmWidth;
    if (!m_imageList.Create(width, width, ILC_MASK | ILC_COLORDDB, 1, 1) || m_imageList.Add(&m_bitmap, maskColor) < 0) {
        m_imageList.DeleteImageList();
        m_bitmap.DeleteObject();
        return 0;
    }
    // The disabled picture: the same bitmap with its transparent colour
    // white, which the embossing leaves out.
    int w = 0, h = 0;
    std::vector<DWORD> rows;
    // When the rows can't be read the disabled picture stays empty, and DrawItem then shows a
    // disabled button without one. The comparison ignores the top byte of a pixel.
    if (gdi::ReadBitmapRows(m_bitmap, w, h, rows)) {
        const DWORD mask = gdi::RowPixelOf(maskColor);
        for (DWORD& pixel : rows)
            if ((pixel & 0x00FFFFFF) == mask)
                pixel = 0x00FFFFFF;
        m_disabledBitmap.Attach(gdi::CreateBitmapOfRows(w, h, rows));
    }
    // Has to be set before the layout, which takes the image size as 0 by 0 while it is false.
    m_bImageLoaded = true;
    ReCalculateSettings();
    if (GetSafeHwnd())
        Invalidate(TRUE);
    return 1;
}

// Places the image first, since the text gets the room it leaves. With a client area of 100 by 40,
// a 16 by 16 image and the default style, the image is at (6, 12, 22, 28), the text at (28, 6, 94,
// 34) and the focus rectangle at (26, 4, 96, 36).
void CImageButton::ReCalculateSettings()
{
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    const int w = m_bImageLoaded ? m_bitmapInfo.bmWidth : 0;
    const int h = m_bImageLoaded ? m_bitmapInfo.bmHeight : 0;
    const DWORD style = m_nAlignStyle;
    m_rectImage = CRect(6, 6, 6 + w, 6 + h);
    if (style & kImageRight)
        m_rectImage = CRect(W - w - 6, m_rectImage.top, W - 6, m_rectImage.bottom);
    // Centring down wins over kImageBottom when both are set. An image as tall as the button or
    // taller keeps its top at 6.
    if (style & kCentreVertically) {
        if (H > h) {
            const int top = std::max(4, (H - h) / 2);
            m_rectImage = CRect(m_rectImage.left, top, m_rectImage.right, top + h);
        }
    } else if (style & kImageBottom) {
        const int top = std::max(6, H - h - 6);
        m_rectImage = CRect(m_rectImage.left, top, m_rectImage.right, top + h);
    }
    if ((style & kCentreHorizontally) && W > w) {
        const int left = std::max(4, (W - w) / 2);
        m_rectImage = CRect(left, m_rectImage.top, left + w, m_rectImage.bottom);
    }
    m_rectText = m_rectFocus = CRect(0, 0, 0, 0);
    if (!(style & kHasText))
        return;
    // The text's rectangle 6 pixels in, the focus rectangle 4.
    auto place = [&](int inset) {
        CRect r;
        if (style & kCentreVertically) {
            r.top = inset;
            r.bottom = H - inset;
        } else if (style & kImageBottom) {
            r.top = inset;
            r.bottom = m_rectImage.top - inset;
        } else {
            r.top = m_rectImage.bottom + inset;
            r.bottom = H - inset;
        }
        if ((style & kCentreVertically) && !(style & kImageRight)) {
            r.left = m_rectImage.right + inset;
            r.right = W - inset;
        } else if (style & kCentreVertically) {
            r.left = inset;
            r.right = m_rectImage.left - inset;
        } else {
            r.left = inset;
            r.right = W - inset;
        }
        return r;
    };
    m_rectText = place(6);
    m_rectFocus = place(4);
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (!drawItem || drawItem->CtlType != ODT_BUTTON)
        return;
    HDC dc = drawItem->hDC;
    CDC cdc;
    cdc.Attach(dc);
    CWnd* parent = GetParent();
    HFONT font = parent && parent->GetFont() ? parent->GetFont() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ oldFont = SelectObject(dc, font);
    const bool focus = (drawItem->itemState & ODS_FOCUS) != 0;
    const bool pressed = (drawItem->itemState & ODS_SELECTED) != 0;
    const bool disabled = (drawItem->itemState & ODS_DISABLED) != 0;
    CRect item = drawItem->rcItem;
    FillSolidRect(dc, item, GetSysColor(COLOR_3DFACE));
    CRect inner = item;
    // The focus takes the outermost pixel for a black frame, so the button's own edge moves in by
    // one.
    if (focus)
        inner.DeflateRect(1, 1);
    if (!pressed) {
        RECT frame = inner;
        DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    if (!disabled) {
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        if (focus)
            FrameRect(dc, &item, black);
        if (pressed)
            FrameRect(dc, &inner, black);
    }
    // Without kFocusAroundText the focus rectangle follows the button's edge, 3 pixels in.
    CRect focusRect = item;
    if (m_nAlignStyle & kFocusAroundText)
        focusRect = m_rectFocus;
    else
        focusRect.DeflateRect(3, 3);
    if (focus)
        DrawFocusRect(dc, &focusRect);
    if (drawItem->itemAction & ODA_FOCUS)
        DrawFocusRect(dc, &focusRect);
    if (m_bImageLoaded) {
        CPoint at = m_rectImage.TopLeft();
        // Image and text both move by one pixel while pressed, so they must keep the same offset.
        if (pressed)
            at.Offset(1, 1);
        if (!disabled)
            m_imageList.Draw(&cdc, 0, at, ILD_TRANSPARENT);
        else if (m_disabledBitmap.GetSafeHandle())
            DrawState(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(static_cast<HBITMAP>(m_disabledBitmap)), 0, at.x, at.y,
                      0, 0, DST_BITMAP | DSS_DISABLED);
    }
    const std::string text = GetWindowText();
    if (!text.empty() && (m_nAlignStyle & kHasText)) {
        CRect textRect = m_rectText;
        if (pressed)
            textRect.OffsetRect(1, 1);
        // DT_CALCRECT only measures, and into a copy, so textRect keeps its place. Text 13 high in
        // a rectangle from 6 to 34 gets its top at 6 + 15 / 2 = 13.
        RECT measured = textRect;
        DrawTextA(dc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_CENTER | DT_CALCRECT);
        const int top = textRect.top + (textRect.Height() - (measured.bottom - measured.top)) / 2;
        SetBkMode(dc, TRANSPARENT);
        auto draw = [&](int dx, int dy, COLORREF color) {
            RECT r{textRect.left + dx, top + dy, textRect.right + dx, textRect.bottom + dy};
            ::SetTextColor(dc, color);
            DrawTextA(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER);
        };
        // The light copy goes first, one pixel down and right, so that the grey text covers it and
        // leaves only an engraved edge.
        if (disabled) {
            draw(1, 1, GetSysColor(COLOR_WINDOW));
            draw(0, 0, GetSysColor(COLOR_GRAYTEXT));
        } else {
            draw(0, 0, m_clrText);
        }
    }
    // The DC belongs to the caller: its font is put back, and the wrapper lets go of the handle
    // before it goes out of scope.
    SelectObject(dc, oldFont);
    cdc.Detach();
}

void CImageButton::OnPaint()
{
    // What WM_DRAWITEM would bring, drawn by the button itself.
    CPaintDC dc(this);
    // DrawItem can rely only on the fields filled in here; one it newly reads has to be set here
    // too.
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = GetDlgCtrlID();
    // A focus change repaints the whole button here, as the platform's
    // WM_SETFOCUS handling ends in.
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (m_bPushed ? ODS_SELECTED : 0) | (IsWindowEnabled() ? 0 : ODS_DISABLED) |
                     (CWnd::GetFocus() == this ? ODS_FOCUS : 0);
    item.hwndItem = GetSafeHwnd();
    item.hDC = dc.GetSafeHdc();
    GetClientRect(&item.rcItem);
    DrawItem(&item);
}

void CImageButton::OnSize(UINT type, int cx, int cy)
{
    CButton::OnSize(type, cx, cy);
    // The rectangles depend on the client size, so they are renewed before the repaint that uses
    // them.
    ReCalculateSettings();
    Invalidate(TRUE);
}

void CImageButton::OnSetFocus(CWnd* oldFocus)
{
    CButton::OnSetFocus(oldFocus);
    Invalidate(TRUE);
}

void CImageButton::OnLButtonDown(UINT, CPoint)
{
    m_bPushed = m_bTracking = true;
    // With the capture, moves and the release arrive even when the cursor has left the button.
    SetCapture();
    Invalidate(TRUE);
}

void CImageButton::OnMouseMove(UINT, CPoint point)
{
    if (!m_bTracking)
        return;
    CRect client;
    GetClientRect(&client);
    const bool inside = client.PtInRect(point) != FALSE;
    // Repaints only when the cursor crosses the edge: dragging out raises the button, dragging
    // back in presses it again.
    if (inside != m_bPushed) {
        m_bPushed = inside;
        Invalidate(TRUE);
    }
}

void CImageButton::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bTracking)
        return;
    m_bTracking = false;
    ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    // A click needs the button still shown as pushed and the release point inside it.
    const bool clicked = m_bPushed && client.PtInRect(point);
    m_bPushed = false;
    Invalidate(TRUE);
    // Sent last, with the pushed state already cleared, because the parent's handler runs within
    // this call and may change or destroy the button.
    if (clicked && GetParent())
        GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

LRESULT CImageButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // DrawItem reads the face and grey colours, and OnPaint the enabled state, at each paint, so a
    // repaint brings both up to date.
    case WM_SYSCOLORCHANGE: Invalidate(TRUE); return 0;
    case WM_ENABLE: Invalidate(TRUE); return 0;
    default: return CButton::WindowProc(message, wParam, lParam);
    }
}
