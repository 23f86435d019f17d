/*
 * Holds the state of the standard dialog controls and makes them from a dialog template. Setters
 * as a rule bring a value into range, store it and call NotifyPeer so that the display can follow.
 * What the user does goes to the parent as WM_COMMAND, WM_NOTIFY or scroll messages. Edit
 * selections count characters while the text is UTF-8 bytes, so ByteOffset and CharacterCount
 * convert between the two. CreateTemplateControls scales each item's place, gets an object from
 * MakeControl and creates its window.
 */
#include "platform/ui/controls.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/listctrl.h"
#include "platform/ui/treectrl.h"
#include "platform/ui/window.h"
#include "platform/wintypes/editmessages.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <strings.h>

namespace {

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return ::strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::mutex g_factoriesMutex;
// Made on first use and never destroyed, so static initialisers elsewhere can register in any
// order. Callers hold g_factoriesMutex while they use the map.
std::map<std::string, ui::ControlFactory, CaseLess>& Factories()
{
    static auto* factories = new std::map<std::string, ui::ControlFactory, CaseLess>;
    return *factories;
}

// The byte offset of the character index in UTF-8 text (its end for an
// index past it or below 0).
std::size_t ByteOffset(const std::string& text, int index)
{
    if (index < 0)
        return text.size();
    std::size_t pos = 0;
    // Each step passes one lead byte and the continuation bytes (10xxxxxx) after it: in "aéb"
    // index 2 gives offset 3, as é takes two bytes.
    for (int i = 0; i < index && pos < text.size(); ++i) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    return pos;
}

int CharacterCount(const std::string& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME& time) const
{
    if (!m_bValid)
        return GDT_NONE;
    time = m_time;
    return GDT_VALID;
}

// Null means no date and succeeds; a date not in the calendar, or outside the years 1601 to 9999,
// is refused and the old one stays.
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time)
{
    if (!time) {
        if (m_bValid) {
            m_bValid = false;
            NotifyPeer(ui::PeerChange::Content);
        }
        return TRUE;
    }
    const int year = time->wYear;
    // The Gregorian rule: 2000 is a leap year and 1900 is not, so 29 February 1900 is refused
    // below.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (time->wMonth < 1 || time->wMonth > 12 || time->wDay < 1 || time->wDay > days[time->wMonth - 1] ||
        year < 1601 || year > 9999)
        return FALSE;
    if (m_bValid && m_time == *time)
        return TRUE;
    m_time = *time;
    m_bValid = true;
    NotifyPeer(ui::PeerChange::Content);
    return TRUE;
}

void CBCGPDateTimeCtrl::SetState(UINT flags, UINT mask)
{
    const UINT state = (m_nState & ~mask) | (flags & mask);
    if (state == m_nState)
        return;
    m_nState = state;
    NotifyPeer(ui::PeerChange::Content);
}

void CBCGPDateTimeCtrl::SetDate(const COleDateTime& date)
{
    if (date.GetStatus() == m_Date.GetStatus() && static_cast<DATE>(date) == static_cast<DATE>(m_Date))
        return;
    m_Date = date;
    NotifyPeer(ui::PeerChange::Content);
}

void CBCGPDateTimeCtrl::SizeToContent()
{
    // The date's and the time's fields at the width the dialog font needs.
    int cx = 16;
    if (m_nState & DTM_DATE)
        cx += 84;
    if (m_nState & DTM_TIME)
        cx += 52;
    CRect rect;
    GetWindowRect(&rect);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&rect);
    // SWP_NOMOVE keeps the position, so only the height of rect matters; with date and time both
    // shown the width is 16 + 84 + 52 = 152.
    SetWindowPos(nullptr, 0, 0, cx, rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CButton::SetCheck(int check)
{
    check = std::clamp(check, BST_UNCHECKED, BST_INDETERMINATE);
    if (check == m_nCheck)
        return;
    m_nCheck = check;
    NotifyPeer(ui::PeerChange::Content);
}

// An owner-drawn button paints nothing itself: it describes its present state in a record and
// leaves the drawing to DrawItem.
void CButton::OnPaint()
{
    if (!IsOwnerDrawn()) {
        CWnd::OnPaint();
        return;
    }
    CPaintDC dc(this);
    DRAWITEMSTRUCT record;
    record.CtlType = ODT_BUTTON;
    record.CtlID = GetDlgCtrlID();
    record.itemAction = ODA_DRAWENTIRE;
    record.itemState = (m_bPushed ? ODS_SELECTED : 0) | (GetFocus() == this ? ODS_FOCUS : 0) |
                       (IsWindowEnabled() ? 0 : ODS_DISABLED);
    record.hwndItem = m_hWnd;
    record.hDC = dc.GetSafeHdc();
    GetClientRect(&record.rcItem);
    DrawItem(&record);
}

void CButton::OnLButtonDown(UINT flags, CPoint point)
{
    if (!IsOwnerDrawn() || !IsWindowEnabled()) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    m_bPushed = true;
    // With the capture, a release outside the button still arrives here and clears m_bPushed.
    SetCapture();
    Invalidate();
}

void CButton::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsOwnerDrawn() || !m_bPushed) {
        CWnd::OnLButtonUp(flags, point);
        return;
    }
    // The pushed state and the capture are given up before the parent hears of the click, as its
    // handler may open a dialog. A release outside the client area is no click.
    m_bPushed = false;
    ReleaseCapture();
    Invalidate();
    RECT client{};
    GetClientRect(&client);
    if (point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom)
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED),
                                reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// Positions are characters and may come in either order: with five characters, (0, -1) selects 0
