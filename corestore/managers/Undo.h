// Undo records: each remembers enough of one change of one item to take it
// back, and running it makes the record that takes the undoing back again
// (its opposite), so one mechanism serves undo and redo. A batch holds the
// records of one user action, the newest first. Records name items only by
// identifier and look them up in the document when they run; an item a
// record keeps outside the tree (a removed item, a copy) is deleted for good
// when the last record that could bring it back goes. Records and batches
// come from fixed-size pools. The thread that owns the model uses them.
#pragma once

#include "corestore/events/FixedAlloc.h"
#include "corestore/tree/CaptionInfo.h"
#include "corestore/tree/Flags.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/tree/QBXID.h"
#include "platform/wintypes/wintypes.h"
#include "platform/wintypes/timetypes.h"

#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

class CGridHeader;
class CNode;
class CQBX;

namespace Undo {
// The user actions; their order is shared with the menus' descriptions.
enum UndoAction : std::int32_t {
    UA_NONE = 0,
    UA_DELETE = 1,
    UA_CUT = 2,
    UA_SEND_TO_FILE = 3,
    UA_REMOVE_DRAG = 4,
    UA_INSERT = 5,
    UA_IMPORT = 6,
    UA_COPY = 7,
    UA_TRANSPORTER = 8,
    UA_DRAG = 9,
    UA_RUN_REPORT = 10,
    UA_PASTE = 11,
    UA_MOVE = 12,
    UA_MOVE_DRAG = 13,
    UA_DELETE_TO_BIN = 14,
    UA_CAPTION = 15,
    UA_BOLD = 16,
    UA_ITALIC = 17,
    UA_UNDERLINE = 18,
    UA_STRIKEOUT = 19,
    UA_SUBSCRIPT = 20,
    UA_SUPERSCRIPT = 21,
    UA_CAPTION_COLOR = 22,
    UA_INSERT_COLUMN = 23,
    UA_ADD_COLUMN = 24,
    UA_PASTE_COLUMN = 25,
    UA_DELETE_COLUMN = 26,
    UA_CLEAR_COLUMN = 27,
    UA_MOVE_COLUMN_LEFT = 28,
    UA_MOVE_COLUMN_RIGHT = 29,
    UA_JOIN_COLUMNS = 30,
    UA_BACKGROUND_COLOR = 31,
    UA_GRID_HEADER = 32,
    UA_TODO = 33,
    UA_MARK_AS_READ = 34,
    UA_CHECKMARK = 35,
    UA_CHECKMARK_STATE = 36,
    UA_HOTSPOT = 37,
    UA_READ_ONLY = 38,
    UA_RETAIN_EDIT_STATE = 39,
    UA_SEARCH_BARRIER = 40,
    UA_LOCKED_FOR_DELETE = 41,
    UA_FORM_REPLY = 42,
    UA_NEW_MAIL = 43,
    UA_FILE_ATTRIBUTES = 44,
    UA_BOOKMARK = 45,
    UA_TEMPLATE = 46,
    UA_LINK = 47,
    UA_TICKLER = 48,
    UA_NUMBERING = 49,
    UA_EDIT = 50,
    UA_SORT = 51,
    UA_SORT_COLUMN = 52,
    UA_SPLIT = 53,
    UA_INSERT_COMPLETE = 54,
    UA_JOIN = 55,
    UA_CHANGE = 56,
    UA_ADD_TO_FILTER = 57,
    UA_REMOVE_FROM_FILTER = 58,
    UA_ADD_TO_FOLDER = 59,
    UA_REMOVE_FROM_FOLDER = 60,
};
// The menu text of the action; "" for 0 and for values outside 0 to 60.
const char* GetDescription(UndoAction action);
}  // namespace Undo

class CUndo {
public:
    // The record for the action, or null (0, 56 and values outside 1 to 60).
    static CUndo* Create(Undo::UndoAction action, CQBX* pQBX);

    CUndo(Undo::UndoAction action, CQBX* pQBX) : m_pQBX(pQBX), m_Action(action) {}
    CUndo(const CUndo&) = delete;
    CUndo& operator=(const CUndo&) = delete;
    virtual ~CUndo() = default;

