/*
 * Implements a list of rows and columns with a header, selection, scrolling, label editing and
 * custom drawing. Rows hold their texts by column number, plus state bits, a picture number and a
 * caller's value. Keys and clicks change rows through SetItemState, which reports changes to the
 * parent, and scrolling goes through SetTopIndex, which keeps the first shown row in range.
 * Changes to what is shown are passed on with NotifyPeer, and painting starts from the first shown
 * row, asking the parent at the stages it wants to hear about. A label edit is a child window that
 * the list owns and sets aside when it ends.
 */
#include "platform/ui/listctrl.h"

#include "platform/gdi/afxgdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/scrollstep.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <strings.h>

namespace {

// The sign is tested first, because a negative index cast to size_t would become a huge number.
bool Within(int index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

}  // namespace

// The edit over a label: Return keeps the text, Escape cancels, and the
// focus going elsewhere keeps it too.
class CListCtrl::CLabelEdit : public CEdit {
public:
    explicit CLabelEdit(CListCtrl& list) : m_List(list) {}
    bool WantsKeysFirst() const override { return true; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            // This destroys the edit's window while its own WindowProc is running. The object
            // itself lives on in m_retired, so returning from here is sound.
            m_List.EndLabelEdit(wParam == VK_RETURN);
            return 0;
        }
        // The base class handles the focus loss first, while the window still exists; EndLabelEdit
        // then destroys it. If the edit is already being ended, m_pLabelEdit is empty and that
        // call does nothing.
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        if (message == WM_KILLFOCUS)
            m_List.EndLabelEdit(true);
        return result;
    }

private:
    CListCtrl& m_List;
};

CListCtrl::CListCtrl() = default;

// Defined here, where CLabelEdit is a complete type, because unique_ptr needs that to delete it.
CListCtrl::~CListCtrl() = default;

void CListCtrl::OnDestroy()
{
    // The window goes: an edit in progress is dropped, nobody is told.
    if (m_pLabelEdit) {
        // Moved out before the window is destroyed, so that a WM_KILLFOCUS on the way finds no
        // edit to end and sends no notification.
        std::unique_ptr<CLabelEdit> edit = std::move(m_pLabelEdit);
        if (edit->GetSafeHwnd())
            edit->DestroyWindow();
        m_retired.push_back(std::move(edit));
    }
    CWnd::OnDestroy();
}

CEdit* CListCtrl::GetEditControl() const
{
    return m_pLabelEdit.get();
}

// Opens an edit over the first column's text and gives the parent the chance to refuse it. Null
// means a bad item, no window, a refusal, or an edit that was ended during the notification. The
// list keeps ownership of the returned edit.
CEdit* CListCtrl::EditLabel(int item)
{
    if (!Within(item, m_items.size()) || !GetSafeHwnd())
        return nullptr;
    if (m_pLabelEdit)
        EndLabelEdit(true);
    // Ended edits are freed here rather than when they end, since they may still be inside their
    // own message handler at that moment.
    m_retired.clear();
    CRect cell;
    GetSubItemRect(item, 0, LVIR_BOUNDS, cell);
    auto edit = std::make_unique<CLabelEdit>(*this);
    if (!edit->CreateEx(0, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, GetItemText(item, 0), cell, this, 1))
        return nullptr;
    // Stored before the parent is asked, so that GetEditControl already returns the edit while
    // LVN_BEGINLABELEDIT is handled.
    m_pLabelEdit = std::move(edit);
    m_nEditedItem = item;
    // A named copy, because pszText points into it for as long as the message is being handled.
    const std::string text = GetItemText(item, 0);
    NMLVDISPINFO begin;
    begin.item.iItem = item;
    begin.item.pszText = text.c_str();
    begin.item.lParam = static_cast<LPARAM>(GetItemData(item));
    CWnd* parent = GetParent();
    begin.hdr.hwndFrom = GetSafeHwnd();
    begin.hdr.idFrom = GetDlgCtrlID();
    begin.hdr.code = LVN_BEGINLABELEDIT;
    // A non-zero answer refuses the edit; its window goes without an LVN_ENDLABELEDIT.
    if (parent && parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&begin)) != 0) {
        std::unique_ptr<CLabelEdit> refused = std::move(m_pLabelEdit);
        refused->DestroyWindow();
        m_nEditedItem = -1;
        return nullptr;
    }
    // The parent may have ended the edit from its handler and still answered zero.
    if (!m_pLabelEdit)
        return nullptr;
    m_pLabelEdit->SetSel(0, -1);
    m_pLabelEdit->SetFocus();
    return m_pLabelEdit.get();
}