// to 5 and (4, 2) selects 2 to 4. Afterwards m_nSelStart <= m_nSelEnd holds, which ReplaceSel
// relies on.
void CEdit::SetSel(int start, int end, BOOL)
{
    const int length = CharacterCount(GetWindowText());
    if (start < 0) {
        start = end = length;   // -1 as start takes the selection away
    }
    if (end < 0 || end > length)
        end = length;
    start = std::min(start, length);
    m_nSelStart = std::min(start, end);
    m_nSelEnd = std::max(start, end);
    NotifyPeer(ui::PeerChange::Content);
}

void CEdit::GetSel(int& start, int& end) const
{
    start = m_nSelStart;
    end = m_nSelEnd;
}

// Replacing 1 to 3 of "abcd" with "X" gives "aXd" and the caret at 2. Callers acting for the user
// send EN_UPDATE and EN_CHANGE after it.
void CEdit::ReplaceSel(const char* text, BOOL canUndo)
{
    std::string current = GetWindowText();
    const std::string before = current;
    std::size_t from = ByteOffset(current, m_nSelStart);
    std::size_t to = ByteOffset(current, m_nSelEnd);
    std::string inserted = text ? text : "";
    current.replace(from, to - from, inserted);
    SetWindowText(current);
    m_nSelStart = m_nSelEnd = m_nSelStart + CharacterCount(inserted);
    // A replacement that leaves the text the same keeps the earlier undo step.
    if (canUndo && current != before) {
        m_bCanUndo = true;
        m_strUndoText = before;
        m_strUndoneText = current;
    }
    NotifyPeer(ui::PeerChange::Content);
}

BOOL CEdit::CanUndo() const
{
    // Text typed or set since the change is not the change's to take back.
    return m_bCanUndo && GetWindowText() == m_strUndoneText;
}

BOOL CEdit::Undo()
{
    if (!CanUndo() || (GetStyle() & ES_READONLY))
        return FALSE;
    // The swap makes a second Undo bring the change back, and m_strUndoneText again equals the
    // text shown, as CanUndo requires.
    std::swap(m_strUndoText, m_strUndoneText);
    SetWindowText(m_strUndoneText);
    m_nSelStart = 0;
    m_nSelEnd = CharacterCount(m_strUndoneText);
    NotifyPeer(ui::PeerChange::Content);
    return TRUE;
}

BOOL CEdit::CopySelection() const
{
    if ((GetStyle() & ES_PASSWORD) || m_nSelStart == m_nSelEnd)
        return FALSE;
    const std::string current = GetWindowText();
    const std::size_t from = ByteOffset(current, m_nSelStart);
    const std::string text = current.substr(from, ByteOffset(current, m_nSelEnd) - from);
    if (!OpenClipboard(GetSafeHwnd()))
        return FALSE;
    BOOL placed = FALSE;
    if (EmptyClipboard()) {
        // The extra byte carries the terminating null of CF_TEXT. Once SetClipboardData accepts
        // the block the system owns it, so only a refused block is freed here.
        HGLOBAL block = GlobalBlockOf(text.c_str(), text.size() + 1);
        placed = block && SetClipboardData(CF_TEXT, block) != nullptr;
        if (block && !placed)
            GlobalFree(block);
    }
    CloseClipboard();
    return placed;
}

