/*
 * Shows and edits a signed time span held as one number of days. An edit by key, digit or spin
 * button splits the size of that number with GetFields, changes one field and hands all three to
 * SetFields, which restores the sign, clamps, stores and tells the parent through Changed.
 * Painting and clicks share Pieces and Layout, so a click is measured against the same rectangles
 * that were drawn. Digits typed so far wait in m_strTyped, which has to be cleared when the
 * current field or the value changes by other means.
 */
#include "platform/ui/durationctrl.h"

#include "platform/ui/keyboard.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kLimitDays = 3615897.0;
constexpr LONG kMinutesADay = 24 * 60;
constexpr int kSpinWidth = 16;
constexpr int kMargin = 2;

// Drawing, hit testing and automatic sizing all take the font from here; a different font in one
// of them would put the fields out of place.
HFONT FontOf(const CWnd& window)
{
    return window.GetFont() ? window.GetFont() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::string TwoDigits(long value)
{
    char text[24];
    // Two digits at least, not at most: 5 gives "05", while 123 hours stay "123".
    std::snprintf(text, sizeof text, "%02ld", value);
    return text;
}

}  // namespace

CBCGPDurationCtrl::CBCGPDurationCtrl()
    : m_clrText(GetSysColor(COLOR_WINDOWTEXT)), m_clrBack(GetSysColor(COLOR_WINDOW))
{
}

CBCGPDurationCtrl::~CBCGPDurationCtrl() = default;

void CBCGPDurationCtrl::SetDuration(const COleDateTimeSpan& span, BOOL redraw)
{
    // The status is kept beside the number, so an invalid or null span comes back from GetDuration
    // as such. The parent is not told, since this is the owner's change and not the user's.
    m_status = span.GetStatus();
    m_dDays = std::max(-kLimitDays, std::min(kLimitDays, span.GetTotalDays()));
    m_strTyped.clear();
    if (redraw && GetSafeHwnd())
        Invalidate();
}

COleDateTimeSpan CBCGPDurationCtrl::GetDuration() const
{
    COleDateTimeSpan span(m_dDays);
    span.SetStatus(m_status);
    return span;
}

void CBCGPDurationCtrl::SetState(UINT flags, UINT mask)
{
    m_nState = (m_nState & ~mask) | (flags & mask);
    // The current field must be one that shows. With the days hidden, field 0 becomes 1; with the
    // clock hidden, field 1 or 2 becomes 0.
    if (!HasField(m_nField))
        m_nField = HasField(1) ? 1 : 0;
    // The spin button needs a parent window, so a DRTN_SPIN set before creation only stays in
    // m_nState until OnCreate calls here again.
    if (GetSafeHwnd() && (m_nState & DRTN_SPIN) && !m_pSpin) {
        CRect client;
        GetClientRect(&client);
        m_pSpin = std::make_unique<CSpinButtonCtrl>();
        m_pSpin->CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(client.right - kSpinWidth, 0, client.right, client.bottom), this, 1);
        // The range leaves one step on either side of the resting position 0, which is all
        // OnVScroll needs to read a direction.
        m_pSpin->SetRange32(-1, 1);
    } else if (m_pSpin && !(m_nState & DRTN_SPIN)) {
        m_pSpin.reset();
    }
    if (GetSafeHwnd())
        Invalidate();
}

void CBCGPDurationCtrl::SetTextColor(COLORREF color, BOOL redraw)
{
    m_clrText = color;
    if (redraw && GetSafeHwnd())
        Invalidate();
}

void CBCGPDurationCtrl::SetBackgroundColor(COLORREF color, BOOL redraw)
{
    m_clrBack = color;
    if (redraw && GetSafeHwnd())
        Invalidate();
}

bool CBCGPDurationCtrl::HasField(int field) const
{
    const bool days = (m_nState & DRTN_DAYS) != 0;
    // With neither bit set the clock still shows, so there is at least one field to edit.
    const bool clock = (m_nState & DRTN_HOURS_MINS) != 0 || !days;
    return field == 0 ? days : clock;
}