void CListCtrl::CancelEditLabel()
{
    EndLabelEdit(false);
}

// Closes the edit, then lets the parent decide. The new text goes into the row only when keep is
// true and the parent answers non-zero, so a parent that ignores the message leaves the label as
// it was.
void CListCtrl::EndLabelEdit(bool keep)
{
    if (!m_pLabelEdit)
        return;
    // Taken first: the edit's own focus loss below must not end it twice.
    std::unique_ptr<CLabelEdit> edit = std::move(m_pLabelEdit);
    const int item = std::exchange(m_nEditedItem, -1);
    // Read before DestroyWindow, as the text belongs to the window.
    const std::string text = edit->GetWindowText();
    if (edit->GetSafeHwnd()) {
        // The focus goes back to the list only if the edit still has it; when the user has moved
        // to another window, it stays there.
        if (GetFocus() == edit.get() && GetSafeHwnd())
            SetFocus();
        edit->DestroyWindow();
    }
    // Kept rather than deleted, because the caller may be this edit's own WindowProc.
    m_retired.push_back(std::move(edit));
    CWnd* parent = GetParent();
    // The row may have been deleted while its label was edited; then there is nothing to report.
    if (!Within(item, m_items.size()) || !parent || !GetSafeHwnd())
        return;
    NMLVDISPINFO end;
    end.hdr.hwndFrom = GetSafeHwnd();
    end.hdr.idFrom = GetDlgCtrlID();
    end.hdr.code = LVN_ENDLABELEDIT;
    end.item.iItem = item;
    // A null text tells the parent that the edit was cancelled.
    end.item.pszText = keep ? text.c_str() : nullptr;
    end.item.lParam = static_cast<LPARAM>(GetItemData(item));
    if (parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&end)) != 0 && keep)
        SetItemText(item, 0, text.c_str());
    NotifyPeer(ui::PeerChange::Content);
}

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width)
{
    if (column < 0)
        return -1;
    Column made;
    made.heading = heading ? heading : "";
    made.format = format;
    // A negative width asks for one that fits the heading: 8 for each char plus 12, so "Name" gets
    // 4 * 8 + 12 = 44.
    made.width = width >= 0 ? width : static_cast<int>(made.heading.size()) * 8 + 12;
    column = std::min(column, GetColumnCount());
    m_columns.insert(m_columns.begin() + column, std::move(made));
    // Texts are found by column number, so rows get an empty text at the same place to keep later
    // columns lined up. A row too short to reach the column is left alone, and SetItemText
    // lengthens it when needed.
    for (Item& item : m_items)
        if (static_cast<size_t>(column) <= item.texts.size())
            item.texts.insert(item.texts.begin() + column, std::string());
    NotifyPeer(ui::PeerChange::Content);
    return column;
}

int CListCtrl::GetColumnWidth(int column) const
{
    return Within(column, m_columns.size()) ? m_columns[static_cast<size_t>(column)].width : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    if (!Within(column, m_columns.size()) || width < 0)
        return FALSE;
    m_columns[static_cast<size_t>(column)].width = width;
    NotifyPeer(ui::PeerChange::Content);
    return TRUE;
}

std::string CListCtrl::GetColumnHeading(int column) const
{
    return Within(column, m_columns.size()) ? m_columns[static_cast<size_t>(column)].heading : std::string();
}

