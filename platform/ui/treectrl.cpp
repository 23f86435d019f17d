/*
 * Holds a tree of items and presents it as a flat list of rows. Each item is owned by its parent's
 * child list or by m_Roots, and its handle is its own address, checked against m_Items before use.
 * Rows() flattens the expanded part anew whenever it is needed, and m_nTopIndex counts in that
 * list, so scrolling, hit testing and painting share one numbering. Code that removes rows must
 * call SetTopIndex to bring the top back into range. Selection goes through ChangeSelection, where
 * the parent may refuse; user actions on buttons and boxes have their own notifying paths.
 */
#include "platform/ui/treectrl.h"

#include "platform/gdi/afxgdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/scrollstep.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <strings.h>

namespace {

// The check state is a state image index kept in bits 12 to 15 of the item's state: 1, or 0x1000,
// is unchecked and 2, or 0x2000, is checked.
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2);

bool Within(int index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

// These handles are markers with a meaning of their own, not addresses of items.
bool IsSpecial(HTREEITEM handle)
{
    return handle == TVI_ROOT || handle == TVI_FIRST || handle == TVI_LAST || handle == TVI_SORT;
}

}  // namespace

CTreeCtrl::CTreeCtrl() = default;
CTreeCtrl::~CTreeCtrl() = default;

CTreeCtrl::Item* CTreeCtrl::Find(HTREEITEM handle) const
{
    if (!handle || IsSpecial(handle))
        return nullptr;
    // The cast pointer serves just as a key here and is not followed, so a handle of a deleted
    // item can be looked up without reading freed memory.
    auto* item = reinterpret_cast<Item*>(handle);
    return m_Items.count(item) ? item : nullptr;
}