std::vector<CBCGPDurationCtrl::Piece> CBCGPDurationCtrl::Pieces() const
{
    // Rounding to whole minutes removes the fraction error of a value kept in days. A span of 2
    // days 3.5 hours is 3090 minutes: 2 days, 3 hours, 30 minutes.
    const long long total = std::llround(std::fabs(m_dDays) * kMinutesADay);
    const long days = static_cast<long>(total / kMinutesADay);
    const long minutes = static_cast<long>(total % 60);
    // Without a days field the hours carry the whole span, so the same 3090 minutes read "51:30".
    const long hours = HasField(0) ? static_cast<long>((total % kMinutesADay) / 60) : static_cast<long>(total / 60);
    std::vector<Piece> pieces;
    // The sign depends on the rounded size too, so a negative span of less than half a minute does
    // not show as "-00:00".
    if (m_dDays < 0 && total > 0)
        pieces.push_back({-1, "-", CRect()});
    if (HasField(0)) {
        pieces.push_back({0, std::to_string(days), CRect()});
        pieces.push_back({-1, " " + m_strDaysLabel + (HasField(1) ? " " : ""), CRect()});
    }
    if (HasField(1)) {
        pieces.push_back({1, TwoDigits(hours), CRect()});
        pieces.push_back({-1, ":", CRect()});
        pieces.push_back({2, TwoDigits(minutes), CRect()});
    }
    return pieces;
}

std::string CBCGPDurationCtrl::GetText() const
{
    std::string text;
    for (const Piece& piece : Pieces())
        text += piece.text;
    return text;
}

std::vector<CBCGPDurationCtrl::Piece> CBCGPDurationCtrl::Layout(HDC dc, const CRect& rect) const
{
    std::vector<Piece> pieces = Pieces();
    // Pieces follow one another from the left edge, and only rect.left decides where they start.
    // The widths come from the font now selected into the DC, so the caller selects it first.
    int x = rect.left + kMargin;
    for (Piece& piece : pieces) {
        SIZE size{};
        GetTextExtentPoint32A(dc, piece.text.c_str(), static_cast<int>(piece.text.size()), &size);
        piece.rect = CRect(x, rect.top, x + size.cx, rect.bottom);
        x += size.cx;
    }
    return pieces;
}

