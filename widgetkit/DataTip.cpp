/*
 * Shows a text window over an owner once the mouse has rested on one spot for the delay. Set
 * stores the text and the screen spot and starts the timer; OnTimer compares the cursor with the
 * spot and calls Display, which measures the text, places the window and captures the mouse. From
 * then on a move out of the hover square, a key or a button press ends in Hide. At most one tip is
 * on screen, held in s_pCurrent, which all tips and the keyboard hook share. Create must come
 * before Set, which does nothing without an owner.
 */
#include "widgetkit/DataTip.h"

#include "platform/ui/keyboard.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <sstream>

short TFXDataTip::s_nCount = 0;
TFXDataTip* TFXDataTip::s_pCurrent = nullptr;
short TFXDataTip::s_nDelay = 500;
int TFXDataTip::s_nHook = 0;

namespace {

// The shared font: the variable-width stock font's record.
HFONT SharedFont()
{
    // Made on the first call and kept for all tips. Users only select it into a DC and select the
    // old font back; deleting it would take the font from every other tip.
    static HFONT font = [] {
        LOGFONTA logfont{};
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(logfont), &logfont);
        return CreateFontIndirectA(&logfont);
    }();
    return font;
}

// Yields at least one line, so a caller may take front(): an empty text gives one empty line. A
// line break at the very end adds no line, so "a\n" gives one line and "a\n\nb" gives three.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

// A window given as the owner.
class CWndOwner : public IDataTipOwner {
public:
    // Keeps the handle, not the pointer, and looks the window up on each call. Once the window is
    // gone the client area comes back as 0 x 0, and Set then turns down every point.
    explicit CWndOwner(CWnd* owner) : m_hOwner(owner->GetSafeHwnd()) {}
    RECT GetClientRect() const override
    {
        RECT client{};
        if (CWnd* owner = CWnd::FromHandlePermanent(m_hOwner))
            owner->GetClientRect(&client);
        return client;
    }
    POINT ClientToScreen(POINT point) const override
    {
        if (CWnd* owner = CWnd::FromHandlePermanent(m_hOwner))
            owner->ClientToScreen(&point);
        return point;
    }
    void ForwardMouse(UINT message, WPARAM flags, POINT screenPoint) override
    {
        CWnd* owner = CWnd::FromHandlePermanent(m_hOwner);
        if (!owner)
            return;
        owner->ScreenToClient(&screenPoint);
        owner->SendMessage(message, flags, MakePointParam(screenPoint.x, screenPoint.y));
    }

private:
    HWND m_hOwner;
};

}  // namespace

TFXDataTip::TFXDataTip()
{
    ++s_nCount;
    Initialise();
}

TFXDataTip::~TFXDataTip()
{
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
    // The last tip takes the hook away. Zeroing s_nHook lets Initialise install it again when
    // another tip is made later.
    if (--s_nCount == 0 && s_nHook) {
        RemoveKeyboardHook(s_nHook);
        s_nHook = 0;
    }
}

void TFXDataTip::Initialise()
{
    SharedFont();
    // One hook serves all tips, because its callback reads s_pCurrent when the key arrives instead
    // of binding to the tip that installed it.
    if (!s_nHook) {
        // Every key hides the tip on screen and goes on as it would.
        s_nHook = AddKeyboardHook([](UINT) {
            if (s_pCurrent)
                s_pCurrent->Hide();
        });
    }
}

BOOL TFXDataTip::Create(CWnd* owner)
{
    if (!owner)
        return FALSE;
    return Create(std::make_unique<CWndOwner>(owner));
}

BOOL TFXDataTip::Create(std::unique_ptr<IDataTipOwner> owner)
{
    m_pOwner = std::move(owner);
    // Shown without taking the focus from where the user types.
    m_bCreated = CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, WS_POPUP | WS_BORDER, std::string(),
                          CRect(0, 0, 10, 10), nullptr, 0) != FALSE;
    return m_bCreated ? TRUE : FALSE;
}

BOOL TFXDataTip::DestroyWindow()
{
    KillTimer(kTimer);
    m_bPending = false;
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
    m_bCreated = false;
    return CWnd::DestroyWindow();
}

void TFXDataTip::Set(POINT point, const std::string& text)
{
    if (!m_bOn || !m_pOwner)
        return;
    const RECT client = m_pOwner->GetClientRect();
    if (point.x < client.left || point.y < client.top || point.x >= client.right || point.y >= client.bottom)
        return;
    const POINT spot = m_pOwner->ClientToScreen(point);
    // The spot survives Hide, so a tip that was hidden does not come back for the same point, and
    // a new text for that point is not stored either. A different point has to come first.
    if (spot.x == m_spot.x && spot.y == m_spot.y)
        return;
    m_strText = text;
    m_spot = spot;
    // Restarts the delay, so while the mouse moves only the last spot set can still be shown.
    KillTimer(kTimer);
    SetTimer(kTimer, static_cast<UINT>(s_nDelay));
    m_bPending = true;
}

void TFXDataTip::Hide()
{
    if (!m_bCreated)
        return;
    ShowWindow(SW_HIDE);
    KillTimer(kTimer);
    m_bPending = false;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

POINT TFXDataTip::CursorPos() const
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    return cursor;
}

void TFXDataTip::OnTimer(UINT_PTR id)
{
    if (id != kTimer)
        return;
    // A window timer repeats until it is killed; this makes it fire once for each Set.
    KillTimer(kTimer);
    m_bPending = false;
    const POINT cursor = CursorPos();
    if (cursor.x == m_spot.x && cursor.y == m_spot.y)
        Display();
}

