/*
 * Draws a flat frame over a combo box and completes typed text from its list. Mouse moves, focus
 * changes and timer ticks do not paint: through DrawCombo they leave a state and two edge colours
 * and invalidate the window, and the next OnPaint hands these to PaintFrame. A paint without such
 * a request takes the state from the cursor and the focus instead. TimerStep, run by mouse moves
 * and by the watch timer, uses m_bDrawnRaised to ask for a change of frame only once.
 */
#include "widgetkit/FlatComboBox.h"

#include "platform/ui/keyboard.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>

namespace {

constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchMs = 10;

}  // namespace

CFlatComboBox::CFlatComboBox() : m_nButtonWidth(GetSystemMetrics(SM_CXHTHUMB))
{
    ReadColors();
    m_clrTopLeft = m_clrBottomRight = m_clrDlgFace;
}

// Sets only the palette. The colours of the frame last asked for are copies, which change at the
// next DrawCombo or at a paint without a pending request.
void CFlatComboBox::ReadColors()
{
    m_clrHilite = GetSysColor(COLOR_3DHIGHLIGHT);
    m_clrShadow = GetSysColor(COLOR_3DSHADOW);
    m_clrDlgFace = GetSysColor(COLOR_3DFACE);
}

void CFlatComboBox::DrawCombo(STATE state, COLORREF topLeft, COLORREF bottomRight)
{
    m_nState = state;
    m_clrTopLeft = topLeft;
    m_clrBottomRight = bottomRight;
    // Drawn on the window at its next paint, which keeps it.
    m_bDrawPending = true;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CFlatComboBox::PaintFrame(CDC* dc) const
{
    HDC hdc = dc->GetSafeHdc();
    CRect rect;
    GetClientRect(&rect);
    Draw3dRect(hdc, rect, m_clrTopLeft, m_clrBottomRight);
    rect.DeflateRect(1, 1);
    const bool enabled = IsWindowEnabled() != FALSE;
    Draw3dRect(hdc, rect, enabled ? m_clrDlgFace : m_clrHilite, enabled ? m_clrDlgFace : m_clrHilite);
    // The drop button: the right part inside that, as wide as a thumb.
    rect.DeflateRect(1, 1);
    CRect button = rect;
    button.left = rect.right - m_nButtonWidth;
    Draw3dRect(hdc, button, m_clrDlgFace, m_clrDlgFace);
    button.DeflateRect(1, 1);
    Draw3dRect(hdc, button, m_clrDlgFace, m_clrDlgFace);
    if (!enabled)
        return;
    // With a client area of 100 by 20 and a thumb width of 16 the button is now (83, 2, 97, 18).
    // Normal adds a second outline starting at 82; pressed moves it to (84, 3, 98, 19) and swaps
    // the raised colours.
    button.InflateRect(0, 1);
    switch (m_nState) {
    case FC_NORMAL:
        Draw3dRect(hdc, button, m_clrHilite, m_clrHilite);
        button.left -= 1;
        Draw3dRect(hdc, button, m_clrHilite, m_clrHilite);
        break;
    case FC_RAISED: Draw3dRect(hdc, button, m_clrHilite, m_clrShadow); break;
    case FC_PRESSED:
        button.OffsetRect(1, 1);
        Draw3dRect(hdc, button, m_clrShadow, m_clrHilite);
        break;
    }
}

void CFlatComboBox::OnPaint()
{
    // What the desktop drew of the combo box is there already; the styles
    // that would give it a 3-D border go, and the frame goes on top.
    ModifyStyleEx(WS_EX_CLIENTEDGE | 0x00020000 /* WS_EX_STATICEDGE */ | 0x00000001 /* WS_EX_DLGMODALFRAME */, 0);
    CPaintDC dc(this);
    // A request is painted once as it stands. Any other paint, say after the window was covered,
    // works the state out afresh, so a pressed frame does not outlive its request.
    if (!m_bDrawPending) {
        if (IsCursorOutside() && !m_bHasFocus) {
            m_nState = FC_NORMAL;
            m_clrTopLeft = m_clrBottomRight = m_clrDlgFace;
        } else {
            m_nState = FC_RAISED;
            m_clrTopLeft = m_clrShadow;
            m_clrBottomRight = m_clrHilite;
        }
    }
    m_bDrawPending = false;
    PaintFrame(&dc);
}

// Compares screen coordinates with the whole window, so the cursor over the edit field still
// counts as inside.
bool CFlatComboBox::IsCursorOutside() const
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    return !window.PtInRect(CPoint(cursor.x, cursor.y));
}