int CListCtrl::InsertItem(int item, const char* text)
{
    if (item < 0)
        return -1;
    item = std::min(item, GetItemCount());
    Item made;
    // There is at least one text even before any column exists; FindItem reads texts[0] without
    // checking.
    made.texts.assign(std::max<size_t>(m_columns.size(), 1), std::string());
    made.texts[0] = text ? text : "";
    m_items.insert(m_items.begin() + item, std::move(made));
    UpdateScrollBar();
    NotifyPeer(ui::PeerChange::Content);
    return item;
}

int CListCtrl::InsertItem(int item, const char* text, int image)
{
    const int made = InsertItem(item, text);
    if (made >= 0)
        m_items[static_cast<size_t>(made)].image = image;
    return made;
}

int CListCtrl::GetItemImage(int item) const
{
    return Within(item, m_items.size()) ? m_items[static_cast<size_t>(item)].image : -1;
}

// The list is only pointed to, not owned, so it must outlive its use in Paint. Types other than
// LVSIL_SMALL are not stored and give null.
CImageList* CListCtrl::SetImageList(CImageList* list, int type)
{
    if (type != LVSIL_SMALL)
        return nullptr;
    CImageList* before = m_pSmallImages;
    m_pSmallImages = list;
    return before;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text)
{
    // Column 0 is accepted even when there are no columns, since a row has its label regardless.
    if (!Within(item, m_items.size()) || subItem < 0 || (subItem > 0 && !Within(subItem, m_columns.size())))
        return FALSE;
    std::vector<std::string>& texts = m_items[static_cast<size_t>(item)].texts;
    if (static_cast<size_t>(subItem) >= texts.size())
        texts.resize(static_cast<size_t>(subItem) + 1);
    texts[static_cast<size_t>(subItem)] = text ? text : "";
    NotifyPeer(ui::PeerChange::Content);
    return TRUE;
}

std::string CListCtrl::GetItemText(int item, int subItem) const
{
    if (!Within(item, m_items.size()))
        return {};
    const std::vector<std::string>& texts = m_items[static_cast<size_t>(item)].texts;
    return Within(subItem, texts.size()) ? texts[static_cast<size_t>(subItem)] : std::string();
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    if (!Within(item, m_items.size()))
        return FALSE;
    m_items[static_cast<size_t>(item)].data = data;
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    return Within(item, m_items.size()) ? m_items[static_cast<size_t>(item)].data : 0;
}

BOOL CListCtrl::DeleteItem(int item)
{
    if (!Within(item, m_items.size()))
        return FALSE;
    m_items.erase(m_items.begin() + item);
    // Fewer rows can leave the top too far down. With 20 rows, 10 to a page and top 10, deleting
    // one makes 9 the highest top, and the view moves to it.
    SetTopIndex(m_nTopIndex);
    NotifyPeer(ui::PeerChange::Content);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    m_items.clear();
    SetTopIndex(0);
    NotifyPeer(ui::PeerChange::Content);
    return TRUE;
}

// The search begins after start, so -1 covers all rows and passing the last hit continues from it.
// When both flags are set, either match is enough. The string must equal the whole label, ignoring
// case.
int CListCtrl::FindItem(const LVFINDINFO* find, int start) const
{
    if (!find)
        return -1;
    for (int i = std::max(start + 1, 0); i < GetItemCount(); ++i) {
        const Item& item = m_items[static_cast<size_t>(i)];
        if ((find->flags & LVFI_PARAM) && item.data == static_cast<DWORD_PTR>(find->lParam))
            return i;
        if ((find->flags & LVFI_STRING) && find->psz && ::strcasecmp(item.texts[0].c_str(), find->psz) == 0)
            return i;
    }
    return -1;
}

DWORD CListCtrl::SetExtendedStyle(DWORD styles)
{
    const DWORD before = m_dwExtendedStyle;
    m_dwExtendedStyle = styles;
    return before;
}