    // A new, empty record that undoes this one (the base: same class and action).
    virtual CUndo* CreateOpposite() const { return Create(m_Action, m_pQBX); }
    // Records the present state of item id1 (id2 as the kind defines); the
    // item, or null when the record cannot be made.
    virtual CNode* Init(const CQBXID* pID1, const CQBXID* pID2);
    // Puts the recorded state back onto the item (looked up when null).
    virtual CNode* Apply(CNode* pItem);
    // Runs the record; the records that take it back go into opposite.
    virtual bool Execute(std::vector<CUndo*>& opposite);
    // The item was deleted for good; true when the record became useless.
    virtual bool OnNodeDeleted(const CQBXID& id);
    virtual bool RefersToFilter(const CQBXID&) const { return false; }
    // The item to select after execution.
    virtual bool GetID(CQBXID& id) const
    {
        id = m_Item;
        return true;
    }
    virtual bool CanSelect() const { return true; }
    // The recorded state equals the present one.
    virtual bool IsUnchanged() const { return false; }
    virtual void CopySelectStatus(const CUndo& other);

    Undo::UndoAction GetAction() const { return m_Action; }
    CQBX* GetQBX() const { return m_pQBX; }
    const CQBXID& GetItem() const { return m_Item; }

    // The select status: the item was the current one, was selected, the
    // selection's position value, and it was shown expanded.
    bool m_bCurrent = false;
    bool m_bSelected = false;
    std::int16_t m_nPosition = 0;
    bool m_bExpanded = false;

protected:
    // The item by identifier, in the tree or kept outside it.
    CNode* Lookup(const CQBXID& id) const;
    // Whether the item exists and is not at or below the root.
    bool IsOutsideTree(const CQBXID& id) const;
    // Deletes an item kept outside the tree for good.
    void DeleteIfOutside(const CQBXID& id);
    // OnNodeDeleted of a record that names a second item: the item is
    // forgotten (true, the record is useless); the other one only cleared.
    bool ForgetItemOr(const CQBXID& id, CQBXID& other);
    // The item's data (with its subtree when bDeep) equal the copy's.
    bool DataEqual(const CQBXID& copy, bool bDeep) const;

    CQBX* m_pQBX;
    Undo::UndoAction m_Action;
    CQBXID m_Item;
};

// An item and the place it stood: parent, index and collection, with the
// modification times of the parent and of a second item.
class CUndoBaseMove : public CUndo {
public:
    using CUndo::CUndo;
    CNode* Init(const CQBXID* pID1, const CQBXID* pID2) override;
    bool OnNodeDeleted(const CQBXID& id) override;

    const CQBXID& GetParentID() const { return m_Parent; }
    long GetIndex() const { return m_nIndex; }

protected:
    // Inserts the item into the target at the recorded place (held inside
    // the target's count) and collection.
    bool InsertAtRecordedPlace(CNode& target, CNode& item) const;
    // The position just after the sibling the item stood after, counted in
    // the target's collection as it is now; -1 when the item stood first or
    // that sibling is no longer there. Items that came in since without a
    // record (the recycle bin a deletion makes) shift the recorded index,
    // not the sibling.
    long AfterRecordedSibling(const CNode& target, unsigned collection) const;
    void SetTime(const CQBXID& id, const COleDateTime& time) const;

    CQBXID m_Parent;
    CQBXID m_After;
    long m_nIndex = -1;
    unsigned m_nCollection = 0;
    COleDateTime m_ParentTime;
    COleDateTime m_SecondTime;
};

// Actions 1-4: the item taken out of the tree; undoing puts it back.
class CUndoRemove : public CUndoBaseMove {
public:
    using CUndoBaseMove::CUndoBaseMove;
    ~CUndoRemove() override;
    CNode* Init(const CQBXID* pID1, const CQBXID* pID2) override;
    bool Execute(std::vector<CUndo*>& opposite) override;
    QBX_DECLARE_FIXED_ALLOC(CUndoRemove);

private:
    bool m_bDefaultTemplate = false;
};