// The item must still be in its parent's list: DeleteItem uses the result as an offset for erasing
// and has no use for -1.
int CTreeCtrl::IndexAmongSiblings(const Item* item) const
{
    const auto& siblings = ChildrenOf(item->parent);
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

int CTreeCtrl::Level(const Item* item) const
{
    int level = 0;
    for (const Item* up = item->parent; up; up = up->parent)
        ++level;
    return level;
}

// The item's own expansion does not matter, just that of its ancestors; a top-level item has none
// and is shown.
bool CTreeCtrl::IsShown(const Item* item) const
{
    for (const Item* up = item->parent; up; up = up->parent)
        if (!(up->state & TVIS_EXPANDED))
            return false;
    return true;
}

std::vector<const CTreeCtrl::Item*> CTreeCtrl::Rows() const
{
    std::vector<const Item*> rows;
    // Depth first, into expanded items only.
    std::vector<std::pair<const std::vector<std::unique_ptr<Item>>*, size_t>> stack{{&m_Roots, 0}};
    while (!stack.empty()) {
        // Both names refer into the top of the stack. The index is advanced before emplace_back
        // below, which may move the stack's storage and leave them dangling.
        auto& [list, next] = stack.back();
        if (next >= list->size()) {
            stack.pop_back();
            continue;
        }
        const Item* item = (*list)[next++].get();
        rows.push_back(item);
        // Children follow their parent at once, before its next sibling: an expanded A with B and
        // C, then D, gives A, B, C, D. With A collapsed the rows are A, D.
        if ((item->state & TVIS_EXPANDED) && !item->children.empty())
            stack.emplace_back(&item->children, 0);
    }
    return rows;
}

// Gives -1 for an item hidden under a collapsed ancestor.
int CTreeCtrl::RowOf(const Item* item) const
{
    const std::vector<const Item*> rows = Rows();
    auto at = std::find(rows.begin(), rows.end(), item);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

// ---- Items ---------------------------------------------------------------------------------------

HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after)
{
    // A null owner stands for the top level, asked for by a null parent or TVI_ROOT. A parent
    // handle that is not in the tree fails the insertion instead of falling back to the top level.
    Item* owner = nullptr;
    if (parent && parent != TVI_ROOT) {
        owner = Find(parent);
        if (!owner)
            return nullptr;
    }
    auto& siblings = ChildrenOf(owner);
    auto made = std::make_unique<Item>();
    made->text = text ? text : "";
    made->parent = owner;
    // The box state is given at insertion, so the style should be set before items are added.
    if (GetStyle() & TVS_CHECKBOXES)
        made->state = kUnchecked;
    size_t at = siblings.size();
    if (after == TVI_FIRST) {
        at = 0;
    } else if (after == TVI_SORT) {
        // Walks past texts that are less or equal without regard to case, so a new item lands
        // after its equals: "pear" goes to index 2 in "apple", "Pear". The place is right if the
        // siblings are already in order, because the walk stops at the first greater text.
        at = 0;
        while (at < siblings.size() && ::strcasecmp(siblings[at]->text.c_str(), made->text.c_str()) <= 0)
            ++at;
    } else if (after && after != TVI_LAST) {
        const Item* sibling = Find(after);
        // The item to insert after must have the same parent. On failure the new item is freed by
        // its unique_ptr and the tree is unchanged.
        if (!sibling || sibling->parent != owner)
            return nullptr;
        at = static_cast<size_t>(IndexAmongSiblings(sibling)) + 1;
    }
    // Taken before the move empties made. The item stays at this address when the vector grows,
    // which keeps its handle valid.
    Item* item = made.get();
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
    m_Items.insert(item);
    // An insertion takes no rows away, so the top index stays in range and the scroll bar alone
    // needs the new count.
    UpdateScrollBar();
    NotifyPeer(ui::PeerChange::Content);
    return Handle(item);
}

// Strikes the whole subtree from the known handles. It walks the children, so it must run before
// the item is erased and they are destroyed with it.
void CTreeCtrl::Forget(Item* item)
{
    for (auto& child : item->children)
        Forget(child.get());
    m_Items.erase(item);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM handle)
{
    if (handle == TVI_ROOT) {
        const bool hadSelection = m_pSelected != nullptr;
        // The parent is told while the items still exist, as the notice carries the old item's
        // handle and data.
        if (hadSelection)
            ChangeSelection(nullptr, TVC_UNKNOWN);
        // A refusal would leave the selection pointing at an item about to be destroyed, so it is
        // cleared regardless.
        m_pSelected = nullptr;
        m_Roots.clear();
        m_Items.clear();
        SetTopIndex(0);
        NotifyPeer(ui::PeerChange::Content);
        return TRUE;
    }
    Item* item = Find(handle);
    if (!item)
        return FALSE;
    bool selectionInside = false;
    // Walking up from the selection finds both cases: the deleted item is selected itself, or it
    // is an ancestor of the selected one.
    for (const Item* up = m_pSelected; up; up = up->parent)
        if (up == item)
            selectionInside = true;
    if (selectionInside) {
        const auto& siblings = ChildrenOf(item->parent);
        const int index = IndexAmongSiblings(item);
        Item* next = nullptr;
        // The selection moves to the next sibling, else the previous, else the parent. Of A, B and
        // C, deleting B selects C and deleting C selects B; deleting the sole top-level item
        // selects nothing.
        if (static_cast<size_t>(index) + 1 < siblings.size())
            next = siblings[static_cast<size_t>(index) + 1].get();
        else if (index > 0)
            next = siblings[static_cast<size_t>(index) - 1].get();
        else
            next = item->parent;
        // The deleted item cannot stay selected, whatever the parent says.
        if (!ChangeSelection(next, TVC_UNKNOWN))
            m_pSelected = nullptr;
    }
    Forget(item);
    auto& siblings = ChildrenOf(item->parent);
    // The item and its subtree are destroyed here, after its parent and index have been read from
    // it.
    siblings.erase(siblings.begin() + IndexAmongSiblings(item));
    // Fewer rows may put the old top index past the end; passing it in again clamps it.
    SetTopIndex(m_nTopIndex);
    NotifyPeer(ui::PeerChange::Content);
    return TRUE;
}

std::string CTreeCtrl::GetItemText(HTREEITEM handle) const
{
    const Item* item = Find(handle);
    return item ? item->text : std::string();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM handle, const char* text)
{
    Item* item = Find(handle);
    if (!item)
        return FALSE;
    item->text = text ? text : "";
    NotifyPeer(ui::PeerChange::Content);
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM handle) const
{
    const Item* item = Find(handle);
    return item ? item->data : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM handle, DWORD_PTR data)
{
    Item* item = Find(handle);
    if (!item)
        return FALSE;
    item->data = data;
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM handle, UINT mask) const
{
    const Item* item = Find(handle);
    if (!item)
        return 0;
    // Selection is not stored in the item's state but derived from m_pSelected, so two items
    // cannot both report it.
    const UINT state = item->state | (item == m_pSelected ? TVIS_SELECTED : 0);
    return state & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM handle, UINT state, UINT mask)
{
    Item* item = Find(handle);
    if (!item)
        return FALSE;
    // Replaces the state image and keeps the rest: 0x1020, unchecked and expanded, becomes 0x2020
    // when kChecked is set.
    if (mask & TVIS_STATEIMAGEMASK)
        item->state = (item->state & ~TVIS_STATEIMAGEMASK) | (state & TVIS_STATEIMAGEMASK);
    if (mask & TVIS_EXPANDED)
        SetExpanded(item, (state & TVIS_EXPANDED) != 0);
    if (mask & TVIS_SELECTED) {
        // Goes through SelectItem, so the parent is asked as for other selection changes. Clearing
        // the bit on an item that is not selected does nothing.
        if (state & TVIS_SELECTED)
            SelectItem(handle);
        else if (item == m_pSelected)
            SelectItem(nullptr);
    }
    NotifyPeer(ui::PeerChange::Content);
    return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM handle) const
{
    return GetItemState(handle, TVIS_STATEIMAGEMASK) == kChecked ? TRUE : FALSE;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM handle, BOOL check)
{
    // Setting the check from code sends no TVN_ITEMCHANGED, in contrast to ToggleCheckByUser.
    return SetItemState(handle, check ? kChecked : kUnchecked, TVIS_STATEIMAGEMASK);
}

// ---- Relations -----------------------------------------------------------------------------------

HTREEITEM CTreeCtrl::GetRootItem() const
{
    return m_Roots.empty() ? nullptr : Handle(m_Roots.front().get());
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM handle) const
{
    // A null item has two meanings here: the top level for TVI_ROOT, or an unknown handle, which
    // the next test turns away.
    const Item* item = handle == TVI_ROOT ? nullptr : Find(handle);
    if (!item && handle != TVI_ROOT)
        return nullptr;
    const auto& children = ChildrenOf(item);
    return children.empty() ? nullptr : Handle(children.front().get());
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM handle) const
{
    const Item* item = Find(handle);
    if (!item)
        return nullptr;
    const auto& siblings = ChildrenOf(item->parent);
    const size_t next = static_cast<size_t>(IndexAmongSiblings(item)) + 1;
    return next < siblings.size() ? Handle(siblings[next].get()) : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM handle) const
{
    const Item* item = Find(handle);
    if (!item)
        return nullptr;
    const int index = IndexAmongSiblings(item);
    return index > 0 ? Handle(ChildrenOf(item->parent)[static_cast<size_t>(index) - 1].get()) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM handle) const
{
    const Item* item = Find(handle);
    return item && item->parent ? Handle(item->parent) : nullptr;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM handle) const
{
    const Item* item = Find(handle);
    return item && !item->children.empty() ? TRUE : FALSE;
}

HTREEITEM CTreeCtrl::GetFirstVisibleItem() const
{
    const std::vector<const Item*> rows = Rows();
    return Within(m_nTopIndex, rows.size()) ? Handle(rows[static_cast<size_t>(m_nTopIndex)]) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM handle) const
{
    const Item* item = Find(handle);
    // Visible means that the ancestors are expanded, not that the row is on screen; rows scrolled
    // out of view count too.
    if (!item || !IsShown(item))
        return nullptr;
    const std::vector<const Item*> rows = Rows();
    const size_t next = static_cast<size_t>(RowOf(item)) + 1;
    return next < rows.size() ? Handle(rows[next]) : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM handle) const
{
    const Item* item = Find(handle);
    if (!item || !IsShown(item))
        return nullptr;
    const int row = RowOf(item);
    return row > 0 ? Handle(Rows()[static_cast<size_t>(row) - 1]) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM handle, UINT code) const
{
    switch (code) {
    case TVGN_ROOT: return GetRootItem();
    case TVGN_NEXT: return GetNextSiblingItem(handle);
    case TVGN_PREVIOUS: return GetPrevSiblingItem(handle);
    case TVGN_PARENT: return GetParentItem(handle);
    case TVGN_CHILD: return GetChildItem(handle);
    case TVGN_FIRSTVISIBLE: return GetFirstVisibleItem();
    case TVGN_NEXTVISIBLE: return GetNextVisibleItem(handle);
    case TVGN_PREVIOUSVISIBLE: return GetPrevVisibleItem(handle);
    case TVGN_CARET: return GetSelectedItem();
    case TVGN_LASTVISIBLE: {
        // The last row of the expanded tree, wherever the view is scrolled.
        const std::vector<const Item*> rows = Rows();
        return rows.empty() ? nullptr : Handle(rows.back());
    }
    default: return nullptr;
    }
}

// ---- Selection and expansion ---------------------------------------------------------------------

LRESULT CTreeCtrl::Notify(NMHDR& header, UINT code)
{
    // Without a parent the answer is 0, which callers that ask for permission take as consent.
    CWnd* parent = GetParent();
    if (!parent)
        return 0;
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = GetDlgCtrlID();
    header.code = code;
    // Sent and not posted, because the structure is on the caller's stack and its answer is needed
    // at once. The header must be the first member of the structure, as the receiver casts the
    // pointer back.
    return parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&header));
}