// Gives the whole cell in client coordinates, whichever area was asked for. With widths 100 and
// 60, column 1 runs from 100 to 160. Rows scrolled off above get a top smaller than kHeaderHeight,
// so callers must not take TRUE to mean visible.
BOOL CListCtrl::GetSubItemRect(int item, int subItem, int, CRect& rect) const
{
    if (!Within(item, m_items.size()) || !Within(subItem, m_columns.size()))
        return FALSE;
    int left = 0;
    for (int i = 0; i < subItem; ++i)
        left += m_columns[static_cast<size_t>(i)].width;
    const int top = kHeaderHeight + (item - m_nTopIndex) * kRowHeight;
    rect = CRect(left, top, left + m_columns[static_cast<size_t>(subItem)].width, top + kRowHeight);
    return TRUE;
}

// The first column becomes the name and the other non-empty ones the description, as in "Size: 10;
// Type: Text".
BOOL CListCtrl::GetAccessibleRow(int row, ui::AccessibleRow& out)
{
    if (!Within(row, m_items.size()))
        return FALSE;
    const Item& item = m_items[static_cast<size_t>(row)];
    out = ui::AccessibleRow();
    out.name = item.texts.empty() ? std::string() : item.texts.front();
    for (size_t column = 1; column < m_columns.size() && column < item.texts.size(); ++column) {
        if (item.texts[column].empty())
            continue;
        if (!out.description.empty())
            out.description += "; ";
        out.description += m_columns[column].heading + ": " + item.texts[column];
    }
    out.selected = (item.state & LVIS_SELECTED) != 0;
    out.enabled = IsWindowEnabled() != FALSE;
    CRect client;
    GetClientRect(&client);
    const int top = kHeaderHeight + (row - m_nTopIndex) * kRowHeight;
    // Cut to the part between the header and the bottom of the client area. If nothing is left,
    // out.rect keeps its initial value.
    const CRect shown(client.left, std::max<int>(top, kHeaderHeight), client.right,
                      std::min<int>(top + kRowHeight, client.bottom));
    if (row >= m_nTopIndex && shown.top < shown.bottom && shown.left < shown.right)
        out.rect = shown;
    return TRUE;
}

int CListCtrl::HitTest(CPoint point) const
{
    // Tested before the division, which rounds towards zero and would otherwise put points just
    // above the first row into it.
    if (point.y < kHeaderHeight || point.x < 0)
        return -1;
    const int row = m_nTopIndex + (point.y - kHeaderHeight) / kRowHeight;
    return row < GetItemCount() ? row : -1;
}

int CListCtrl::GetCountPerPage() const
{
    CRect client;
    GetClientRect(&client);
    // Counts whole rows only. The minimum of 1 keeps paging and scrolling sensible in a window
    // shorter than its header.
    return std::max(1, (client.Height() - kHeaderHeight) / kRowHeight);
}

// Moves the view to the nearest allowed row: with 25 rows and 10 to a page the highest top is 15,
// so asking for 40 gives 15. Calling it with the current top re-checks that top after the row
// count or window size has changed.
void CListCtrl::SetTopIndex(int top)
{
    // The last page is kept full: no blank rows below the last one.
    const int highest = std::max(0, GetItemCount() - GetCountPerPage());
    const int clamped = std::clamp(top, 0, highest);
    const bool moved = clamped != m_nTopIndex;
    m_nTopIndex = clamped;
    // Done even if the top stayed put, because the row count or page size behind the bar may have
    // changed.
    UpdateScrollBar();
    if (moved)
        NotifyPeer(ui::PeerChange::Content);
}

void CListCtrl::UpdateScrollBar()
{
    ui::UpdateRowScrollBar(*this, GetItemCount(), GetCountPerPage(), m_nTopIndex);
}

BOOL CListCtrl::EnsureVisible(int item, BOOL partialOK)
{
    if (!Within(item, m_items.size()))
        return FALSE;
    const int page = GetCountPerPage();
    // With partialOK the cut-off row at the bottom counts as shown. For a page of 10 and top 0,
    // item 10 then needs no scrolling; without it the top becomes 1.
    const int shown = partialOK ? page + 1 : page;
    if (item < m_nTopIndex)
        SetTopIndex(item);
    else if (item >= m_nTopIndex + shown)
        SetTopIndex(item - page + 1);
    return TRUE;
}

void CListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (GetItemCount() == 0) {
        CWnd::OnKeyDown(key, repeat, flags);
        return;
    }
    const int current = GetNextItem(-1, LVNI_FOCUSED);
    // One row less than a page, so that a row from the old page stays in view.
    const int page = std::max(1, GetCountPerPage() - 1);
    int next = current;
    switch (key) {
    case VK_UP: next = current < 0 ? 0 : current - 1; break;
    // Without a focused row current is -1, so this lands on row 0 with no special case.
    case VK_DOWN: next = current + 1; break;
    case VK_PRIOR: next = current < 0 ? 0 : current - page; break;
    case VK_NEXT: next = current < 0 ? page : current + page; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = GetItemCount() - 1; break;
    case VK_F2:
        if ((GetStyle() & LVS_EDITLABELS) && current >= 0)
            EditLabel(current);
        // F2 ends here whether or not an edit was opened; it is not passed to the base class.
        return;
    default: CWnd::OnKeyDown(key, repeat, flags); return;
    }
    next = std::clamp(next, 0, GetItemCount() - 1);
    // Cleared on all rows first, since setting the new row drops the others' selection only under
    // LVS_SINGLESEL. Moving from row 3 to row 4, the parent hears of 3 losing its selection, then
    // of 3 losing the focus and 4 gaining both.
    SetItemState(-1, 0, LVIS_SELECTED);
    SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(next, FALSE);
}

void CListCtrl::OnVScroll(UINT code, UINT position, CWnd*)
{
    int top = m_nTopIndex;
    if (ui::ScrollStep(code, position, GetCountPerPage(), GetItemCount(), top))
        SetTopIndex(top);
}

BOOL CListCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    const int lines = ui::WheelRows(delta);
    if (lines == 0)
        return FALSE;
    SetTopIndex(m_nTopIndex + lines);
    return TRUE;
}

void CListCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A taller window holds more rows, which lowers the highest top: with 25 rows and top 20,
    // growing from 5 to 10 rows a page moves the top to 15.
    SetTopIndex(m_nTopIndex);
}

void CListCtrl::NotifyClick(UINT code, CPoint point)
{
    CWnd* pParent = GetParent();
    if (!pParent)
        return;
    NMITEMACTIVATE click;
    click.hdr.hwndFrom = GetSafeHwnd();
    click.hdr.idFrom = GetDlgCtrlID();
    click.hdr.code = code;
    // This is -1 for a click on the header or below the last row; the parent is told all the same.
    click.iItem = HitTest(point);
    pParent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&click));
}

UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    return Within(item, m_items.size()) ? m_items[static_cast<size_t>(item)].state & mask : 0;
}

// Changes only the bits in mask, on one row or on all for -1. State 0 with mask LVIS_SELECTED thus
// deselects and leaves the focus alone. LVN_ITEMCHANGED goes out for rows whose state differs
// afterwards.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    if (item != -1 && !Within(item, m_items.size()))
        return FALSE;
    const bool single = (GetStyle() & LVS_SINGLESEL) != 0;
    // The old states are saved so that all rows have their new state before the parent hears of
    // the first change.
    std::vector<UINT> before;
    before.reserve(m_items.size());
    for (const Item& i : m_items)
        before.push_back(i.state);
    for (size_t i = 0; i < m_items.size(); ++i) {
        UINT& now = m_items[i].state;
        if (item == -1 || static_cast<int>(i) == item) {
            now = (now & ~mask) | (state & mask);
        } else {
            // The focus, and a single selection, move.
            if ((mask & state & LVIS_FOCUSED) != 0)
                now &= ~LVIS_FOCUSED;
            if (single && (mask & state & LVIS_SELECTED) != 0)
                now &= ~LVIS_SELECTED;
        }
    }
    NotifyPeer(ui::PeerChange::Content);
    CWnd* parent = GetParent();
    // Both sizes are tested on each pass, because the parent's handler may add or delete rows
    // while this loop runs.
    for (size_t i = 0; parent && i < m_items.size() && i < before.size(); ++i) {
        if (m_items[i].state == before[i])
            continue;
        NMLISTVIEW change;
        change.hdr.hwndFrom = GetSafeHwnd();
        change.hdr.idFrom = GetDlgCtrlID();
        change.hdr.code = LVN_ITEMCHANGED;
        change.iItem = static_cast<int>(i);
        change.uNewState = m_items[i].state;
        change.uOldState = before[i];
        change.uChanged = LVIF_STATE;
        change.lParam = static_cast<LPARAM>(m_items[i].data);
        parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&change));
    }
    return TRUE;
}