void CFlatComboBox::OnMouseMove(UINT flags, CPoint point)
{
    // Setting the same timer id again replaces the running timer, so moves do not pile up timers.
    // The direct step spares the first change a wait for the tick.
    SetTimer(kWatchTimer, kWatchMs);
    TimerStep();
    CComboBox::OnMouseMove(flags, point);
}

void CFlatComboBox::OnLButtonDown(UINT flags, CPoint point)
{
    m_bLButtonDown = true;
    CComboBox::OnLButtonDown(flags, point);
}

void CFlatComboBox::OnLButtonUp(UINT flags, CPoint point)
{
    m_bLButtonDown = false;
    // Drops a pressed frame not painted yet, so that the next paint chooses by cursor and focus.
    m_bDrawPending = false;
    Invalidate(TRUE);
    CComboBox::OnLButtonUp(flags, point);
}

void CFlatComboBox::OnTimer(UINT_PTR id)
{
    if (id == kWatchTimer)
        TimerStep();
    else
        CComboBox::OnTimer(id);
}

void CFlatComboBox::TimerStep()
{
    // A negative key state means the button is down. The watch stops here, and a later mouse move
    // starts it again.
    if (GetKeyState(VK_LBUTTON) < 0) {
        KillTimer(kWatchTimer);
        if (m_bDrawnRaised) {
            DrawCombo(FC_PRESSED, m_clrShadow, m_clrHilite);
            m_bDrawnRaised = false;
        }
        return;
    }
    // While the box has the focus, the mouse leaving neither lowers the frame nor ends the watch.
    if (IsCursorOutside() && !m_bHasFocus) {
        KillTimer(kWatchTimer);
        if (m_bDrawnRaised) {
            DrawCombo(FC_NORMAL, m_clrDlgFace, m_clrDlgFace);
            m_bDrawnRaised = false;
        }
        return;
    }
    if (!m_bDrawnRaised) {
        m_bDrawnRaised = true;
        DrawCombo(FC_RAISED, m_clrShadow, m_clrHilite);
    }
}

void CFlatComboBox::OnSetFocus(CWnd* oldFocus)
{
    m_bHasFocus = true;
    DrawCombo(FC_RAISED, m_clrShadow, m_clrHilite);
    CComboBox::OnSetFocus(oldFocus);
}

void CFlatComboBox::OnKillFocus(CWnd* newFocus)
{
    m_bHasFocus = false;
    DrawCombo(FC_NORMAL, m_clrDlgFace, m_clrDlgFace);
    CComboBox::OnKillFocus(newFocus);
}

void CFlatComboBox::OnEditUpdate()
{
    if (!m_bAutoComplete)
        return;
    const std::string typed = GetWindowText();
    // Read before SelectString, which replaces the text and its selection when it finds an entry.
    const DWORD selection = GetEditSel();
    // Counts characters, not bytes, by leaving out UTF-8 continuation bytes: C3 A9 counts as 1.
    const int length = static_cast<int>(std::count_if(typed.begin(), typed.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    if (SelectString(-1, typed.c_str()) == CB_ERR) {
        SetWindowText(typed);
        if (selection != static_cast<DWORD>(CB_ERR))
            SetEditSel(LOWORD(selection), HIWORD(selection));
    }
    // Typing "Ber" with the caret at 3 and finding "Berlin" selects from 3 on, which marks "lin".
    // With the caret further left the user's selection is put back.
    const bool unread = selection == static_cast<DWORD>(CB_ERR);
    const int end = unread ? length : static_cast<int>(HIWORD(selection));
    // The completed part is marked, so that typing on overwrites it.
    if (unread || end >= length)
        SetEditSel(length, -1);
    else
        SetEditSel(LOWORD(selection), HIWORD(selection));
}

BOOL CFlatComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        switch (HIWORD(wParam)) {
        // The focus may go to the edit field inside the box, and these notifications tell of that
        // as well.
        case CBN_SETFOCUS:
            m_bHasFocus = true;
            DrawCombo(FC_RAISED, m_clrShadow, m_clrHilite);
            return FALSE;
        case CBN_KILLFOCUS:
            m_bHasFocus = false;
            DrawCombo(FC_NORMAL, m_clrDlgFace, m_clrDlgFace);
            return FALSE;
        case CBN_EDITUPDATE: OnEditUpdate(); return FALSE;
        default: break;
        }
    }
    return CComboBox::OnChildNotify(message, wParam, lParam, result);
}

BOOL CFlatComboBox::PreTranslateMessage(MSG* message)
{
    // Alt and a letter would open a menu of the frame behind the box.
    if (message && message->message == WM_SYSCHAR)
        return TRUE;
    return CComboBox::PreTranslateMessage(message);
}

LRESULT CFlatComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOLORCHANGE) {
        ReadColors();
        Invalidate(TRUE);
        return 0;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}
