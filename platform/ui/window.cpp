/*
 * Keeps scroll bar values for a window and runs the list box and combo box over vectors in memory.
 * A list box holds its texts, item data and row heights in three parallel vectors, which
 * insertion, deletion and reset change together before they refresh the scroll bar, tell the peer
 * and invalidate. An owner-drawn list box also handles its own input: keys and clicks end in
 * SelectFromUser, scrolling in SetTopIndex, and both work in whole rows rather than pixels. A list
 * box that is not owner-drawn passes painting, keys, clicks and scrolling on to CWnd. A combo box
 * has only texts, a selection and an edit range, and reports its changes to the peer.
 */
#include "platform/ui/window.h"

#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/scrollstep.h"

#include <algorithm>
#include <strings.h>

namespace {
// One pointer per thread: a window set on one thread is not seen by AfxGetMainWnd on another,
// which gets null until it sets its own.
thread_local CWnd* t_pMainWnd = nullptr;
}

BOOL CWnd::MoveWindow(const RECT* rect, BOOL repaint)
{
    if (!rect)
        return FALSE;
    // The RECT holds edges while the other overload takes a size, so {10, 20, 110, 70} becomes
    // position 10, 20 with width 100 and height 50.
    return MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

// The SB_ constant is itself the index into m_bars, so anything outside SB_HORZ to SB_CTL, SB_BOTH
// included, has no bar and gives null.
CWnd::Bar* CWnd::BarOf(int bar) { return bar >= SB_HORZ && bar <= SB_CTL ? &m_bars[bar] : nullptr; }
const CWnd::Bar* CWnd::BarOf(int bar) const { return bar >= SB_HORZ && bar <= SB_CTL ? &m_bars[bar] : nullptr; }

// Merges the fields named by fMask into the stored ones, then limits page and position together,
// so a call that changes only the range can still move the position. Returns the position after
// limiting, which may differ from the one asked for.
int CWnd::SetScrollInfo(int bar, const SCROLLINFO* info, BOOL redraw)
{
    Bar* target = BarOf(bar);
    if (!target || !info)
        return 0;
    SCROLLINFO& s = target->info;
    if (info->fMask & SIF_RANGE) {
        // An inverted range shrinks to the single value nMin, which keeps the span below at 1 or
        // more.
        s.nMin = info->nMin;
        s.nMax = info->nMax < info->nMin ? info->nMin : info->nMax;
    }
    if (info->fMask & SIF_PAGE)
        s.nPage = info->nPage;
    if (info->fMask & SIF_POS)
        s.nPos = info->nPos;
    // Taken from each call anew: a later call without SIF_DISABLENOSCROLL switches it off again,
    // whatever else that call sets.
    target->disableNoScroll = (info->fMask & SIF_DISABLENOSCROLL) != 0;
    // Worked out in 64 bits because a range over all of int has 2^32 values, more than int or UINT
    // can hold.
    const long long span = static_cast<long long>(s.nMax) - s.nMin + 1;
    if (static_cast<long long>(s.nPage) > span)
        s.nPage = static_cast<UINT>(span);
    // The last position is the one whose page ends at nMax: range 0 to 99 with page 10 gives 99 -
    // 9 = 90, and with page 0 it is 99. As the page was cut to the span first, this cannot fall
    // below nMin.
    long long last = static_cast<long long>(s.nMax) - (s.nPage > 0 ? s.nPage - 1 : 0);
    if (s.nPos > last)
        s.nPos = static_cast<int>(last);
    if (s.nPos < s.nMin)
        s.nPos = s.nMin;
    if (redraw)
        ++target->redraws;
    // The peer is told even when redraw is FALSE; that flag only decides whether the redraw count
    // goes up.
    NotifyPeer(ui::PeerChange::Scroll);
    return s.nPos;
}

// Fills only the fields chosen by the mask argument and leaves the others as the caller had them;
// info->fMask is not consulted.
BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const
{
    const Bar* source = BarOf(bar);
    if (!source || !info)
        return FALSE;
    if (mask & SIF_RANGE) {
        info->nMin = source->info.nMin;
        info->nMax = source->info.nMax;
    }
    if (mask & SIF_PAGE)
        info->nPage = source->info.nPage;
    if (mask & SIF_POS)
        info->nPos = source->info.nPos;
    // No separate drag position is stored, so the track position is the current position.
    if (mask & SIF_TRACKPOS)
        info->nTrackPos = source->info.nPos;
    return TRUE;
}

int CWnd::GetScrollRedrawCount(int bar) const
{
    const Bar* source = BarOf(bar);
    return source ? source->redraws : 0;
}

bool CWnd::IsScrollDisabledWhenIdle(int bar) const
{
    const Bar* source = BarOf(bar);
    return source && source->disableNoScroll;
}

CWnd* AfxGetMainWnd() { return t_pMainWnd; }
void AfxSetMainWnd(CWnd* window) { t_pMainWnd = window; }

void CListBox::ResetContent()
{
    if (IsOwnerDrawn()) {
        // The owner hears of each row while its data is still in m_data, so it can release what
        // the data refers to. The vectors are cleared only afterwards.
        for (int i = GetCount() - 1; i >= 0; --i) {
            DELETEITEMSTRUCT record{ODT_LISTBOX, GetDlgCtrlID(), static_cast<UINT>(i), m_hWnd,
                                    m_data[static_cast<std::size_t>(i)]};
            DeleteItem(&record);
        }
    }
    m_items.clear();
    m_data.clear();
    m_heights.clear();
    m_nCurSel = -1;
    m_nTopIndex = 0;
    UpdateScrollBar();
    NotifyPeer(ui::PeerChange::Content);
    Invalidate();
}

int CListBox::AddString(const char* text)
{
    return InsertString(-1, text);
}

int CListBox::InsertString(int index, const char* text)
{
    return InsertRow(index, text, 0);
}

int CListBox::AddItemData(DWORD_PTR data)
{
    // Sorting needs CompareItem, so it applies only to an owner-drawn list with LBS_SORT;
    // otherwise the row goes to the end.
    if (!IsOwnerDrawn() || !(GetStyle() & LBS_SORT))
        return InsertRow(-1, "", data);
    // After every row that does not sort behind the new one.
    int at = 0;
    for (; at < GetCount(); ++at) {
        // The new data is item 1, with index -1 because it has no row yet, and the existing row is
        // item 2. Equal rows are passed over, so equals keep their order of arrival: adding 20 to
        // 10, 20, 20, 30 stops at 30 and inserts at index 3.
        COMPAREITEMSTRUCT record{ODT_LISTBOX, GetDlgCtrlID(), m_hWnd, static_cast<UINT>(-1), data,
                                 static_cast<UINT>(at), m_data[static_cast<std::size_t>(at)]};
        if (CompareItem(&record) < 0)
            break;
    }
    return InsertRow(at, "", data);
}

int CListBox::InsertItemData(int index, DWORD_PTR data)
{
    return InsertRow(index, "", data);
}

// The single way in for new rows, which keeps the three vectors the same length. Index -1 and
// index == count both append; anything else outside gives LB_ERR before a change is made.
int CListBox::InsertRow(int index, const char* text, DWORD_PTR data)
{
    const int count = GetCount();
    if (index < -1 || index > count)
        return LB_ERR;
    if (index == -1)
        index = count;
    const auto at = static_cast<std::ptrdiff_t>(index);
    m_items.insert(m_items.begin() + at, text ? text : "");
    m_data.insert(m_data.begin() + at, data);
    m_heights.insert(m_heights.begin() + at, m_nCommonHeight);
    // Keeps the same row selected: with row 2 selected, an insertion at 2 or before moves the
    // selection to 3. No selection (-1) is below every valid index and stays.
    if (m_nCurSel >= index)
        ++m_nCurSel;
    // The record starts with the common height, so a MeasureItem that leaves it alone keeps that
    // height. This has to come before UpdateScrollBar, which adds up the heights.
    if (GetStyle() & LBS_OWNERDRAWVARIABLE) {
        MEASUREITEMSTRUCT record{ODT_LISTBOX, GetDlgCtrlID(), static_cast<UINT>(index), 0,
                                 static_cast<UINT>(m_nCommonHeight), data};
        MeasureItem(&record);
        m_heights[static_cast<std::size_t>(index)] = static_cast<int>(record.itemHeight);
    }
    UpdateScrollBar();
    NotifyPeer(ui::PeerChange::Content);
    Invalidate();
    return index;
}

int CListBox::DeleteString(int index)
{
    if (index < 0 || index >= GetCount())
        return LB_ERR;
    const auto at = static_cast<std::size_t>(index);
    // Told before the erase, while the index and the data still belong to the row being removed.
    if (IsOwnerDrawn()) {
        DELETEITEMSTRUCT record{ODT_LISTBOX, GetDlgCtrlID(), static_cast<UINT>(index), m_hWnd, m_data[at]};
        DeleteItem(&record);
    }
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(at));
    m_data.erase(m_data.begin() + static_cast<std::ptrdiff_t>(at));
    m_heights.erase(m_heights.begin() + static_cast<std::ptrdiff_t>(at));
    // Deleting the selected row leaves nothing selected rather than choosing a neighbour; a
    // selection further down moves up by one to stay on its row.
    if (m_nCurSel == index)
        m_nCurSel = -1;
    else if (m_nCurSel > index)
        --m_nCurSel;
    // Reached when the list was scrolled to its last row and that row went: the new last row
    // becomes the top.
    if (m_nTopIndex > 0 && m_nTopIndex >= GetCount())
        m_nTopIndex = GetCount() - 1;
    UpdateScrollBar();
    NotifyPeer(ui::PeerChange::Content);
    Invalidate();
    return GetCount();
}