void CBCGPDurationCtrl::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (!drawItem || !drawItem->hDC)
        return;
    HDC dc = drawItem->hDC;
    const CRect rect = drawItem->rcItem;
    FillSolidRect(dc, rect, m_clrBack);
    // The DC may belong to an owner, so its font, background mode and text colour are put back at
    // the end.
    HGDIOBJ oldFont = SelectObject(dc, FontOf(*this));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = ::SetTextColor(dc, m_clrText);
    for (const Piece& piece : Layout(dc, rect)) {
        CRect place = piece.rect;
        // Labels have field -1, which m_nField does not take, so they are not highlighted.
        const bool current = m_bFocused && piece.field == m_nField;
        if (current)
            FillSolidRect(dc, place, GetSysColor(COLOR_HIGHLIGHT));
        ::SetTextColor(dc, current ? GetSysColor(COLOR_HIGHLIGHTTEXT) : m_clrText);
        DrawTextA(dc, piece.text.c_str(), static_cast<int>(piece.text.size()), &place, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    ::SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

int CBCGPDurationCtrl::OnCreate(LPCREATESTRUCT create)
{
    if (CButton::OnCreate(create) == -1)
        return -1;
    // The state itself stays the same; the call creates the spin button now that there is a window
    // to hold it.
    SetState(m_nState, DRTN_SPIN);
    return 0;
}

void CBCGPDurationCtrl::OnPaint()
{
    CPaintDC dc(this);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = GetDlgCtrlID();
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (m_bFocused ? ODS_FOCUS : 0) | (IsWindowEnabled() ? 0 : ODS_DISABLED);
    item.hwndItem = GetSafeHwnd();
    item.hDC = dc.GetSafeHdc();
    CRect client;
    GetClientRect(&client);
    // DrawItem fills the rectangle it is given, so the spin button's strip is left out of it.
    if (m_pSpin)
        client.right -= kSpinWidth;
    item.rcItem = client;
    DrawItem(&item);
}

void CBCGPDurationCtrl::AdjustControl(CRect rect, BOOL redraw)
{
    if (!GetSafeHwnd())
        return;
    if (m_bAutoResize) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(FontOf(*this));
        const CSize text = dc.GetTextExtent(GetText().c_str());
        // The font is taken out again before the DC is destroyed at the end of the block.
        dc.SelectObject(old);
        // A text 70 pixels wide with a spin button gives 70 + 4 + 16 = 90; the width passed in is
        // ignored.
        rect.right = rect.left + text.cx + 2 * kMargin + (m_pSpin ? kSpinWidth : 0);
    }
    MoveWindow(rect, redraw);
    // The spin button is a child, so its place is relative to this control and rect.left does not
    // enter into it.
    if (m_pSpin)
        m_pSpin->MoveWindow(CRect(rect.Width() - kSpinWidth, 0, rect.Width(), rect.Height()));
}

void CBCGPDurationCtrl::SetFields(LONG days, int hours, int minutes)
{
    // The fields hold the size without its sign, so the sign comes from the old value: stepping
    // the days of -2 up gives -3.
    const double sign = m_dDays < 0 ? -1.0 : 1.0;
    const double total = static_cast<double>(days) * kMinutesADay + hours * 60.0 + minutes;
    const double newDays = std::max(-kLimitDays, std::min(kLimitDays, sign * total / kMinutesADay));
    // An invalid or null span goes on even when the number is the same, so that the edit makes it
    // valid and the parent hears of it.
    if (newDays == m_dDays && m_status == COleDateTimeSpan::valid)
        return;   // a step against a limit changes nothing to tell
    m_dDays = newDays;
    m_status = COleDateTimeSpan::valid;
    Changed();
}

void CBCGPDurationCtrl::Changed()
{
    if (!GetSafeHwnd())
        return;
    Invalidate();
    // SendMessage returns after the parent has handled the message, so the new value and status
    // must be stored before this call for GetDuration to answer them.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CBCGPDurationCtrl::GetFields(LONG& days, int& hours, int& minutes) const
{
    // Rounded as in Pieces, so an edit starts from the numbers on screen. Hours and minutes are
    // filled in even when the clock is hidden, which lets a step of the days keep them.
    const long long total = std::llround(std::fabs(m_dDays) * kMinutesADay);
    days = static_cast<LONG>(total / kMinutesADay);
    hours = static_cast<int>((total % kMinutesADay) / 60);
    minutes = static_cast<int>(total % 60);
    if (!HasField(0)) {
        hours = static_cast<int>(std::min<long long>(total / 60, 1LL << 30));
        days = 0;
    }
}

void CBCGPDurationCtrl::StepField(int delta)
{
    LONG days = 0;
    int hours = 0, minutes = 0;
    GetFields(days, hours, minutes);
    switch (m_nField) {
    case 0: days = std::max<LONG>(0, std::min<LONG>(static_cast<LONG>(kLimitDays), days + delta)); break;
    case 1:
        hours += delta;
        // Beside a days field the hours wrap without touching the days: 23 up gives 0, 0 down
        // gives 23. Alone they grow freely and stop at 0.
        if (HasField(0))
            hours = (hours + 24) % 24;
        hours = std::max(0, hours);
        break;
    // Minutes wrap with no carry into the hours: 59 up gives 0. Adding 60 keeps the remainder from
    // going negative on a step down from 0.
    default: minutes = (minutes + delta + 60) % 60; break;
    }
    m_strTyped.clear();
    SetFields(days, hours, minutes);
}

void CBCGPDurationCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    (void)repeat;
    (void)flags;
    // The fields that show, in screen order, so Left, Right and a full field pass over hidden
    // ones.
    std::vector<int> fields;
    for (int field = 0; field < 3; ++field) {
        if (HasField(field))
            fields.push_back(field);
    }
    const auto at = std::find(fields.begin(), fields.end(), m_nField);
    const std::size_t index = at == fields.end() ? 0 : static_cast<std::size_t>(at - fields.begin());
    // 10 stands for a key that is no digit.
    UINT digit = 10;
    if (key >= '0' && key <= '9')
        digit = key - '0';
    else if (key >= 0x60 && key <= 0x69)   // the number pad's digits
        digit = key - 0x60;
    switch (key) {
    case VK_LEFT:
        if (index > 0)
            m_nField = fields[index - 1];
        m_strTyped.clear();
        Invalidate();
        return;
    case VK_RIGHT:
        if (index + 1 < fields.size())
            m_nField = fields[index + 1];
        m_strTyped.clear();
        Invalidate();
        return;
    case VK_UP: StepField(1); return;
    case VK_DOWN: StepField(-1); return;
    default: break;
    }
    if (digit > 9)
        return;
    // Digits fill the field; a field that is full goes on to the next.
    LONG days = 0;
    int hours = 0, minutes = 0;
    GetFields(days, hours, minutes);
    m_strTyped.push_back(static_cast<char>('0' + digit));
    const long limit = m_nField == 0 ? static_cast<long>(kLimitDays) : m_nField == 1 ? (HasField(0) ? 23 : 99999) : 59;
    long value = std::stol(m_strTyped);
    // A digit that would pass the limit starts the field over: with days shown, 2 then 5 in the
    // hours would be 25, so the hours become 5. This also keeps the typed number small enough for
    // std::stol.
    if (value > limit) {
        m_strTyped = std::string(1, static_cast<char>('0' + digit));
        value = static_cast<long>(digit);
    }
    if (m_nField == 0)
        days = value;
    else if (m_nField == 1)
        hours = static_cast<int>(value);
    else
        minutes = static_cast<int>(value);
    // Two digits fill the minutes, and the hours beside a days field, so 0 then 7 enters 7 and
    // moves on. Days and whole hours have no fixed length and wait for Right or a click.
    const bool full = m_nField == 2 ? m_strTyped.size() >= 2 : (m_nField == 1 && HasField(0) && m_strTyped.size() >= 2);
    SetFields(days, hours, minutes);
    if (full) {
        m_strTyped.clear();
        if (index + 1 < fields.size())
            m_nField = fields[index + 1];
    }
}

void CBCGPDurationCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    SetFocus();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(FontOf(*this));
    CRect client;
    GetClientRect(&client);
    int nearest = -1;
    int distance = 1 << 30;
    for (const Piece& piece : Layout(dc.GetSafeHdc(), client)) {
        if (piece.field < 0)
            continue;
        // The distance is 0 inside a field. The right edge is exclusive, hence the + 1: between
        // fields at 0-10 and 50-60, a click at 30 is 21 from the first and 20 from the second,
        // which wins. On a tie the left one stays.
        const int away = point.x < piece.rect.left ? piece.rect.left - point.x
                         : point.x >= piece.rect.right ? point.x - piece.rect.right + 1
                                                       : 0;
        if (away < distance) {
            distance = away;
            nearest = piece.field;
        }
    }
    dc.SelectObject(old);
    if (nearest >= 0 && nearest != m_nField) {
        m_nField = nearest;
        m_strTyped.clear();
        Invalidate();
    }
}

void CBCGPDurationCtrl::OnVScroll(UINT code, UINT position, CWnd* scrollBar)
{
    (void)code;
    if (!m_pSpin || scrollBar != m_pSpin.get())
        return;
    // The spin stands at 0 between steps; each step is its sign.
    const int step = static_cast<int>(static_cast<short>(position));
    // Back to the middle, or the spin button would stand at the end of its range with no room for
    // another step the same way.
    m_pSpin->SetPos32(0);
    if (step != 0)
        StepField(step > 0 ? 1 : -1);
}

void CBCGPDurationCtrl::OnSetFocus(CWnd* oldFocus)
{
    (void)oldFocus;
    m_bFocused = true;
    Invalidate();
}

void CBCGPDurationCtrl::OnKillFocus(CWnd* newFocus)
{
    (void)newFocus;
    m_bFocused = false;
    m_strTyped.clear();
    Invalidate();
    // Sent last, when the focus state and typed digits are already cleared, because the parent may
    // end its edit in the handler.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_KILLFOCUS), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}