// True means the selection is now the wanted item, also when it was so before; false means the
// parent refused and nothing changed.
bool CTreeCtrl::ChangeSelection(Item* to, UINT action)
{
    if (to == m_pSelected)
        return true;
    NMTREEVIEW change;
    change.action = action;
    // The old item's part is filled before m_pSelected moves and is reused unchanged for
    // TVN_SELCHANGED.
    change.itemOld.hItem = m_pSelected ? Handle(m_pSelected) : nullptr;
    change.itemOld.state = m_pSelected ? m_pSelected->state | TVIS_SELECTED : 0;
    change.itemOld.lParam = m_pSelected ? static_cast<LPARAM>(m_pSelected->data) : 0;
    change.itemNew.hItem = to ? Handle(to) : nullptr;
    change.itemNew.state = to ? to->state : 0;
    change.itemNew.lParam = to ? static_cast<LPARAM>(to->data) : 0;
    if (Notify(change.hdr, TVN_SELCHANGING) != 0)
        return false;
    m_pSelected = to;
    if (to) {
        // A selected item must have a row, so its ancestors are opened. This sets the bits
        // directly and sends no expansion notices.
        for (Item* up = to->parent; up; up = up->parent)
            up->state |= TVIS_EXPANDED;
        EnsureVisible(Handle(to));
    }
    change.itemNew.state |= to ? TVIS_SELECTED : 0;
    NotifyPeer(ui::PeerChange::Content);
    // Comes last, so a handler that asks for the selection gets the new item.
    Notify(change.hdr, TVN_SELCHANGED);
    return true;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM handle)
{
    Item* item = Find(handle);
    // Null clears the selection, while an unknown handle fails and leaves it alone.
    if (handle && !item)
        return FALSE;
    return ChangeSelection(item, TVC_UNKNOWN) ? TRUE : FALSE;
}