void TFXDataTip::Display()
{
    if (!m_bCreated)
        return;
    if (s_pCurrent)
        s_pCurrent->Hide();
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, SharedFont());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Room from the spot to the right screen edge, less one widest character. A line wider than
    // this wraps.
    const int space = screenWidth - metrics.tmMaxCharWidth - m_spot.x;
    m_nLines = 0;
    m_nCharsPerLine = 0;
    int widest = 0;
    int lineHeight = 0;
    bool wraps = false;
    for (const std::string& line : SplitLines(m_strText)) {
        SIZE size{};
        GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
        lineHeight = std::max<int>(lineHeight, size.cy);
        widest = std::max<int>(widest, size.cx);
        if (size.cx > space) {
            wraps = true;
            // At least 1, since it is a divisor here and the cut length in GetPaintedLines. With
            // 300 pixels of room and an average width of 6 it is 50, and a line of 120 characters
            // counts as (120 + 49) / 50 = 3 lines.
            m_nCharsPerLine = std::max<int>(1, space / std::max<LONG>(1, metrics.tmAveCharWidth));
            const int length = static_cast<int>(line.size());
            m_nLines += (length + m_nCharsPerLine - 1) / m_nCharsPerLine;
        } else {
            ++m_nLines;
        }
    }
    if (lineHeight == 0)
        lineHeight = metrics.tmHeight;
    SelectObject(dc, oldFont);
    ::ReleaseDC(nullptr, dc);
    const int width = wraps ? screenWidth - m_spot.x - 2 * metrics.tmMaxCharWidth : widest;
    CRect place(m_spot.x, m_spot.y, m_spot.x + width, m_spot.y + m_nLines * lineHeight);
    place.InflateRect(4, 2);
    place.OffsetRect(m_offset.x, m_offset.y);
    if (place.bottom > screenHeight)
        place.OffsetRect(0, screenHeight - place.bottom);
    // With the capture the window also gets moves outside itself, which OnMouseMove needs in order
    // to see the mouse leave the spot.
    SetCapture();
    SetWindowPos(wndTopMost, place.left, place.top, place.Width(), place.Height(), SWP_NOACTIVATE);
    ShowWindow(SW_SHOWNOACTIVATE);
    s_pCurrent = this;
    // PtInRect leaves out the right and bottom edges, so a spot at x = 100 keeps the tip from 98
    // to 101.
    m_hoverRect = CRect(m_spot.x - 2, m_spot.y - 2, m_spot.x + 2, m_spot.y + 2);
    Invalidate(TRUE);
}

std::vector<std::string> TFXDataTip::GetPaintedLines() const
{
    std::vector<std::string> painted;
    for (std::string line : SplitLines(m_strText)) {
        // The count is 0 unless Display met a line that is too wide. With 10 characters a line,
        // "hello brave world" is cut after the blank at index 5, then again, giving "hello ",
        // "brave " and "world". The cut stays at 1 or more, so the loop ends.
        while (m_nCharsPerLine > 0 && static_cast<int>(line.size()) > m_nCharsPerLine) {
            std::size_t cut = static_cast<std::size_t>(m_nCharsPerLine);
            // Not inside a word when a blank lies within the six before.
            if (line[cut - 1] != ' ') {
                for (std::size_t back = 1; back <= 6 && back < cut; ++back) {
                    if (line[cut - 1 - back] == ' ') {
                        cut -= back;
                        break;
                    }
                }
            }
            painted.push_back(line.substr(0, cut));
            line = line.substr(cut);
        }
        painted.push_back(line);
    }
    return painted;
}

void TFXDataTip::OnPaint()
{
    CPaintDC paint(this);
    HDC dc = paint.GetSafeHdc();
    CRect client;
    GetClientRect(&client);
    FillSolidRect(dc, client, GetSysColor(COLOR_INFOBK));
    HGDIOBJ oldFont = SelectObject(dc, SharedFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    const std::vector<std::string> lines = GetPaintedLines();
    if (lines.size() < 2) {
        const UINT oldAlign = SetTextAlign(dc, TA_CENTER | TA_TOP);
        TextOutA(dc, client.Width() / 2, 1, lines.front().c_str(), static_cast<int>(lines.front().size()));
        SetTextAlign(dc, oldAlign);
    } else {
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        int y = 1;
        for (const std::string& line : lines) {
            // From the left edge, inside the margin the window was widened by.
            TextOutA(dc, 3, y, line.c_str(), static_cast<int>(line.size()));
            y += metrics.tmHeight;
        }
    }
    SelectObject(dc, oldFont);
}

void TFXDataTip::OnMouseMove(UINT, CPoint point)
{
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    TrackMouse(screen);
}

bool TFXDataTip::PassOnButton(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_CANCELMODE: break;
    default: return false;
    }
    // Hiding first releases the capture, so the owner can take it while handling the press.
    // WM_CANCELMODE only hides; it carries no point to pass on.
    Hide();
    if (message != WM_CANCELMODE && m_pOwner) {
        // The coordinates are relative to the tip and signed: under capture a press left of or
        // above it is negative.
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(&screen);
        m_pOwner->ForwardMouse(message, wParam, screen);
    }
    return true;
}

void TFXDataTip::TrackMouse(POINT screenPoint)
{
    if (s_pCurrent == this && !m_hoverRect.PtInRect(CPoint(screenPoint.x, screenPoint.y)))
        Hide();
}

LRESULT TFXDataTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The face hands the mouse straight to the window (past
    // PreTranslateMessage), the captured mouse included.
    if (PassOnButton(message, wParam, lParam))
        return 0;
    return CWnd::WindowProc(message, wParam, lParam);
}