// Returns the length in bytes, and leaves the caller's string alone when the index is outside.
int CListBox::GetText(int index, std::string& text) const
{
    if (index < 0 || index >= GetCount())
        return LB_ERR;
    text = m_items[static_cast<std::size_t>(index)];
    return static_cast<int>(text.size());
}

// An index outside clears the selection and returns LB_ERR, so clearing with -1 also answers
// LB_ERR. The parent is not notified here; LBN_SELCHANGE comes only from SelectFromUser.
int CListBox::SetCurSel(int index)
{
    bool inside = index >= 0 && index < GetCount();
    int selection = inside ? index : -1;
    if (selection != m_nCurSel) {
        m_nCurSel = selection;
        NotifyPeer(ui::PeerChange::Content);
        if (IsOwnerDrawn()) {
            EnsureVisible(selection);
            Invalidate();
        }
    }
    return inside ? index : LB_ERR;
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    if (index < 0 || index >= GetCount())
        return static_cast<DWORD_PTR>(LB_ERR);
    return m_data[static_cast<std::size_t>(index)];
}

int CListBox::SetItemData(int index, DWORD_PTR data)
{
    if (index < 0 || index >= GetCount())
        return LB_ERR;
    m_data[static_cast<std::size_t>(index)] = data;
    return 0;
}