UINT CListCtrl::GetSelectedCount() const
{
    return static_cast<UINT>(
        std::count_if(m_items.begin(), m_items.end(), [](const Item& i) { return (i.state & LVIS_SELECTED) != 0; }));
}

// Looks after start, or from row 0 when start is negative. A row must have all the wanted bits;
// with neither flag given, the next row matches whatever its state.
int CListCtrl::GetNextItem(int start, unsigned flags) const
{
    const UINT wanted = (flags & LVNI_SELECTED ? LVIS_SELECTED : 0) | (flags & LVNI_FOCUSED ? LVIS_FOCUSED : 0);
    for (int i = start < 0 ? 0 : start + 1; i < GetItemCount(); ++i)
        if ((m_items[static_cast<size_t>(i)].state & wanted) == wanted)
            return i;
    return -1;
}

void CListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    const int row = HitTest(point);
    if (row >= 0 && (flags & MK_CONTROL) && !(GetStyle() & LVS_SINGLESEL)) {
        // GetItemState gives the selected bit or 0, so the XOR flips it. The focus is set
        // separately, so it moves here even when the row is being deselected.
        SetItemState(row, GetItemState(row, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
        SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        // A click on no row also comes here, even with Ctrl held: it clears the selection but
        // leaves the focus where it was.
        SetItemState(-1, 0, LVIS_SELECTED);
        if (row >= 0)
            SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Sent last, so that the parent's handler sees the selection the click made.
    NotifyClick(NM_CLICK, point);
}

void CListCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    NotifyClick(NM_DBLCLK, point);
}

// Fills in the sender and the stage, and returns the parent's answer, whose bits steer Paint.
// Without a parent, everything is drawn the default way.
LRESULT CListCtrl::Notify(NMLVCUSTOMDRAW& draw, DWORD stage) const
{
    CWnd* pParent = GetParent();
    if (!pParent)
        return CDRF_DODEFAULT;
    draw.nmcd.hdr.hwndFrom = GetSafeHwnd();
    draw.nmcd.hdr.idFrom = GetDlgCtrlID();
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = stage;
    return pParent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&draw));
}

