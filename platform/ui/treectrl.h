// The tree view control, as MFC's CTreeCtrl wraps it: items under items,
// each with a text and a value of the caller's (item data), expanded or
// collapsed, one selected item, and check boxes kept as state images
// (TVS_CHECKBOXES: image 1 unchecked, 2 checked). The parent hears what the
// user does through WM_NOTIFY: the selection changing and changed, an item
// expanding and expanded, a check changed, keys, clicks. Programmatic
// changes (SelectItem, Expand) tell only the selection, as the platform
// does. A headless tree keeps all of it and paints itself into any DC, so
// the desktop shows it as a window of its own drawing. User-interface
// thread only.
#pragma once

#include "platform/ui/accessible.h"
#include "platform/ui/notifycodes.h"
#include "platform/ui/wnd.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

struct _TREEITEM;
using HTREEITEM = _TREEITEM*;

// Where InsertItem puts the new item among its siblings (or a sibling to
// put it after).
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD));

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_CHECKBOXES = 0x0100;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT index)
{
    return index << 12;
}

// GetNextItem's relations.
constexpr UINT TVGN_ROOT = 0x0;
constexpr UINT TVGN_NEXT = 0x1;
constexpr UINT TVGN_PREVIOUS = 0x2;
constexpr UINT TVGN_PARENT = 0x3;
constexpr UINT TVGN_CHILD = 0x4;
constexpr UINT TVGN_FIRSTVISIBLE = 0x5;
constexpr UINT TVGN_NEXTVISIBLE = 0x6;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x7;
constexpr UINT TVGN_CARET = 0x9;
constexpr UINT TVGN_LASTVISIBLE = 0xA;

constexpr UINT TVE_COLLAPSE = 0x1;
constexpr UINT TVE_EXPAND = 0x2;
constexpr UINT TVE_TOGGLE = 0x3;

// What HitTest finds under a point.
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;

// The notifications (WM_NOTIFY codes) and how a change came about.
constexpr UINT TVN_SELCHANGING = static_cast<UINT>(-401);
constexpr UINT TVN_SELCHANGED = static_cast<UINT>(-402);
constexpr UINT TVN_ITEMEXPANDING = static_cast<UINT>(-405);
constexpr UINT TVN_ITEMEXPANDED = static_cast<UINT>(-406);
constexpr UINT TVN_KEYDOWN = static_cast<UINT>(-412);
constexpr UINT TVN_ITEMCHANGED = static_cast<UINT>(-419);
constexpr UINT TVC_UNKNOWN = 0x0;
constexpr UINT TVC_BYMOUSE = 0x1;
constexpr UINT TVC_BYKEYBOARD = 0x2;

struct TVITEM {
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    LPARAM lParam = 0;
};

// The selection (itemOld to itemNew) or the item expanding (itemNew, with
// action TVE_EXPAND or TVE_COLLAPSE). An answer other than 0 to
// TVN_SELCHANGING or TVN_ITEMEXPANDING stops the change.
struct NMTREEVIEW {
    NMHDR hdr;
    UINT action = 0;
    TVITEM itemOld;
    TVITEM itemNew;
};

struct NMTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey = 0;
    UINT flags = 0;
};

// An item's states changed (a check by the user: the state image).
struct NMTVITEMCHANGE {
    NMHDR hdr;
    HTREEITEM hItem = nullptr;
    UINT uStateNew = 0;
    UINT uStateOld = 0;
    LPARAM lParam = 0;
};

class CTreeCtrl : public CWnd, public ui::IAccessibleRows {
public:
    static constexpr int kRowHeight = 17;
    static constexpr int kIndent = 19;
    static constexpr int kBoxSize = 13;

    CTreeCtrl();
    ~CTreeCtrl() override;

    const char* GetWindowClassName() const override { return "SysTreeView32"; }

    // The new item under the parent (TVI_ROOT or null: at the top) at the
    // place `after` says; null when the parent or the sibling to follow is
    // not an item of this tree (the sibling must be the parent's child).
    // With check boxes the item starts unchecked.
    HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    // The item and all below it; TVI_ROOT deletes every item. A selection
    // inside moves to the next sibling, else the one before, else the
    // parent (the parent hears TVN_SELCHANGED). FALSE for no such item.
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    UINT GetCount() const { return static_cast<UINT>(m_Items.size()); }