int CListBox::GetItemHeight(int index) const
{
    // Without variable heights the index is not looked at, so the height can be asked for even
    // when the list is empty.
    if (!(GetStyle() & LBS_OWNERDRAWVARIABLE))
        return m_nCommonHeight;
    if (index < 0 || index >= GetCount())
        return LB_ERR;
    return m_heights[static_cast<std::size_t>(index)];
}

int CListBox::SetItemHeight(int index, UINT height)
{
    // Rows stay between 1 and 255 high: 0 becomes 1 and 300 becomes 255.
    const int value = std::clamp(static_cast<int>(height), 1, 255);
    // With a common height the index is ignored and every row changes, as will rows added later.
    // With variable heights only the one row changes and the common height stays.
    if (!(GetStyle() & LBS_OWNERDRAWVARIABLE)) {
        m_nCommonHeight = value;
        std::fill(m_heights.begin(), m_heights.end(), value);
    } else {
        if (index < 0 || index >= GetCount())
            return LB_ERR;
        m_heights[static_cast<std::size_t>(index)] = value;
    }
    UpdateScrollBar();
    Invalidate();
    return 0;
}

// Counts the rows from top on that fit wholly; a row cut off at the bottom does not count. Rows of
// 20 in a client height of 50 give 2, since the third would end at 60.
int CListBox::GetVisibleRows(int top) const
{
    CRect client;
    GetClientRect(&client);
    int rows = 0;
    int y = 0;
    for (int i = std::max(0, top); i < GetCount(); ++i) {
        y += m_heights[static_cast<std::size_t>(i)];
        if (y > client.Height())
            break;
        ++rows;
    }
    return rows;
}