void CListCtrl::Paint(HDC dc)
{
    NMLVCUSTOMDRAW draw;
    draw.nmcd.hdc = dc;
    GetClientRect(&draw.nmcd.rc);
    const LRESULT whole = Notify(draw, CDDS_PREPAINT);
    PaintHeader(dc);
    CDC pictures;
    // CImageList draws on a CDC, so the caller's handle is lent to one. The Detach at the end is
    // needed, or the CDC's destructor would delete a DC it does not own; the loop must therefore
    // not return early.
    pictures.Attach(dc);
    // One row more than a page, to draw the row that is cut off at the bottom.
    const int last = std::min(GetItemCount(), m_nTopIndex + GetCountPerPage() + 1);
    for (int i = m_nTopIndex; i < last; ++i) {
        LRESULT item = CDRF_DODEFAULT;
        // Rows are announced only if the parent asked for it in its first answer, and cells only
        // if it asked in the row's answer. CDRF_SKIPDEFAULT leaves out just that row or cell.
        if (whole & CDRF_NOTIFYITEMDRAW) {
            draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
            draw.nmcd.lItemlParam = static_cast<LPARAM>(GetItemData(i));
            draw.iSubItem = 0;
            CRect row;
            GetSubItemRect(i, 0, LVIR_BOUNDS, row);
            draw.nmcd.rc = row;
            item = Notify(draw, CDDS_ITEMPREPAINT);
            if (item & CDRF_SKIPDEFAULT)
                continue;
        }
        for (int column = 0; column < GetColumnCount(); ++column) {
            CRect cell;
            GetSubItemRect(i, column, LVIR_BOUNDS, cell);
            if (item & CDRF_NOTIFYSUBITEMDRAW) {
                draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
                draw.nmcd.lItemlParam = static_cast<LPARAM>(GetItemData(i));
                draw.iSubItem = column;
                draw.nmcd.rc = cell;
                if (Notify(draw, CDDS_ITEMPREPAINT | CDDS_SUBITEM) & CDRF_SKIPDEFAULT)
                    continue;
            }
            const std::string text = GetItemText(i, column);
            CRect inside(cell.left + 2, cell.top, cell.right - 2, cell.bottom);
            const Item& row = m_items[static_cast<size_t>(i)];
            const bool selected = (row.state & LVIS_SELECTED) != 0;
            if (selected) {
                HBRUSH band = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
                FillRect(dc, &cell, band);
                DeleteObject(band);
            }
            if (column == 0 && m_pSmallImages && row.image >= 0) {
                const CSize picture = m_pSmallImages->GetImageSize();
                // Centres the picture in the row; the max keeps one taller than the row from
                // starting above it.
                const int y = inside.top + std::max(0, (kRowHeight - static_cast<int>(picture.cy)) / 2);
                m_pSmallImages->Draw(&pictures, row.image, CPoint(inside.left, y), ILD_TRANSPARENT);
                // For a picture 16 wide, the text starts at 2 + 16 + 2 = 20 from the cell's left
                // edge.
                inside.left += picture.cx + 2;
            }
            const COLORREF ink = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            const int mode = SetBkMode(dc, TRANSPARENT);
            DrawTextA(dc, text.c_str(), -1, &inside, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
            // The mode and the colour are put back for each cell, so the parent gets the DC as it
            // was at the next custom-draw stage.
            SetBkMode(dc, mode);
            SetTextColor(dc, ink);
        }
    }
    pictures.Detach();
}

void CListCtrl::PaintHeader(HDC dc) const
{
    CRect client;
    GetClientRect(&client);
    CRect strip(0, 0, client.Width(), kHeaderHeight);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &strip, face);
    DeleteObject(face);
    const COLORREF ink = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const int mode = SetBkMode(dc, TRANSPARENT);
    HPEN line = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ before = SelectObject(dc, line);
    int left = 0;
    for (const Column& column : m_columns) {
        CRect heading(left + 4, 0, left + column.width - 4, kHeaderHeight);
        // Only LVCFMT_RIGHT changes the alignment; headings of other formats are drawn to the
        // left.
        DrawTextA(dc, column.heading.c_str(), -1, &heading,
                  (column.format == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        left += column.width;
        // The divider takes the column's last pixel: for a first column 100 wide it stands at x =
        // 99.
        MoveToEx(dc, left - 1, 2, nullptr);
        LineTo(dc, left - 1, kHeaderHeight - 2);
    }
    MoveToEx(dc, 0, kHeaderHeight - 1, nullptr);
    LineTo(dc, client.Width(), kHeaderHeight - 1);
    // The old pen goes back first, because GDI does not delete a pen that is still selected into a
    // DC.
    SelectObject(dc, before);
    DeleteObject(line);
    SetBkMode(dc, mode);
    SetTextColor(dc, ink);
}

void CListCtrl::OnPaint()
{
    // CPaintDC begins painting when it is made and ends it when destroyed, so it has to live until
    // Paint returns.
    CPaintDC dc(this);
    Paint(dc.GetSafeHdc());
}
