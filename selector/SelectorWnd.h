// CSelectorWnd: the tree-and-list window over one document's item tree. Its
// rows (CSelectorItem) are the visible items in depth-first order: a row's
// collection is the run of rows after it with a greater level, and only an
// expanded row has child rows. The window keeps the rows in step with the
// model's events, keeps the current row and the selection on its row view
// (the owner-data list, whose count always equals the number of rows),
// answers the keys, and remembers the items made current for Back and
// Forward. It never owns items: rows name them by identifier.
//
// This is the logic of the window; it draws nothing itself. The screen face
// owns one and paints its rows; tests drive it headless over a row view of
// their own. User-interface thread only.
#pragma once

#include "corestore/document/QBXDocument.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEventSender.h"
#include "corestore/tree/NodeVector.h"
#include "selector/SelectorEvents.h"
#include "selector/SelectorRowView.h"

#include <memory>
#include <string>
#include <vector>

class CQBX;
class CNode;
class CSelectorItem;

class CSelectorWnd : public CQBEventReceiver, public CContextEvents, private ISelectorRowNotify {
public:
    // The view must outlive the window.
    explicit CSelectorWnd(CSelectorRowView& view);
    virtual ~CSelectorWnd();
    CSelectorWnd(const CSelectorWnd&) = delete;
    CSelectorWnd& operator=(const CSelectorWnd&) = delete;

    // ---- binding ----
    void SetDocument(CQBXDocument* pDoc);
    CQBXDocument* GetDocument() const { return m_pDoc; }
    CQBX* GetQBX() const { return m_pQBX; }
    void SetContextID(const CQBXID& id) { m_idContext = id; }
    const CQBXID& GetContextID() const { return m_idContext; }
    // The recorded expanded state; false for an identifier without item.
    bool IsExpanded(const CQBXID& id) const;
    // The filters of the contexts are not built: nothing is filtered.
    bool IsFiltering() const { return false; }

    void AddEventRecipient(CSelectorEvents* pR) { m_recipients.AddRecipient(pR); }
    void RemoveEventRecipient(CSelectorEvents* pR) { m_recipients.RemoveRecipient(pR); }
    CSelectorEventInformer& GetSelectorEventInformer() { return m_recipients; }

    // ---- rows ----
    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsValidIndex(int i) const { return i >= 0 && i < GetCount(); }
    CSelectorItem* GetItem(int i) const;
    int GetIndexOf(const CSelectorItem* pItem) const;
    // Searches from start to the end, then from 0; -1 when no row shows it.
    int GetItemIndexByNodeID(const CQBXID& id, int nStart = 0) const;
    // Rows in the row's collection.
    int CalcChildren(int i) const;
    int GetChildrenCount(const CQBXID& id) const;
    int GetChildrenIDs(int i, CNodeIDArray& ids) const;
    bool HasVisibleChildren(int i) const { return IsValidIndex(GetFirstChild(i)); }
    int GetFirstChild(int i) const;
    int GetLastChild(int i) const;
    int GetNextSibling(int i) const { return FindSibling(i, 1); }
    int GetPrevSibling(int i) const { return FindSibling(i, -1); }

    // ---- locks ----
    void LockRedraw();
    void UnlockRedraw();
    bool IsRedrawLocked() const { return m_lockRedraw != 0; }
    void LockExternalEvents() { ++m_lockExternalEvents; }
    void UnlockExternalEvents() { if (m_lockExternalEvents > 0) --m_lockExternalEvents; }
    bool IsExternalEventsLocked() const { return m_lockExternalEvents != 0; }
    void DisableAutoSort() { ++m_disableAutoSort; }
    void EnableAutoSort();
    bool IsAutoSortDisabled() const { return m_disableAutoSort > 0; }

    // ---- structure ----
    bool Expand(int i, bool bMakeCurrent);
    bool Expand(const CQBXID& id, bool bMakeCurrent) { return Expand(GetItemIndexByNodeID(id), bMakeCurrent); }
    int Collapse(int i, bool bMakeCurrent);
    void SetAllExpanded(int i, bool bExpand);
    void RebuildAll(bool bSelectFirst);
    void RebuildCollection(int i);
    void UpdateItem(int i, bool bRedraw);
    void UpdateCollection(int i, bool bRedraw);
    void UpdateAll();
    void RedrawItem(int i);
    void RedrawCollection(int i, bool bAll);
    void RemoveNodeFromSelector(const CQBXID& id, const CNode* pParent);
    void RemoveNodesFromSelector(const CNodeIDArray& ids, const CNode* pParent);
    int InsertCollection(CNode* pNode, CSelectorItem* pParentRow, int nIndex, bool bUseContextFilter);
    int InsertChildren(int i, CNode* pNode = nullptr);
    int ReinsertChildren(int i);
    int RemoveChildren(int i);
    void DeleteSelectorItems(int nFirst, int n);
    void Clear();
    void OnCountChanged() { m_view.SetItemCount(GetCount()); }