int CListBox::SetTopIndex(int index)
{
    if (index < 0 || (index >= GetCount() && GetCount() > 0))
        return LB_ERR;
    // No further than the top that still fills the client area.
    CRect client;
    GetClientRect(&client);
    int lastTop = GetCount() - 1;
    // Adds heights from the last row upwards until they overflow, then steps back one. Ten rows of
    // 20 in a height of 100: rows 9 to 5 fill it, row 4 would make 120, so the last top is 5.
    for (int y = 0; lastTop >= 0; --lastTop) {
        y += m_heights[static_cast<std::size_t>(lastTop)];
        if (y > client.Height()) {
            ++lastTop;
            break;
        }
    }
    // Covers both ends of the search: when all rows fit, the loop leaves -1 and the top is 0; when
    // the last row alone is too tall, the step back leaves the row count, and the last row becomes
    // the top.
    lastTop = std::clamp(lastTop, 0, std::max(0, GetCount() - 1));
    const int top = std::min(index, lastTop);
    if (top != m_nTopIndex) {
        m_nTopIndex = top;
        UpdateScrollBar();
        Invalidate();
    }
    return 0;
}

int CListBox::GetItemRect(int index, RECT* rect) const
{
    if (!rect || index < 0 || index >= GetCount())
        return LB_ERR;
    CRect client;
    GetClientRect(&client);
    int y = 0;
    // Measured from the top row, so a row scrolled off above gets negative coordinates: with top 3
    // and rows of 20, row 1 starts at -40. The result is not cut to the client area.
    if (index >= m_nTopIndex) {
        for (int i = m_nTopIndex; i < index; ++i)
            y += m_heights[static_cast<std::size_t>(i)];
    } else {
        for (int i = index; i < m_nTopIndex; ++i)
            y -= m_heights[static_cast<std::size_t>(i)];
    }
    *rect = RECT{0, y, client.Width(), y + m_heights[static_cast<std::size_t>(index)]};
    return 0;
}

UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const
{
    outside = TRUE;
    if (GetCount() == 0)
        return 0;
    CRect client;
    GetClientRect(&client);
    int y = 0;
    int i = m_nTopIndex;
    for (; i < GetCount(); ++i) {
        const int height = m_heights[static_cast<std::size_t>(i)];
        if (point.y >= y && point.y < y + height) {
            // A row partly below the client area still claims the point by its height, so the
            // client's edges are checked separately.
            outside = point.x < 0 || point.x >= client.Width() || point.y >= client.Height();
            return static_cast<UINT>(i);
        }
        y += height;
        if (y >= client.Height())
            break;
    }
    // No row was hit, so the nearest is returned with outside still TRUE: the top row for a point
    // above, otherwise the row where the walk stopped, or the last row when it ran past the end.
    return static_cast<UINT>(std::clamp(point.y < 0 ? m_nTopIndex : i, 0, GetCount() - 1));
}

