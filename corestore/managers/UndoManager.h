// CUndoManager: the document's two histories of undo batches, one to undo and
// one to redo, each the newest first and without a limit. Callers bracket one
// user action with Start and End (or add records with Add, or use the editing
// bracket of the item windows); inside a recording bracket the undoable
// operations the model announces (ET_UNDOABLE_OPERATION) become records.
// Undo and Redo run a batch locked and busy, so that the changes its records
// make are not recorded again. Items deleted for good leave every record;
// a batch left empty by that goes, unless it is the newest of its list. The
// thread that owns the model uses it.
#pragma once

#include "corestore/events/QBEventSender.h"
#include "corestore/managers/QBXObjBase.h"
#include "corestore/managers/Undo.h"
#include "corestore/tree/QBXID.h"

#include <list>

class CUndoManager : public CQBEventReceiver, public CQBXObjBase {
public:
    // Destroys its batches on its way out.
    class CUndoList : public std::list<CUndoBatch*> {
    public:
        CUndoList() = default;
        CUndoList(const CUndoList&) = delete;
        CUndoList& operator=(const CUndoList&) = delete;
        virtual ~CUndoList();
    };

    CUndoManager() = default;
    virtual ~CUndoManager() = default;

    void OnEventBegin(const CQBEvent* pEvent) override;
    void OnEventEnd(const CQBEvent* pEvent) override;

    // Opens a bracket; the outermost one starts a batch of the action, and
    // with bRecord the model's undoable operations inside it are recorded.
    void Start(Undo::UndoAction action, bool bRecord, bool bRememberCurrent);
    // Closes a bracket; the outermost keeps a batch with records (and clears
    // the redo list) or drops an empty or discarded one.
    void End(bool bDiscard);
    // One record of the action for the item (and a second one) in the open
    // batch, a bracket of its own when none is open. False when locked or
    // when no record could be made.
    bool Add(Undo::UndoAction action, const CQBXID* pID1, const CQBXID* pID2);
    // The editing bracket of an item window: a bracket with one edit record,
    // dropped at its end when the item is unchanged.
    void StartEditing(Undo::UndoAction action, const CQBXID* pID);
    void EndEditing();

    bool Undo(bool bKeepRedo);
    bool Redo();
    // Destroys the newest record of the newest batch.
    void RejectLastUndo();
    // Destroys all batches of both lists.
    void ClearAll();

    // The menu texts of the newest batch to undo or redo; null when none.
    const char* GetUndoDescription() const;
    const char* GetRedoDescription() const;
    static int GetMaxUndoDescriptionLength() { return 18; }
    bool IsUndoAvailable() const { return !m_UndoList.empty(); }
    bool IsRedoAvailable() const { return !m_RedoList.empty(); }

    void Lock() { ++m_nLockCount; }
    void Unlock();
    bool IsLocked() const { return m_nLockCount > 0; }

    // Forward to the newest batch of the undo list.
    void SetSelectStatus(const CQBXID& id, bool bSelected, bool bCurrent, short position, bool bClearOthers);
    void ClearSelectStatus();

    const CUndoList& GetUndoList() const { return m_UndoList; }
    const CUndoList& GetRedoList() const { return m_RedoList; }
    int GetStartCount() const { return m_nStartCount; }
    // Whether the open bracket is an item window's editing bracket.
    bool IsEditing() const { return m_bEditing; }

protected:
    // An item was deleted for good: both lists forget it (action 0: every
    // batch; otherwise the batches of that action).
    void OnNodeDeleted(const CQBXID& id, Undo::UndoAction action);
    // Drops the batches that concern that filter or folder.
    void OnFilterContentChanged(const CQBXID& id);

private:
    // Raises a count for its lifetime.
    class CountUp {
    public:
        explicit CountUp(int& count) : m_Count(count) { ++m_Count; }
        ~CountUp() { --m_Count; }
        CountUp(const CountUp&) = delete;
        CountUp& operator=(const CountUp&) = delete;

    private:
        int& m_Count;
    };

    bool Run(CUndoList& from, CUndoList& to, bool bUndo, bool bKeep);
    void OnNodeDeleted(CUndoList& list, const CQBXID& id, Undo::UndoAction action);
    void OnFilterContentChanged(CUndoList& list, const CQBXID& id);
    void DestroyAll(CUndoList& list);
    // The newest record of the newest batch when it is a filter record of
    // that filter or folder for one of the actions.
    CUndoFilter* OpenFilterRecord(const CQBXID& filter, Undo::UndoAction a1, Undo::UndoAction a2) const;

    CUndoList m_UndoList;
    CUndoList m_RedoList;
    int m_nStartCount = 0;
    bool m_bRecording = false;
    bool m_bEditing = false;
    int m_nLockCount = 0;
    int m_nBusyCount = 0;
};

// Start for its lifetime, End (keeping the batch) at its end, also when an
// exception leaves the bracket. A null manager or action 0 opens nothing.
class CUndoBracket {
public:
    CUndoBracket(CUndoManager* pManager, Undo::UndoAction action, bool bRecord)
        : m_pManager(action != Undo::UA_NONE ? pManager : nullptr)
    {
        if (m_pManager)
            m_pManager->Start(action, bRecord, false);
    }
    ~CUndoBracket()
    {
        if (m_pManager)
            m_pManager->End(false);
    }
    CUndoBracket(const CUndoBracket&) = delete;
    CUndoBracket& operator=(const CUndoBracket&) = delete;

private:
    CUndoManager* m_pManager;
};