void CEdit::PasteText()
{
    if ((GetStyle() & ES_READONLY) || !OpenClipboard(GetSafeHwnd()))
        return;
    std::string text = GlobalBlockBytes(GetClipboardData(CF_TEXT));
    // The text is copied out and the clipboard closed before the parent's handlers run, as they
    // may want to open it themselves.
    CloseClipboard();
    // Cuts at the terminator; find gives npos, the largest size, when there is none, so min then
    // keeps the whole text.
    text.resize(std::min(text.size(), text.find('\0')));
    if (GetStyle() & ES_MULTILINE) {
        // The field's lines end in CR LF, whatever the clipboard held.
        std::string lines;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A CR before an LF is dropped and the LF writes the pair, so that CR LF does not turn
            // into two line ends.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            if (text[i] == '\r' || text[i] == '\n')
                lines += "\r\n";
            else
                lines += text[i];
        }
        text = std::move(lines);
    } else {
        text.resize(std::min(text.size(), text.find_first_of("\r\n")));
    }
    // A limit of 0 means none. The selected characters make room, since the paste replaces them:
    // limit 10, eight characters and three selected give 10 - (8 - 3) = 5.
    if (m_nLimit) {
        const int room = static_cast<int>(m_nLimit) -
                         (CharacterCount(GetWindowText()) - (m_nSelEnd - m_nSelStart));
        text.resize(ByteOffset(text, std::max(room, 0)));
    }
    if (text.empty() && m_nSelStart == m_nSelEnd)
        return;
    ReplaceSel(text.c_str(), TRUE);
    NotifyParent(EN_UPDATE);
    NotifyParent(EN_CHANGE);
}

void CEdit::NotifyParent(UINT code) const
{
    if (CWnd* parent = GetParent())
        ::SendMessage(parent->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code),
                      reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// Gives the x offset of each character boundary, so n characters yield n + 1 edges. Without a
// device context only the first, 0, is returned, which still leaves WindowProc an edge to index.
std::vector<int> CEdit::MeasureBoundaries() const
{
    const std::string text = GetWindowText();
    std::vector<int> edges{0};
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return edges;
    const HGDIOBJ old = GetFont() ? SelectObject(dc, GetFont()) : nullptr;
    // Measures the whole prefix up to each boundary and skips offsets inside a UTF-8 sequence.
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(i), &size);
        edges.push_back(size.cx);
    }
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
    return edges;
}

// Asks through WindowProc so that a peer's answer, when it has one, places the caret.
void CEdit::OnLButtonDown(UINT, CPoint point)
{
    const int boundary = LOWORD(static_cast<std::uintptr_t>(WindowProc(EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y))));
    SetSel(boundary, boundary);
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_POSFROMCHAR:
    case EM_CHARFROMPOS: {
        LRESULT answer = 0;
        // The edges measured here serve only when there is no peer or it gives no answer.
        if (GetPeer() && GetPeer()->AnswerQuery(message, wParam, lParam, answer))
            return answer;
        const std::vector<int> edges = MeasureBoundaries();
        if (message == EM_POSFROMCHAR)
            return MAKELONG(edges[std::min<std::size_t>(wParam, edges.size() - 1)], 0);
        const int x = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        std::size_t nearest = 0;
        // A tie keeps the left boundary: with edges 0, 8 and 16, x = 11 and x = 12 both give 1.
        for (std::size_t i = 1; i < edges.size(); ++i)
            if (std::abs(edges[i] - x) < std::abs(edges[nearest] - x))
                nearest = i;
        return MAKELONG(nearest, 0);
    }
    case WM_COPY:
        CopySelection();
        return 0;
    case WM_CUT:
        // Cleared only once the text is safe on the clipboard.
        if (!(GetStyle() & ES_READONLY) && CopySelection()) {
            ReplaceSel("", TRUE);
            NotifyParent(EN_UPDATE);
            NotifyParent(EN_CHANGE);
        }
        return 0;
    case WM_PASTE:
        PasteText();
        return 0;
    case EM_SETSEL:
        SetSel(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case EM_SCROLLCARET:
        NotifyPeer(ui::PeerChange::Content);
        return 1;
    case EM_REPLACESEL:
        ReplaceSel(reinterpret_cast<const char*>(lParam), wParam != 0);
        return 0;
    case EM_CANUNDO:
        return CanUndo();
    case EM_UNDO:
        if (!Undo())
            return FALSE;
        NotifyParent(EN_UPDATE);
        NotifyParent(EN_CHANGE);
        return TRUE;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
    return TRUE;
}