void CListBox::UpdateScrollBar()
{
    if (!(GetStyle() & WS_VSCROLL) || !IsOwnerDrawn())
        return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // Positions are row indexes and the page is the number of rows that fit. Ten rows with five
    // fitting give range 0 to 9 and page 5, so SetScrollInfo allows positions up to 5, the limit
    // SetTopIndex reaches for equal heights.
    info.nMax = std::max(0, GetCount() - 1);
    info.nPage = static_cast<UINT>(std::max(1, GetVisibleRows(m_nTopIndex)));
    info.nPos = m_nTopIndex;
    SetScrollInfo(SB_VERT, &info, TRUE);
}

void CListBox::EnsureVisible(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    if (index < m_nTopIndex) {
        SetTopIndex(index);
        return;
    }
    // The first top from which the row fits wholly.
    CRect client;
    GetClientRect(&client);
    int top = index;
    // Walks up from the wanted row while the rows above it still fit. With rows of 20, height 100,
    // top 0 and index 7 it stops at 3, showing rows 3 to 7. If it gets back to the current top,
    // the row is already in sight and nothing scrolls.
    for (int y = m_heights[static_cast<std::size_t>(index)]; top > m_nTopIndex; --top) {
        y += m_heights[static_cast<std::size_t>(top - 1)];
        if (y > client.Height())
            break;
    }
    if (top > m_nTopIndex)
        SetTopIndex(top);
}

void CListBox::SelectFromUser(int index)
{
    // Lets the key handler pass indexes beyond either end, such as current + page. The list must
    // have a row, or the upper bound would be below the lower; both callers make sure of that.
    index = std::clamp(index, 0, GetCount() - 1);
    const bool changed = index != m_nCurSel;
    SetCurSel(index);
    // SetCurSel scrolls only when the selection changes, so this call brings the selected row back
    // into sight when the user chooses it again after scrolling away.
    EnsureVisible(index);
    // Sent last, when selection and scrolling are settled, because the parent's handler runs
    // inside this call and may read or change the list.
    if (changed && (GetStyle() & LBS_NOTIFY) && GetParent())
        GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), LBN_SELCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
}

void CListBox::OnPaint()
{
    if (!IsOwnerDrawn()) {
        CWnd::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()));
    CRect client;
    GetClientRect(&client);
    const bool focused = GetFocus() == this;
    DRAWITEMSTRUCT record;
    record.CtlType = ODT_LISTBOX;
    record.CtlID = GetDlgCtrlID();
    record.hwndItem = m_hWnd;
    record.hDC = dc.GetSafeHdc();
    if (GetCount() == 0) {
        // With no row to carry the focus, the owner is asked to draw it on an empty first row,
        // marked by itemID -1.
        if (focused) {
            record.itemID = static_cast<UINT>(-1);
            record.itemAction = ODA_FOCUS;
            record.itemState = ODS_FOCUS;
            record.rcItem = RECT{0, 0, client.Width(), m_nCommonHeight};
            DrawItem(&record);
        }
        return;
    }
    int y = 0;
    // Goes on until a row starts below the client area, so a last row that fits only in part is
    // drawn too.
    for (int i = m_nTopIndex; i < GetCount() && y < client.Height(); ++i) {
        const int height = m_heights[static_cast<std::size_t>(i)];
        record.itemID = static_cast<UINT>(i);
        record.itemAction = ODA_DRAWENTIRE;
        record.itemState = 0;
        if (i == m_nCurSel)
            record.itemState |= ODS_SELECTED | (focused ? ODS_FOCUS : 0);
        if (!IsWindowEnabled())
            record.itemState |= ODS_DISABLED;
        record.itemData = m_data[static_cast<std::size_t>(i)];
        record.rcItem = RECT{0, y, client.Width(), y + height};
        DrawItem(&record);
        y += height;
    }
}

void CListBox::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (IsOwnerDrawn()) {
        // A taller client lowers the last allowed top: ten rows of 20 growing from 100 to 160 high
        // move it from 5 to 2. The scroll bar is then updated in any case, since SetTopIndex skips
        // it when the top stays while the page size may have changed.
        SetTopIndex(m_nTopIndex);
        UpdateScrollBar();
    }
}