void CTreeCtrl::SetExpanded(Item* item, bool expanded)
{
    if (((item->state & TVIS_EXPANDED) != 0) == expanded)
        return;
    // The early return above ensures that the two states differ, so flipping the bit gives the
    // wanted one.
    item->state ^= TVIS_EXPANDED;
    if (!expanded) {
        // A selection that disappears under the collapsed item comes up to it.
        for (const Item* up = m_pSelected ? m_pSelected->parent : nullptr; up; up = up->parent)
            if (up == item) {
                // The collapse stands although ChangeSelection makes its target visible, because
                // that opens the target's ancestors and not the target.
                ChangeSelection(item, TVC_UNKNOWN);
                break;
            }
    }
    // With 5 rows visible and top index 15 of 20, a collapse to 8 rows brings the top to 3.
    SetTopIndex(m_nTopIndex);
    NotifyPeer(ui::PeerChange::Content);
}

BOOL CTreeCtrl::Expand(HTREEITEM handle, UINT code)
{
    Item* item = Find(handle);
    if (!item || item->children.empty())
        return FALSE;
    const bool expanded = (item->state & TVIS_EXPANDED) != 0;
    // TVE_TOGGLE is the bits of TVE_COLLAPSE and TVE_EXPAND together, so it also masks off
    // additional flags in the code. The result is TRUE even if the item was already in the wanted
    // state.
    switch (code & TVE_TOGGLE) {
    case TVE_EXPAND: SetExpanded(item, true); break;
    case TVE_COLLAPSE: SetExpanded(item, false); break;
    case TVE_TOGGLE: SetExpanded(item, !expanded); break;
    default: return FALSE;
    }
    return TRUE;
}