void CEdit::OnKillFocus(CWnd* newFocus)
{
    CWnd::OnKillFocus(newFocus);
    NotifyParent(EN_KILLFOCUS);
}

void CEdit::SetLimitText(UINT limit)
{
    m_nLimit = limit;
    NotifyPeer(ui::PeerChange::Content);
}

void CProgressCtrl::SetRange32(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    // The range may run backwards, and std::clamp needs its lower bound first, hence the min and
    // max.
    m_nPos = std::clamp(m_nPos, std::min(lower, upper), std::max(lower, upper));
    NotifyPeer(ui::PeerChange::Content);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_nLower;
    upper = m_nUpper;
}

int CProgressCtrl::SetPos(int position)
{
    int previous = m_nPos;
    m_nPos = std::clamp(position, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
    if (m_nPos != previous)
        NotifyPeer(ui::PeerChange::Content);
    return previous;
}

int CProgressCtrl::SetStep(int step)
{
    int previous = m_nStep;
    m_nStep = step;
    return previous;
}

int CProgressCtrl::StepIt()
{
    int previous = m_nPos;
    const int low = std::min(m_nLower, m_nUpper);
    const int high = std::max(m_nLower, m_nUpper);
    // Added in long long so that a large step cannot overflow. In a range of 0 to 100 with step
    // 10, 95 goes to 105 and so back to 0, while 90 reaches 100 and stays there.
    long long next = static_cast<long long>(m_nPos) + m_nStep;
    // Past the upper bound the bar starts over.
    if (next > high || next < low)
        next = low;
    SetPos(static_cast<int>(next));
    return previous;
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL)
{
    m_nMin = minimum;
    // A maximum below the minimum is raised to it, so the clamps here and in SetPos get a valid
    // range.
    m_nMax = std::max(minimum, maximum);
    m_nPos = std::clamp(m_nPos, m_nMin, m_nMax);
    NotifyPeer(ui::PeerChange::Content);
}

void CSliderCtrl::SetPos(int position)
{
    int clamped = std::clamp(position, m_nMin, m_nMax);
    if (clamped == m_nPos)
        return;
    m_nPos = clamped;
    NotifyPeer(ui::PeerChange::Content);
}

void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    m_nPos = std::clamp(m_nPos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
    NotifyPeer(ui::PeerChange::Content);
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    lower = m_nLower;
    upper = m_nUpper;
}

int CSpinButtonCtrl::SetPos32(int position)
{
    const int previous = m_nPos;
    m_nPos = std::clamp(position, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
    // Called even when the position is unchanged, as the user may have typed something else into
    // the buddy.
    ShowInBuddy();
    if (m_nPos != previous)
        NotifyPeer(ui::PeerChange::Content);
    return previous;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    CWnd* previous = GetBuddy();
    // Kept as a handle and looked up at each use. The buddy's window must exist by now, or no
    // buddy is set.
    m_hBuddy = buddy ? buddy->GetSafeHwnd() : nullptr;
    return previous;
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return m_hBuddy ? CWnd::FromHandlePermanent(m_hBuddy) : nullptr;
}

int CSpinButtonCtrl::SetBase(int base)
{
    if (base != 10 && base != 16)
        return 0;
    const int previous = m_nBase;
    m_nBase = base;
    return previous;
}

namespace {

// The buddy's number as the control reads it: base 10 with or without
// group separators, base 16 with or without "0x"; nothing else counts.
bool ReadBuddyNumber(const std::string& text, int base, int& value)
{
    std::string digits;
    for (char c : text)
        if (c != ',' && c != ' ')
            digits += c;
    if (base == 16 && digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.erase(0, 2);
    if (digits.empty())
        return false;
    // strtoll sets errno on overflow but never clears it. Trailing characters, as in "12x", fail
    // too, and value is then left alone.
    errno = 0;
    char* end = nullptr;
    const long long read = std::strtoll(digits.c_str(), &end, base);
    if (errno != 0 || *end != '\0' || read < INT_MIN || read > INT_MAX)
        return false;
    value = static_cast<int>(read);
    return true;
}

std::string BuddyText(int value, int base, bool groups)
{
    char buffer[32];
    if (base == 16) {
        std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%d", value);
    std::string text = buffer;
    if (!groups)
        return text;
    // Commas go in from the right, and a minus sign does not count as a digit: 1234567 becomes
    // 1,234,567 and -123 stays as it is.
    const std::size_t first = text[0] == '-' ? 1 : 0;
    for (std::size_t at = text.size(); at > first + 3; at -= 3)
        text.insert(at - 3, ",");
    return text;
}

}  // namespace

void CSpinButtonCtrl::ShowInBuddy()
{
    CWnd* buddy = GetBuddy();
    if (!buddy || !(GetStyle() & UDS_SETBUDDYINT))
        return;
    const std::string text = BuddyText(m_nPos, m_nBase, !(GetStyle() & UDS_NOTHOUSANDS));
    // Equal text ends here, so a parent that answers EN_CHANGE by setting the same position does
    // not start an endless exchange.
    if (text == buddy->GetWindowText())
        return;
    buddy->SetWindowText(text);
    // An edit whose text is set tells its parent, as one the user typed in.
    if (CWnd* parent = buddy->GetParent())
        ::SendMessage(parent->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(buddy->GetDlgCtrlID(), EN_CHANGE),
                      reinterpret_cast<LPARAM>(buddy->GetSafeHwnd()));
}

// Moves from the number shown in the buddy, or from m_nPos when that cannot be read. The parent
// may refuse the move; position and buddy text then stay as they were.
void CSpinButtonCtrl::Step(int delta)
{
    const int low = std::min(m_nLower, m_nUpper), high = std::max(m_nLower, m_nUpper);
    int from = m_nPos;
    CWnd* buddy = GetBuddy();
    int typed = 0;
    if (buddy && (GetStyle() & UDS_SETBUDDYINT) && ReadBuddyNumber(buddy->GetWindowText(), m_nBase, typed))
        from = std::clamp(typed, low, high);
    // The up arrow moves towards the upper end of the range, whichever way it runs.
    const long long change = m_nUpper >= m_nLower ? delta : -static_cast<long long>(delta);
    // With lower 100 and upper 0, a delta of 1 gives a change of -1. In a range of 0 to 10, a step
    // up from 10 gives 11, which becomes 0 with UDS_WRAP and 10 without.
    long long to = from + change;
    if (to > high)
        to = (GetStyle() & UDS_WRAP) ? low : high;
    if (to < low)
        to = (GetStyle() & UDS_WRAP) ? high : low;
    CWnd* parent = GetParent();
    if (parent) {
        NMUPDOWN notice;
        notice.hdr.hwndFrom = GetSafeHwnd();
        notice.hdr.idFrom = GetDlgCtrlID();
        notice.hdr.code = UDN_DELTAPOS;
        notice.iPos = from;
        notice.iDelta = static_cast<int>(change);
        // The notice goes out before anything is stored, and a non-zero answer cancels the step.
        if (::SendMessage(parent->GetSafeHwnd(), WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()),
                          reinterpret_cast<LPARAM>(&notice)) != 0)
            return;
    }
    // Takes over the typed number first, so SetPos32 sees a change and tells the peer: with 8
    // stored and 7 typed, a step up ends at 8 again.
    m_nPos = from;
    SetPos32(static_cast<int>(to));
    // The message has 16 bits for the position: 70000 arrives as 4464, so a handler for wide
    // ranges must ask the control.
    if (parent)
        ::SendMessage(parent->GetSafeHwnd(), (GetStyle() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                      MAKEWPARAM(static_cast<WORD>(SB_THUMBPOSITION), static_cast<WORD>(m_nPos)),
                      reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

int CScrollBar::SetScrollPos(int position, BOOL redraw)
{
    int previous = GetScrollPos();
    SCROLLINFO info;
    // SIF_POS limits the call to the position; the range stays.
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(SB_CTL, &info, redraw);
    return previous;
}

int CScrollBar::GetScrollPos() const
{
    SCROLLINFO info;
    GetScrollInfo(SB_CTL, &info, SIF_POS);
    return info.nPos;
}

void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL redraw)
{
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = minimum;
    info.nMax = maximum;
    SetScrollInfo(SB_CTL, &info, redraw);
}

namespace ui {

// A horizontal unit is a quarter of units.cx, a vertical one an eighth of units.cy. With cx 6, 7
// gives 42 / 4 = 10.5 and so 11, and -7 gives -11.
void MapDialogUnits(RECT* rect, SIZE units)
{
    if (!rect)
        return;
    // As MulDiv: rounded, halves away from zero.
    auto mulDiv = [](long long value, long long multiplier, long long divisor) {
        long long product = value * multiplier;
        long long half = divisor / 2;
        return static_cast<LONG>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
    };
    rect->left = mulDiv(rect->left, units.cx, 4);
    rect->right = mulDiv(rect->right, units.cx, 4);
    rect->top = mulDiv(rect->top, units.cy, 8);
    rect->bottom = mulDiv(rect->bottom, units.cy, 8);
}

// The caller owns the controls returned, which are in template order without those whose window
// could not be created.
std::vector<std::unique_ptr<CWnd>> CreateTemplateControls(CWnd& parent, const DialogTemplate& dialog, SIZE units)
{
    if (units.cx <= 0 || units.cy <= 0) {
        const LONG base = GetDialogBaseUnits();
        units = SIZE{LOWORD(static_cast<DWORD>(base)), HIWORD(static_cast<DWORD>(base))};
    }
    std::vector<std::unique_ptr<CWnd>> made;
    for (const DialogItemTemplate& item : dialog.items) {
        std::unique_ptr<CWnd> control = MakeControl(item.className);
        // Both edges are scaled rather than the size, so controls that touch in the template still
        // touch in pixels.
        CRect place(item.x, item.y, item.x + item.cx, item.y + item.cy);
        MapDialogUnits(&place, units);
        if (!control->CreateEx(item.exStyle, item.style | WS_CHILD, item.text, place, &parent, item.id))
            continue;
        // An auto-buddy spin control takes the control made just before it, so it must follow its
        // edit in the template.
        if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(control.get());
            spin && (item.style & UDS_AUTOBUDDY) && !made.empty())
            spin->SetBuddy(made.back().get());
        made.push_back(std::move(control));
    }
    return made;
}

std::unique_ptr<CWnd> MakeControl(const std::string& className)
{
    {
        // Registered factories come first and so can replace a built-in class. A factory runs
        // under the lock, so it must not call MakeControl or RegisterControlClass.
        std::lock_guard<std::mutex> lock(g_factoriesMutex);
        auto found = Factories().find(className);
        if (found != Factories().end())
            return found->second();
    }
    auto is = [&](const char* name) { return ::strcasecmp(className.c_str(), name) == 0; };
    if (is("Button"))
        return std::make_unique<CButton>();
    if (is("SysDateTimePick32"))
        return std::make_unique<CDateTimeCtrl>();
    if (is("BCGPDateTimeCtrl"))
        return std::make_unique<CBCGPDateTimeCtrl>();
    if (is("Edit"))
        return std::make_unique<CEdit>();
    if (is("Static"))
        return std::make_unique<CStatic>();
    if (is("ListBox"))
        return std::make_unique<CListBox>();
    if (is("ComboBox"))
        return std::make_unique<CComboBox>();
    if (is("msctls_progress32"))
        return std::make_unique<CProgressCtrl>();
    if (is("msctls_updown32"))
        return std::make_unique<CSpinButtonCtrl>();
    if (is("msctls_trackbar32"))
        return std::make_unique<CSliderCtrl>();
    if (is("ScrollBar"))
        return std::make_unique<CScrollBar>();
    if (is("SysListView32"))
        return std::make_unique<CListCtrl>();
    if (is("SysTreeView32"))
        return std::make_unique<CTreeCtrl>();
    // An unknown class still gets a control, which carries the name, so the template keeps its
    // item.
    return std::make_unique<CGenericControl>(className);
}

void RegisterControlClass(const std::string& className, ControlFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoriesMutex);
    // A later registration under the same name, whatever its case, replaces the earlier.
    Factories()[className] = std::move(factory);
}

}  // namespace ui

void ui::CheckRadioOfGroup(CButton& button)
{
    button.SetCheck(BST_CHECKED);
    CWnd* parent = button.GetParent();
    if (!parent)
        return;
    const std::vector<CWnd*>& children = parent->GetChildren();
    auto at = std::find(children.begin(), children.end(), &button);
    if (at == children.end())
        return;
    // Walks back to the child that opens the group with WS_GROUP, or to the first child when none
    // does.
    auto first = at;
    while (first != children.begin() && !((*first)->GetStyle() & WS_GROUP))
        --first;
    // Runs up to the next WS_GROUP: among A (group), B, C and D (group), checking B clears A and C
    // and leaves D alone. Children that are not radio buttons are passed over.
    for (auto it = first; it != children.end(); ++it) {
        if (it != first && ((*it)->GetStyle() & WS_GROUP))
            break;
        auto* other = dynamic_cast<CButton*>(*it);
        const DWORD type = other ? other->GetButtonStyle() : 0;
        if (other && other != &button && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON))
            other->SetCheck(BST_UNCHECKED);
    }
}