void CListBox::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (!IsOwnerDrawn() || GetCount() == 0) {
        CWnd::OnKeyDown(key, repeat, flags);
        return;
    }
    const int current = m_nCurSel;
    // One less than the rows that fit, so a page step keeps one row of the previous page in sight.
    const int page = std::max(1, GetVisibleRows(m_nTopIndex) - 1);
    switch (key) {
    case VK_UP: SelectFromUser(current < 0 ? 0 : current - 1); break;
    // Needs no case for an empty selection: -1 + 1 is the first row.
    case VK_DOWN: SelectFromUser(current + 1); break;
    case VK_PRIOR: SelectFromUser(current < 0 ? 0 : current - page); break;
    case VK_NEXT: SelectFromUser(current < 0 ? page : current + page); break;
    case VK_HOME: SelectFromUser(0); break;
    case VK_END: SelectFromUser(GetCount() - 1); break;
    default: CWnd::OnKeyDown(key, repeat, flags); break;
    }
}

void CListBox::OnLButtonDown(UINT flags, CPoint point)
{
    if (!IsOwnerDrawn()) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    // Comes before the hit test, so a click on the blank area below the rows takes the focus
    // without changing the selection.
    SetFocus();
    BOOL outside = TRUE;
    const UINT row = ItemFromPoint(point, outside);
    if (!outside)
        SelectFromUser(static_cast<int>(row));
}

void CListBox::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (!IsOwnerDrawn()) {
        CWnd::OnLButtonDblClk(flags, point);
        return;
    }
    if ((GetStyle() & LBS_NOTIFY) && GetParent())
        GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), LBN_DBLCLK), reinterpret_cast<LPARAM>(m_hWnd));
}

void CListBox::OnVScroll(UINT code, UINT position, CWnd* scrollBar)
{
    if (!IsOwnerDrawn()) {
        CWnd::OnVScroll(code, position, scrollBar);
        return;
    }
    const int page = std::max(1, GetVisibleRows(m_nTopIndex));
    int top = m_nTopIndex;
    if (!ui::ScrollStep(code, position, page, GetCount() - 1, top))
        return;
    // Clamped first because SetTopIndex refuses an index outside the list instead of limiting it;
    // the inner max keeps the bounds in order for an empty list.
    SetTopIndex(std::clamp(top, 0, std::max(0, GetCount() - 1)));
}

BOOL CListBox::OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
{
    if (!IsOwnerDrawn())
        return CWnd::OnMouseWheel(flags, delta, screenPoint);
    // Turning the wheel up gives a positive delta and a smaller top: 120 becomes -3 rows. A delta
    // under 40 either way divides to 0, and the message is reported as not handled.
    const int lines = -delta / 40;   // three rows a notch
    if (lines == 0)
        return FALSE;
    // Sent as a scroll message with an absolute row, so the wheel takes the same path as the
    // scroll bar.
    SendMessage(WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(SB_THUMBPOSITION),
                                       static_cast<WORD>(std::clamp(m_nTopIndex + lines, 0, std::max(0, GetCount() - 1)))));
    return TRUE;
}

namespace {

// A combo box's items and selection: the new item's index, or -1 for an
// index outside.
int InsertItem(std::vector<std::string>& items, int& selected, int index, const char* text)
{
    const int count = static_cast<int>(items.size());
    if (index < -1 || index > count)
        return -1;
    if (index == -1)
        index = count;
    items.insert(items.begin() + index, text ? text : "");
    // Selection -1 stays -1, because index is at least 0 by now.
    if (selected >= index)
        ++selected;
    return index;
}

// The number of items left, or -1 for an index outside.
int DeleteItem(std::vector<std::string>& items, int& selected, int index)
{
    if (index < 0 || index >= static_cast<int>(items.size()))
        return -1;
    items.erase(items.begin() + index);
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
    return static_cast<int>(items.size());
}

}  // namespace