void CTreeCtrl::ExpandByUser(Item* item, UINT code)
{
    if (item->children.empty())
        return;
    const bool expanded = (item->state & TVIS_EXPANDED) != 0;
    const bool wanted = code == TVE_TOGGLE ? !expanded : code == TVE_EXPAND;
    // Nothing to change means no notices, so the parent does not hear of an expansion that did not
    // happen.
    if (wanted == expanded)
        return;
    NMTREEVIEW change;
    change.action = wanted ? TVE_EXPAND : TVE_COLLAPSE;
    change.itemNew.hItem = Handle(item);
    change.itemNew.state = item->state;
    change.itemNew.lParam = static_cast<LPARAM>(item->data);
    // A nonzero answer vetoes the change; this is what sets the user's path apart from Expand,
    // which does not ask.
    if (Notify(change.hdr, TVN_ITEMEXPANDING) != 0)
        return;
    SetExpanded(item, wanted);
    // Read again, since the second notice reports the state after the change.
    change.itemNew.state = item->state;
    Notify(change.hdr, TVN_ITEMEXPANDED);
}

void CTreeCtrl::ToggleCheckByUser(Item* item)
{
    if (!(GetStyle() & TVS_CHECKBOXES))
        return;
    NMTVITEMCHANGE change;
    change.hItem = Handle(item);
    change.uStateOld = item->state;
    // Whatever is not checked becomes checked, including an item that has no state image because
    // it was inserted before the style was set.
    item->state = (item->state & ~TVIS_STATEIMAGEMASK) | ((item->state & TVIS_STATEIMAGEMASK) == kChecked ? kUnchecked
                                                                                                          : kChecked);
    change.uStateNew = item->state;
    change.lParam = static_cast<LPARAM>(item->data);
    NotifyPeer(ui::PeerChange::Content);
    Notify(change.hdr, TVN_ITEMCHANGED);
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM handle)
{
    Item* item = Find(handle);
    if (!item)
        return FALSE;
    for (Item* up = item->parent; up; up = up->parent)
        up->state |= TVIS_EXPANDED;
    // Must follow the expansion above, as a hidden item has no row.
    const int row = RowOf(item);
    const int page = static_cast<int>(GetVisibleCount());
    if (row < m_nTopIndex)
        SetTopIndex(row);
    else if (row >= m_nTopIndex + page)
        SetTopIndex(row - page + 1);
    else
        UpdateScrollBar();
    return TRUE;
}

// ---- Geometry ------------------------------------------------------------------------------------

int CTreeCtrl::ButtonLeft(const Item* item) const
{
    // Top-level items get a button column of their own if lines at the root and buttons are both
    // set. Then a root's button starts at 2; otherwise it would start at 2 - kIndent, and the
    // root's content moves left to 2.
    const int rootStep = (GetStyle() & (TVS_LINESATROOT | TVS_HASBUTTONS)) == (TVS_LINESATROOT | TVS_HASBUTTONS) ? 1 : 0;
    return 2 + (Level(item) + rootStep - 1) * kIndent;
}

int CTreeCtrl::CheckLeft(const Item* item) const
{
    return ButtonLeft(item) + kIndent;
}

int CTreeCtrl::TextLeft(const Item* item) const
{
    return CheckLeft(item) + ((GetStyle() & TVS_CHECKBOXES) ? kBoxSize + 4 : 0);
}

UINT CTreeCtrl::GetVisibleCount() const
{
    CRect client;
    GetClientRect(&client);
    // Counts whole rows, so a height of two and a half rows gives 2. The minimum of 1 keeps paging
    // and scrolling moving in a window without height.
    return static_cast<UINT>(std::max(1, client.Height() / kRowHeight));
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM handle, RECT* rect, BOOL textOnly) const
{
    const Item* item = Find(handle);
    if (!item || !rect || !IsShown(item))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    // Negative for rows above the view: the rectangle is not clipped to what is on screen, in
    // contrast to GetAccessibleRow.
    const int top = (RowOf(item) - m_nTopIndex) * kRowHeight;
    *rect = CRect(textOnly ? CheckLeft(item) : 0, top, client.Width(), top + kRowHeight);
    return TRUE;
}