// Actions 5-11: an item put into the tree; undoing takes it out.
class CUndoInsert : public CUndoBaseMove {
public:
    using CUndoBaseMove::CUndoBaseMove;
    bool Execute(std::vector<CUndo*>& opposite) override;
    bool CanSelect() const override { return false; }
    QBX_DECLARE_FIXED_ALLOC(CUndoInsert);
};

// Actions 12-14: an item moved; undoing moves it back.
class CUndoMove : public CUndoBaseMove {
public:
    using CUndoBaseMove::CUndoBaseMove;
    bool Execute(std::vector<CUndo*>& opposite) override;
    QBX_DECLARE_FIXED_ALLOC(CUndoMove);
};

// The records that also restore the item's modification time.
class CUndoBase : public CUndo {
public:
    using CUndo::CUndo;
    CNode* Init(const CQBXID* pID1, const CQBXID* pID2) override;

protected:
    // Looks the item up (when null) and restores the recorded time.
    CNode* RestoreTime(CNode* pItem) const;

    COleDateTime m_ModificationTime;
};

// Actions 15-43: the item's common display properties.
class CUndoElement : public CUndoBase {
public:
    using CUndoBase::CUndoBase;
    ~CUndoElement() override;
    CNode* Init(const CQBXID* pID1, const CQBXID* pID2) override;
    CNode* Apply(CNode* pItem) override;
    QBX_DECLARE_FIXED_ALLOC(CUndoElement);

private:
    int m_nBackgroundIndex = 0;
    CCaptionInfo m_CaptionInfo;
    std::unique_ptr<CGridHeader> m_pGridHeader;
    CElementFlags m_ElementFlags;
    std::int32_t m_nTodoLevel = 0;
    bool m_bWasRead = true;
    bool m_bFormReply = false;
};

// Action 44: the attributes of a data-file item.
class CUndoFile : public CUndoBase {
public:
    using CUndoBase::CUndoBase;
    CNode* Init(const CQBXID* pID1, const CQBXID* pID2) override;
    CNode* Apply(CNode* pItem) override;
    QBX_DECLARE_FIXED_ALLOC(CUndoFile);

private:
    bool m_bShared = false;
    bool m_bAppearInWriteMove = false;
    BYTE m_nReleaseMethod = 0;
};

// Actions 45-49: the item's entries in the document's managers.
class CUndoExternal : public CUndo {
public:
    using CUndo::CUndo;
    CNode* Init(const CQBXID* pID1, const CQBXID* pID2) override;
    CNode* Apply(CNode* pItem) override;
    QBX_DECLARE_FIXED_ALLOC(CUndoExternal);

private:
    bool m_bBookmark = false;
    bool m_bTemplate = false;
    bool m_bLinked = false;
    CQBXID m_Chain;
    std::int32_t m_nNumber = 0;   // the children's numbering style, 0 for none
    bool m_bMultiLevel = false;
    char m_cNumberPrefix = 0;
    char m_cNumberSuffix = 0;
    bool m_bTickler = false;
    COleDateTime m_TicklerDue;
    COleDateTime m_TicklerLastDone;
    bool m_bTicklerMove = false;
    int m_nTicklerRecurDays = 0;
};

// Action 50: a copy of the item's data, kept outside the tree.
class CUndoEdit : public CUndoBase {
public:
    using CUndoBase::CUndoBase;
    ~CUndoEdit() override;
    CNode* Init(const CQBXID* pID1, const CQBXID* pID2) override;
    CNode* Apply(CNode* pItem) override;
    bool IsUnchanged() const override;
    bool OnNodeDeleted(const CQBXID& id) override;
    QBX_DECLARE_FIXED_ALLOC(CUndoEdit);

private:
    CQBXID m_Copy;
};