void CComboBox::ResetContent()
{
    m_items.clear();
    m_nCurSel = -1;
    NotifyPeer(ui::PeerChange::Content);
}

int CComboBox::AddString(const char* text)
{
    m_items.emplace_back(text ? text : "");
    NotifyPeer(ui::PeerChange::Content);
    return static_cast<int>(m_items.size() - 1);
}

int CComboBox::InsertString(int index, const char* text)
{
    // The helper also moves m_nCurSel, passed by reference, so the selection stays on its item.
    const int at = InsertItem(m_items, m_nCurSel, index, text);
    if (at < 0)
        return CB_ERR;
    NotifyPeer(ui::PeerChange::Content);
    return at;
}

int CComboBox::DeleteString(int index)
{
    const int left = DeleteItem(m_items, m_nCurSel, index);
    if (left < 0)
        return CB_ERR;
    NotifyPeer(ui::PeerChange::Content);
    return left;
}

int CComboBox::GetLBText(int index, std::string& text) const
{
    if (index < 0 || index >= GetCount())
        return CB_ERR;
    text = m_items[static_cast<std::size_t>(index)];
    return static_cast<int>(text.size());
}

int CComboBox::SetCurSel(int index)
{
    bool inside = index >= 0 && index < GetCount();
    m_nCurSel = inside ? index : -1;
    // The window text follows the selection: it becomes the chosen item's text, or is emptied when
    // the index is outside. The peer is told afterwards, once both agree.
    SetWindowText(inside ? m_items[static_cast<std::size_t>(index)] : std::string());
    NotifyPeer(ui::PeerChange::Content);
    return inside ? index : CB_ERR;
}

int CComboBox::SelectString(int start, const char* text)
{
    const std::string prefix = text ? text : "";
    const int count = GetCount();
    for (int step = 1; step <= count; ++step) {
        // Starts after the start item and wraps round, testing that item last: with four items,
        // start 2 tries 3, 0, 1, 2, and start -1 tries 0, 1, 2, 3. With no items the loop does not
        // run, so the remainder is not taken by zero.
        const int index = ((start < 0 ? -1 : start) + step) % count;
        const std::string& item = m_items[static_cast<std::size_t>(index)];
        // A match on the beginning of the item is enough, whatever the case of the letters.
        if (item.size() >= prefix.size() && ::strncasecmp(item.c_str(), prefix.c_str(), prefix.size()) == 0)
            return SetCurSel(index);
    }
    return CB_ERR;
}

DWORD CComboBox::GetEditSel() const
{
    // The combo box type is a number in the low two bits, not separate flags: CBS_DROPDOWNLIST is
    // 3 and shares bits with the other two, so the whole value must be compared.
    const DWORD type = GetStyle() & 0x3;
    if (type == CBS_DROPDOWNLIST)
        return static_cast<DWORD>(CB_ERR);
    // The start goes in the low word and the end in the high word: 2 to 5 gives 0x00050002.
    return MAKELONG(static_cast<WORD>(m_nEditStart), static_cast<WORD>(m_nEditEnd));
}

BOOL CComboBox::SetEditSel(int start, int end)
{
    if ((GetStyle() & 0x3) == CBS_DROPDOWNLIST)
        return FALSE;
    const std::string text = GetWindowText();
    // In characters: every byte that does not continue one.
    const int length = static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        // In UTF-8 a continuing byte has the form 10xxxxxx, so an accented letter stored in two
        // bytes counts once.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    if (start < 0) {
        // A negative start puts the caret at the end with nothing selected. A negative end, below,
        // means up to the end of the text, so 0 and -1 select everything.
        m_nEditStart = m_nEditEnd = length;
    } else {
        m_nEditStart = std::min(start, length);
        m_nEditEnd = end < 0 ? length : std::min(end, length);
    }
    NotifyPeer(ui::PeerChange::Text);
    return TRUE;
}