BOOL CTreeCtrl::GetAccessibleRow(int row, ui::AccessibleRow& out)
{
    const std::vector<const Item*> rows = Rows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return FALSE;
    const Item* item = rows[static_cast<size_t>(row)];
    out = ui::AccessibleRow();
    out.name = item->text;
    if (GetStyle() & TVS_CHECKBOXES)
        out.value = GetCheck(Handle(item)) ? "checked" : "not checked";
    out.level = Level(item);
    out.selected = item == m_pSelected;
    out.enabled = IsWindowEnabled() != FALSE;
    out.expandable = !item->children.empty();
    out.expanded = out.expandable && (item->state & TVIS_EXPANDED) != 0;
    CRect client;
    GetClientRect(&client);
    const int top = (row - m_nTopIndex) * kRowHeight;
    const CRect shown(client.left, std::max<int>(top, client.top), client.right,
                      std::min<int>(top + kRowHeight, client.bottom));
    // A row scrolled out of view keeps the default rectangle from the reset above, while its name
    // and state are still reported.
    if (row >= m_nTopIndex && shown.top < shown.bottom && shown.left < shown.right)
        out.rect = shown;
    return TRUE;
}

int CTreeCtrl::GetAccessibleRowAt(POINT point)
{
    const Item* item = Find(HitTest(CPoint(point.x, point.y)));
    return item ? RowOf(item) : -1;
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const
{
    UINT where = TVHT_NOWHERE;
    const Item* found = nullptr;
    // Negative coordinates are turned away first, since division rounds towards zero and a point
    // just above the client area would otherwise hit the top row.
    if (point.y >= 0 && point.x >= 0) {
        const std::vector<const Item*> rows = Rows();
        const int row = m_nTopIndex + point.y / kRowHeight;
        if (Within(row, rows.size())) {
            found = rows[static_cast<size_t>(row)];
            // The same condition as in Paint; the two must agree, or clicks would miss a drawn
            // button or hit an undrawn one.
            const bool hasButton = (GetStyle() & TVS_HASBUTTONS) && !found->children.empty() &&
                                   (found->parent || (GetStyle() & TVS_LINESATROOT));
            // The zones are tested from left to right, and whatever lies right of the last limit
            // is the label, so the empty space after a short text selects the item too.
            if (point.x < ButtonLeft(found))
                where = TVHT_ONITEMINDENT;
            else if (point.x < CheckLeft(found))
                where = hasButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
            else if ((GetStyle() & TVS_CHECKBOXES) && point.x < TextLeft(found))
                where = TVHT_ONITEMSTATEICON;
            else
                where = TVHT_ONITEMLABEL;
        }
    }
    if (flags)
        *flags = where;
    return found ? Handle(found) : nullptr;
}

void CTreeCtrl::SetTopIndex(int top)
{
    const int count = static_cast<int>(Rows().size());
    // The highest top index that still fills the view: 20 rows with 6 visible give 14, so 17
    // becomes 14 and -2 becomes 0. If the rows all fit, it is 0.
    const int highest = std::max(0, count - static_cast<int>(GetVisibleCount()));
    const int clamped = std::clamp(top, 0, highest);
    const bool moved = clamped != m_nTopIndex;
    m_nTopIndex = clamped;
    // Done even when the top stays, because callers also come here after the row count or the
    // window's height has changed.
    UpdateScrollBar();
    if (moved)
        NotifyPeer(ui::PeerChange::Content);
}

void CTreeCtrl::UpdateScrollBar()
{
    ui::UpdateRowScrollBar(*this, static_cast<int>(Rows().size()), static_cast<int>(GetVisibleCount()), m_nTopIndex);
}

// ---- Input ---------------------------------------------------------------------------------------

void CTreeCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (GetSafeHwnd() && GetFocus() != this)
        SetFocus();
    UINT where = 0;
    Item* item = Find(HitTest(point, &where));
    if (item) {
        // A click on the button or the check box does its work without moving the selection, and
        // one on the indent changes nothing.
        if (where == TVHT_ONITEMBUTTON)
            ExpandByUser(item, TVE_TOGGLE);
        else if (where == TVHT_ONITEMSTATEICON)
            ToggleCheckByUser(item);
        else if (where == TVHT_ONITEMLABEL)
            ChangeSelection(item, TVC_BYMOUSE);
    }
    // Sent for clicks on empty space as well, after the item has been dealt with.
    NMHDR click;
    Notify(click, NM_CLICK);
}

void CTreeCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    UINT where = 0;
    // Restricted to the label, so a double click on a button or check box toggles nothing here.
    if (Item* item = Find(HitTest(point, &where)); item && where == TVHT_ONITEMLABEL)
        ExpandByUser(item, TVE_TOGGLE);
    NMHDR click;
    Notify(click, NM_DBLCLK);
}

void CTreeCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    NMTVKEYDOWN told;
    told.wVKey = static_cast<WORD>(key);
    // The parent hears of the key first; the rows and the selection are read afterwards, so
    // changes made by its handler count.
    Notify(told.hdr, TVN_KEYDOWN);
    const std::vector<const Item*> rows = Rows();
    if (rows.empty()) {
        CWnd::OnKeyDown(key, repeat, flags);
        return;
    }
    Item* current = m_pSelected;
    const int row = current ? RowOf(current) : -1;
    // One row less than the view, so a row of the old page stays in sight: 10 visible rows move by
    // 9.
    const int page = std::max(1, static_cast<int>(GetVisibleCount()) - 1);
    int next = row;
    switch (key) {
    // Without a selection the row is -1: Up is sent to the first row explicitly, and Down reaches
    // it as -1 + 1.
    case VK_UP: next = row < 0 ? 0 : row - 1; break;
    case VK_DOWN: next = row + 1; break;
    case VK_PRIOR: next = row - page; break;
    case VK_NEXT: next = row + page; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = static_cast<int>(rows.size()) - 1; break;
    case VK_RIGHT:
        if (current && !current->children.empty()) {
            // On an expanded item Right steps to the first child, which is the next row; on a
            // collapsed one it opens the item and stays.
            if (current->state & TVIS_EXPANDED)
                next = row + 1;
            else
                ExpandByUser(current, TVE_EXPAND);
        }
        break;
    case VK_LEFT:
        // Left closes an open item first, and a further press goes up to the parent.
        if (current && (current->state & TVIS_EXPANDED) && !current->children.empty())
            ExpandByUser(current, TVE_COLLAPSE);
        else if (current && current->parent)
            next = RowOf(current->parent);
        break;
    case VK_SPACE:
        if (current)
            ToggleCheckByUser(current);
        return;
    default: CWnd::OnKeyDown(key, repeat, flags); return;
    }
    // Down on the last of 5 rows gives 5, clamped to 4, which equals the current row and so sends
    // nothing. With no selection, -1 clamps to 0, so Left and Right select the first row as well.
    next = std::clamp(next, 0, static_cast<int>(rows.size()) - 1);
    if (next != row)
        ChangeSelection(const_cast<Item*>(rows[static_cast<size_t>(next)]), TVC_BYKEYBOARD);
}

void CTreeCtrl::OnVScroll(UINT code, UINT position, CWnd*)
{
    int top = m_nTopIndex;
    if (ui::ScrollStep(code, position, static_cast<int>(GetVisibleCount()), static_cast<int>(Rows().size()), top))
        SetTopIndex(top);
}

BOOL CTreeCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    const int lines = ui::WheelRows(delta);
    // A turn too small for a whole row is reported as not handled.
    if (lines == 0)
        return FALSE;
    SetTopIndex(m_nTopIndex + lines);
    return TRUE;
}

void CTreeCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A taller window lowers the highest top index: with 20 rows and top 15, growing from 5 to 8
    // visible rows moves the top to 12.
    SetTopIndex(m_nTopIndex);
}

// The selection's colours follow the focus.
void CTreeCtrl::OnSetFocus(CWnd* oldFocus)
{
    CWnd::OnSetFocus(oldFocus);
    NotifyPeer(ui::PeerChange::Content);
}

void CTreeCtrl::OnKillFocus(CWnd* newFocus)
{
    CWnd::OnKillFocus(newFocus);
    NotifyPeer(ui::PeerChange::Content);
}

// ---- Painting ------------------------------------------------------------------------------------