    // ---- model events ----
    void OnEventBegin(const CQBEvent* pEvent) override;
    void OnEventEnd(const CQBEvent* pEvent) override;
    void OnContextChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override;
    void OnAfterNodeAddedToTree(CNode* pNode);
    void OnAfterNodeRemovedFromTree(const CNode* pNode, const CNode* pParent);
    void OnAfterElemPropertyChanged(ELEM_PROPERTY property, CNode* pNode);
    void OnAfterElemPropertyChangedExt(const CQBXID& id, bool bWholeCollection);
    void OnNodeIDChanged(const CQBXID& oldID, const CQBXID& newID);
    void OnReplaceID(const CQBXID& oldID, const CQBXID& newID);
    // Rows of folder links and file managers keep their children sorted.
    bool AutoSorted(const CSelectorItem& row) const;
    // Count 1 or 3 scrolls the current row into view (3 also forgets the
    // wish); 1.
    int OnIdle(long nCount);

    // ---- current item and selection ----
    int GetCurrentIndex() const;
    CSelectorItem* GetCurrentItem() const { return GetItem(GetCurrentIndex()); }
    CNode* GetCurrentNode() const;
    bool GetCurrentNodeID(CQBXID& id) const;
    int GetSelectedCount() const { return m_view.GetSelectedCount(); }
    bool IsMultiSelect() const { return GetSelectedCount() > 1; }
    bool IsSelected(int i) const { return m_view.GetItemState(i, LVIS_SELECTED) != 0; }
    int GetFirstSelectedIndex() const { return m_view.GetNextItem(-1, LVNI_SELECTED); }
    int GetLastSelectedIndex() const;
    int GetSelectedIDs(CNodeIDArray& ids) const;
    int GetAnchor() const { return m_nAnchor; }
    int GetRangeEnd() const { return m_nRangeEnd; }
    int MakeCurrent(int i);
    int MakeCurrent(const CQBXID& id, bool bForce);
    bool MakeCenter(const CQBXID& id);
    bool Select(int i, bool bFocus);
    bool Deselect(int i);
    void ClearSelection();
    bool CanMultiSelect(int i) const;
    bool IsGroupSelected(bool bAnchored) const;
    bool MultiSelectSingle(int i);
    bool MultiSelect(int i, bool bExtend);
    void OnSelectAll();
    bool CanSelectAll() const;

    // ---- commands ----
    // The delete command: the recipients are asked to delete the selected
    // items (command 1) unless their parent row is read-only.
    void OnDelete();
    bool CanDelete() const;

    // ---- keys ----
    // Answers true when the key was one of the Selector's.
    bool OnKeyDown(unsigned nKey, bool bShift, bool bControl, bool bAlt);

    // ---- browse history ----
    void AddToBrowseUndo(const CQBXID& id);
    void AddToBrowseRedo(const CQBXID& id);
    void OnBrowseUndo();
    void OnBrowseRedo();
    bool CanBrowseUndo() const { return m_lockExternalEvents == 0 && !m_browseBack.empty(); }
    bool CanBrowseRedo() const { return m_lockExternalEvents == 0 && !m_browseForward.empty(); }
    const std::vector<CQBXID>& GetBrowseBack() const { return m_browseBack; }
    const std::vector<CQBXID>& GetBrowseForward() const { return m_browseForward; }
    // The entries of the history dialog: each item visited that still
    // exists, once, the most recent visit first.
    std::vector<CQBXID> GetBrowseHistory() const;

protected:
    // A key that cannot act.
    virtual void Beep();
    CSelectorRowView& GetView() const { return m_view; }

private:
    void OnRowStateChanged(int nRow, unsigned oldState, unsigned newState) override;
    bool SetExpanded(const CQBXID& id, bool bExpand);
    void SetSubtreeExpanded(CNode* pNode, bool bExpand);
    void ShiftMarksOnInsert(int nIndex);
    // The rows of the node's shown children and of their open descendants,
    // in order, under the row.
    void CollectChildRows(CSelectorItem* pRow, CNode& node, std::vector<std::unique_ptr<CSelectorItem>>& out);
    void CollapseForSelection(int i, int& nTarget);
    void FireCommand(SEL_COMMAND command);
    // Plain (or, with extend, a range to) the row; false when it cannot.
    bool ProcessSelect(int i, bool bExtend);
    // The nearest row after (step 1) or before (-1) with the same parent row.
    int FindSibling(int i, int nStep) const;
    // Makes current the last entry of the list whose item exists, dropping
    // the entries of items gone; MakeCurrent's result, or kBrowseRanOut.
    static constexpr int kBrowseRanOut = -2;
    int BrowseTo(std::vector<CQBXID>& list);

    CSelectorRowView& m_view;
    std::vector<std::unique_ptr<CSelectorItem>> m_items;
    int m_nAnchor = -1;
    int m_nRangeEnd = -1;
    CQBXID m_idContext;
    unsigned m_lockExternalEvents = 0;
    unsigned m_lockRedraw = 0;
    unsigned m_nDeleting = 0;
    CQBX* m_pQBX = nullptr;
    CQBXDocument* m_pDoc = nullptr;
    CSelectorEventInformer m_recipients;
    bool m_bLongOperation = false;
    std::vector<CQBXID> m_browseBack;
    std::vector<CQBXID> m_browseForward;
    int m_nBrowsing = 0;
    int m_disableAutoSort = 0;
    CQBXID m_idLastCurrent;
    bool m_bEnsureVisible = false;
};