    // "" / 0 / FALSE for an item that is not there.
    std::string GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const char* text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    // The states of the mask: TVIS_SELECTED, TVIS_EXPANDED and the state
    // image. Setting TVIS_SELECTED selects as SelectItem does; setting
    // TVIS_EXPANDED expands as Expand does.
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    // The check box: state image 2 is checked.
    BOOL GetCheck(HTREEITEM item) const;
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);

    // The relations; null where there is none.
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    BOOL ItemHasChildren(HTREEITEM item) const;
    // Visible means every ancestor is expanded (not that it is scrolled
    // into sight).
    HTREEITEM GetFirstVisibleItem() const;
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const { return m_pSelected ? Handle(m_pSelected) : nullptr; }
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;

    // Makes the item (null: none) the selected one, unless the parent
    // refuses TVN_SELCHANGING; then TVN_SELCHANGED. Its ancestors are
    // expanded and it is scrolled into sight.
    BOOL SelectItem(HTREEITEM item);
    // Expands, collapses or toggles; no notification (as the platform's
    // message). Collapsing over the selection selects the collapsed item.
    // FALSE when the item has no children or is not there.
    BOOL Expand(HTREEITEM item, UINT code);
    // Expands the ancestors and scrolls the item into sight.
    BOOL EnsureVisible(HTREEITEM item);

    // The item's row (whole width, or from the check box on with textOnly)
    // in client coordinates; FALSE when it is not shown (a collapsed
    // ancestor) or not there.
    BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
    // The item under the point and where on it (TVHT_...).
    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
    // How many rows fit wholly.
    UINT GetVisibleCount() const;
    int GetTopIndex() const { return m_nTopIndex; }

    void Paint(HDC dc);

    // A screen reader reads the rows shown (items whose ancestors are all
    // expanded) with their depth; a check box's state is a row's value.
    ui::AccessibleRowsKind GetAccessibleRowsKind() const override { return ui::AccessibleRowsKind::Tree; }
    int GetAccessibleRowCount() override { return static_cast<int>(Rows().size()); }
    BOOL GetAccessibleRow(int row, ui::AccessibleRow& out) override;
    int GetAccessibleCurrentRow() override { return m_pSelected ? RowOf(m_pSelected) : -1; }
    int GetAccessibleRowAt(POINT point) override;

protected:
    void OnPaint() override;
    // A click on a button expands or collapses, on a check box toggles the
    // check, on a row selects it; the parent then hears NM_CLICK. A double
    // click on a row expands or collapses it.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    // The parent hears TVN_KEYDOWN first. Up, Down, Home, End and the page
    // keys move the selection over the shown rows; Right expands, then goes
    // to the first child; Left collapses, then goes to the parent; Space
    // toggles the selected item's check.
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldFocus) override;
    void OnKillFocus(CWnd* newFocus) override;

private:
    struct Item {
        std::string text;
        DWORD_PTR data = 0;
        UINT state = 0;
        Item* parent = nullptr;
        std::vector<std::unique_ptr<Item>> children;
    };

    static HTREEITEM Handle(const Item* item) { return reinterpret_cast<HTREEITEM>(const_cast<Item*>(item)); }
    // The item of a handle of this tree; null for any other.
    Item* Find(HTREEITEM handle) const;
    std::vector<std::unique_ptr<Item>>& ChildrenOf(Item* parent) { return parent ? parent->children : m_Roots; }
    const std::vector<std::unique_ptr<Item>>& ChildrenOf(const Item* parent) const
    {
        return parent ? parent->children : m_Roots;
    }
    int IndexAmongSiblings(const Item* item) const;
    int Level(const Item* item) const;
    bool IsShown(const Item* item) const;
    // The rows: every item whose ancestors are all expanded, in order.
    std::vector<const Item*> Rows() const;
    int RowOf(const Item* item) const;
    void Forget(Item* item);
    bool ChangeSelection(Item* to, UINT action);
    // What the user asks: told to the parent, which may refuse.
    void ExpandByUser(Item* item, UINT code);
    void ToggleCheckByUser(Item* item);
    void SetExpanded(Item* item, bool expanded);
    LRESULT Notify(NMHDR& header, UINT code);
    void SetTopIndex(int top);
    void UpdateScrollBar();
    // Where the parts of a row begin: the button, the check box, the text.
    int ButtonLeft(const Item* item) const;
    int CheckLeft(const Item* item) const;
    int TextLeft(const Item* item) const;

    std::vector<std::unique_ptr<Item>> m_Roots;
    std::unordered_set<const Item*> m_Items;
    Item* m_pSelected = nullptr;
    int m_nTopIndex = 0;
};