void CTreeCtrl::Paint(HDC dc)
{
    CRect client;
    GetClientRect(&client);
    const bool enabled = IsWindowEnabled() != FALSE;
    HBRUSH window = CreateSolidBrush(GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    FillRect(dc, &client, window);
    DeleteObject(window);
    HPEN line = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN ink = CreatePen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    // What was selected in the device context is kept and put back at the end, as a pen or brush
    // must not be deleted while selected.
    HGDIOBJ before = SelectObject(dc, line);
    HBRUSH boxFill = CreateSolidBrush(GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    HGDIOBJ brushBefore = SelectObject(dc, boxFill);
    // The window's font (a dialog gives its own), else the GUI font.
    HFONT font = GetFont() ? GetFont() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ fontBefore = SelectObject(dc, font);
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF textBefore = GetTextColor(dc);
    const std::vector<const Item*> rows = Rows();
    const bool focused = GetFocus() == this;
    // One row more than fits whole, for the row cut off at the bottom edge: top 3 with 5 visible
    // paints rows 3 to 8 at most.
    const int last = std::min(static_cast<int>(rows.size()), m_nTopIndex + static_cast<int>(GetVisibleCount()) + 1);
    for (int r = m_nTopIndex; r < last; ++r) {
        const Item* item = rows[static_cast<size_t>(r)];
        const int top = (r - m_nTopIndex) * kRowHeight;
        const int middle = top + kRowHeight / 2;
        const bool hasButton = (GetStyle() & TVS_HASBUTTONS) && !item->children.empty() &&
                               (item->parent || (GetStyle() & TVS_LINESATROOT));
        if (hasButton) {
            // Centres the 9-pixel button in its indent step.
            const int left = ButtonLeft(item) + (kIndent - 9) / 2;
            SelectObject(dc, line);
            // Rectangle leaves out its right and bottom edges, so the box spans middle - 4 to
            // middle + 4, with the middle row in its centre.
            Rectangle(dc, left, middle - 4, left + 9, middle + 5);
            SelectObject(dc, ink);
            MoveToEx(dc, left + 2, middle, nullptr);
            LineTo(dc, left + 7, middle);
            // The horizontal stroke alone is a minus; the vertical one makes it a plus for a
            // collapsed item. LineTo omits its end point, so both strokes are 5 pixels long.
            if (!(item->state & TVIS_EXPANDED)) {
                MoveToEx(dc, left + 4, middle - 2, nullptr);
                LineTo(dc, left + 4, middle + 3);
            }
        }
        if (GetStyle() & TVS_CHECKBOXES) {
            const int left = CheckLeft(item);
            const int boxTop = top + (kRowHeight - kBoxSize) / 2;
            SelectObject(dc, ink);
            Rectangle(dc, left, boxTop, left + kBoxSize, boxTop + kBoxSize);
            if ((item->state & TVIS_STATEIMAGEMASK) == kChecked) {
                // A tick, two pixels thick.
                for (int t = 0; t < 2; ++t) {
                    MoveToEx(dc, left + 3, boxTop + 6 + t, nullptr);
                    LineTo(dc, left + 5, boxTop + 8 + t);
                    LineTo(dc, left + 10, boxTop + 3 + t);
                }
            }
        }
        CRect text(TextLeft(item), top, client.Width(), top + kRowHeight);
        SIZE extent{0, 0};
        GetTextExtentPoint32A(dc, item->text.c_str(), static_cast<int>(item->text.size()), &extent);
        // The highlight covers the measured text with a small margin, cut at the client's right
        // edge, and not the whole row.
        CRect band(text.left - 1, top, std::min<LONG>(client.Width(), text.left + extent.cx + 3), top + kRowHeight);
        // Without the focus the selection is drawn just when TVS_SHOWSELALWAYS is set, and then on
        // the button colour with ordinary text.
        const bool selected = item == m_pSelected && (focused || (GetStyle() & TVS_SHOWSELALWAYS));
        int textColour = enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
        if (item == m_pSelected && selected) {
            HBRUSH fill = CreateSolidBrush(GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            FillRect(dc, &band, fill);
            DeleteObject(fill);
            if (focused)
                textColour = COLOR_HIGHLIGHTTEXT;
        }
        SetTextColor(dc, GetSysColor(textColour));
        text.left += 1;
        // DT_NOPREFIX draws an ampersand in an item's text as it is instead of underlining the
        // next letter.
        DrawTextA(dc, item->text.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SetTextColor(dc, textBefore);
    SetBkMode(dc, mode);
    // The old objects go back in before the deletions below.
    SelectObject(dc, before);
    SelectObject(dc, brushBefore);
    SelectObject(dc, fontBefore);
    DeleteObject(boxFill);
    DeleteObject(line);
    DeleteObject(ink);
}

void CTreeCtrl::OnPaint()
{
    // Constructing and destroying this object begins and ends the painting, which marks the window
    // as painted; without it the paint request would keep coming back.
    CPaintDC dc(this);
    Paint(dc.GetSafeHdc());
}