// Actions 51-52: the order of the children of collection 0.
class CUndoChildrenOrder : public CUndoBase {
public:
    using CUndoBase::CUndoBase;
    ~CUndoChildrenOrder() override;
    CNode* Init(const CQBXID* pID1, const CQBXID* pID2) override;
    CNode* Apply(CNode* pItem) override;
    bool OnNodeDeleted(const CQBXID& id) override;
    QBX_DECLARE_FIXED_ALLOC(CUndoChildrenOrder);

private:
    CNodeIDArray m_Children;
};

// Actions 53-55: a copy of the item with its subtree; running the record
// exchanges the item and the copy.
class CUndoComplete : public CUndo {
public:
    using CUndo::CUndo;
    ~CUndoComplete() override;
    CNode* Init(const CQBXID* pID1, const CQBXID* pID2) override;
    CNode* Apply(CNode* pItem) override { return pItem; }
    bool Execute(std::vector<CUndo*>& opposite) override;
    bool GetID(CQBXID& id) const override;
    bool IsUnchanged() const override;
    bool OnNodeDeleted(const CQBXID& id) override;
    QBX_DECLARE_FIXED_ALLOC(CUndoComplete);

private:
    CQBXID m_Copy;
    COleDateTime m_ParentTime;
    // The identifiers of the item's subtree and of their copies, exchanged
    // with the items so that the tree keeps its identifiers.
    std::vector<std::pair<CQBXID, CQBXID>> m_Pairs;
};

// Actions 57-60: items added to or removed from a search filter or folder.
class CUndoFilter : public CUndo {
public:
    using CUndo::CUndo;
    CUndo* CreateOpposite() const override;
    CNode* Init(const CQBXID* pID1, const CQBXID* pID2) override;
    CNode* Apply(CNode* pItem) override;
    bool RefersToFilter(const CQBXID& id) const override { return m_Filter == id; }
    bool OnNodeDeleted(const CQBXID& id) override;
    void CopySelectStatus(const CUndo& other) override;
    QBX_DECLARE_FIXED_ALLOC(CUndoFilter);

    const CQBXID& GetFilter() const { return m_Filter; }
    const CNodeIDArray& GetItems() const { return m_Items; }
    void AddItem(const CQBXID& id) { m_Items.push_back(id); }

private:
    CQBXID m_Filter;
    CNodeIDArray m_Items;
};

// The undo step of one user action.
class CUndoBatch {
public:
    CUndoBatch(CQBX* pQBX, Undo::UndoAction action) : m_pQBX(pQBX), m_Action(action) {}
    CUndoBatch(const CUndoBatch&) = delete;
    CUndoBatch& operator=(const CUndoBatch&) = delete;
    // Destroys every record.
    virtual ~CUndoBatch();

    // Runs the records, newest first; with bKeepOpposite the batch then
    // holds their opposites. True when any record succeeded.
    bool Execute(bool bUndo, bool bKeepOpposite);
    // Forgets the item; records that became useless are destroyed.
    void OnNodeDeleted(const CQBXID& id);
    bool AnyRefersToFilter(const CQBXID& id) const;
    void RememberCurrentItem();
    void SetRecordSelectStatus(CUndo& record);
    void SetSelectStatus(const CQBXID& id, bool bSelected, bool bCurrent, short position, bool bClearOthers);
    void ClearSelectStatus();

    void PushFront(CUndo* pRecord) { m_Records.push_front(pRecord); }
    // The newest record taken off (null when empty).
    CUndo* PopFront();
    CUndo* Front() const { return m_Records.empty() ? nullptr : m_Records.front(); }
    bool IsEmpty() const { return m_Records.empty(); }
    std::size_t GetCount() const { return m_Records.size(); }
    Undo::UndoAction GetAction() const { return m_Action; }
    bool HasRememberedCurrent() const { return m_bCurrentRemembered; }
    const CQBXID& GetRememberedCurrent() const { return m_Current; }

    QBX_DECLARE_FIXED_ALLOC(CUndoBatch);

private:
    std::list<CUndo*> m_Records;
    CQBX* m_pQBX;
    Undo::UndoAction m_Action;
    bool m_bCurrentRemembered = false;
    bool m_bExpandedKnown = false;
    bool m_bExpanded = false;
    CQBXID m_Current;
};
