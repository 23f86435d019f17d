// CTicklerManager and CTicklerData: reminders (ticklers) on items. Any item
// can carry one: a due time and the choice to move the item back to a
// recorded place when it falls due. The manager, one per document, keeps
// the reminders by item, stores them per data file in the stream "TICKLER"
// (save mode 0), tells which are due and handles a due one: a message that
// names the item (MessageInfoThreadSafe), the item's to-do level raised to
// 2, and the move. Every change is announced: ET_TICKLER_CREATED (67),
// ET_TICKLER_DELETED (68), ET_TICKLER_DUE (69), ET_TICKLER_CHANGED (70).
// The thread that owns the model uses them.
//
// Stream "TICKLER%d" (little-endian):
//   header   from saving version 2: "TICKLER", a zero byte, int32 version
//   int32    flags: bit 0 the reminder topic's identifier follows
//   16       the reminder topic ("Tickler Topic"), with bit 0
//   uint32   count of records (exactly what the rest holds, 77 each)
//   per record, 77 bytes: item identifier (16), due time (12: double of
//   days since 30 December 1899, int32 status), move (1), the recorded
//   parent, next sibling and previous sibling (16 each)
// Identifiers are mapped through the data file's remap tables; the records
// stand in ascending order of the items' identifiers. The done time and the
// recurrence days live in memory only. Records of items that are not in the
// data file are skipped on loading. A stream that does not read raises
// (the data file's loading reports it) and goes back to the file unchanged
// while the file's reminders are not changed.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"
#include "platform/wintypes/timetypes.h"

#include <map>
#include <memory>

class CQBX;
class CQBEvent;
class CTicklerManager;

// The place an item had: its parent and its neighbours there.
class CNodeNeighbourLocation {
public:
    // The recorded parent when it is in the tree, and the index between the
    // recorded neighbours when both are found next to each other (-1 else);
    // false without a parent in the tree.
    bool FindInsertPosition(CQBX& doc, CNode*& pParent, int& index) const;
    bool operator==(const CNodeNeighbourLocation& other) const = default;

    CQBXID m_ParentID;
    CQBXID m_NextID;
    CQBXID m_PrevID;
};

class CTicklerData {
public:
    // The fields but the manager, inside one ET_TICKLER_CHANGED when anything
    // differs.
    CTicklerData& operator=(const CTicklerData& other);
    CTicklerData(const CTicklerData&) = delete;

    CTicklerManager* GetManager() const { return m_pManager; }
    const COleDateTime& GetDueTime() const { return m_DueTime; }
    const COleDateTime& GetLastDoneTime() const { return m_LastDoneTime; }
    bool GetMoveToTopOfSelector() const { return m_bMove; }
    int GetRecurDays() const { return m_nRecurDays; }
    const CNodeNeighbourLocation& GetNodeNeighbourLocation() const { return m_Location; }

    // False for the same value (times: both null, or both valid within half
    // a second); else the change inside ET_TICKLER_CHANGED, true.
    bool SetDueTime(const COleDateTime& time);
    bool SetLastDoneTime(const COleDateTime& time);
    bool SetMoveToTopOfSelector(bool bMove);
    bool SetRecurDays(int days);
    // Records where the item stands now, without an event.
    void SetNodeNeighbourLocation(const CNode* pNode);
    // The stream's record behind the item's identifier. Raise through the
    // helper for bytes cut short.
    void Load(CQBXStreamHelper& sh);
    void Save(CQBXStreamHelper& sh) const;

protected:
    friend class CTicklerManager;
    // A record of the manager (null: a scratch record that announces
    // nothing).
    explicit CTicklerData(CTicklerManager* pManager) : m_pManager(pManager) {}
    // The change event of the record, or none for a record the manager does
    // not keep.
    std::unique_ptr<CQBEvent> CreateEventA(int type) const;

private:
    // Stores the value inside one ET_TICKLER_CHANGED unless it is the same.
    template <class T, class Same>
    bool Change(T& field, const T& value, Same same);

    CTicklerManager* m_pManager;
    COleDateTime m_DueTime;
    COleDateTime m_LastDoneTime;
    bool m_bMove = false;
    std::int32_t m_nRecurDays = 0;
    CNodeNeighbourLocation m_Location;
};

class CTicklerManager : public CElementPropertyManager {
public:
    CTicklerManager() : CElementPropertyManager(SP_PARENT_FILE) {}
    // Destroys every record without events.
    ~CTicklerManager() override;

    // After the base: a changed reminder marks its item's data file dirty.
    void OnEventEnd(const CQBEvent* pEvent) override;
    std::string GetStreamName() const override { return "TICKLER"; }
    bool HaveProperty(const CQBXID& id) const override { return HaveTickler(id); }
    bool HoldsNoProperty() const override { return m_Ticklers.empty(); }
    void RemoveProperty(const CQBXID& id) override { DeleteTickler(id); }

    // Raise "NULL != p.GetNode()" and "NULL != pRootNode"; the file's
    // manager data is dirty after a load exactly when the reminder topic it
    // named was dropped.
    void Load(CSaveLoad& p, unsigned n) override;
    bool Save(CSaveLoad& p, unsigned n, bool bForce) override;

    // The item's record, made inside ET_TICKLER_CREATED when it has none
    // (one it has stays, asserted); its data file is marked dirty.
    CTicklerData* CreateTickler(const CQBXID& id);
    // Inside ET_TICKLER_DELETED when there is a record; the data file is
    // marked dirty.
    void DeleteTickler(const CQBXID& id);
    CTicklerData* GetTickler(const CQBXID& id);
    const CTicklerData* GetTickler(const CQBXID& id) const;
    bool HaveTickler(const CQBXID& id) const { return m_Ticklers.count(id) != 0; }
    // The item of a record, or null.
    CQBXID GetIDByData(const CTicklerData* pData) const;
    // A time that is not valid takes the reminder away; else the item's
    // reminder (made when missing) falls due then and the item's to-do level
    // becomes 0. Raises "NULL != pQBX" and "NULL != pTickler". True.
    bool SetTicklerTime(const CQBXID& id, const COleDateTime& time);
    // Handles every reminder whose due time lies strictly before now, in
    // identifier order, each inside its own ET_TICKLER_DUE; a reminder
    // falls due once. Records of items no longer in the tree go silently.
    void CheckTicklers();
    // The identifiers of the reminders due now, in order, changing nothing.
    std::vector<CQBXID> GetDueTicklers() const;
    // Destroys every record without events.
    void Clear() { m_Ticklers.clear(); }
    const std::map<CQBXID, std::unique_ptr<CTicklerData>>& GetTicklers() const { return m_Ticklers; }

protected:
    // Now and the due time both valid, now strictly after it.
    static bool IsDue(const CTicklerData& data, const COleDateTime& now);
    void Due(const CQBXID& id, const CTicklerData& copy);

private:
    void LoadRecords(CSaveLoad& p, CQBXStreamHelper& sh);

    std::map<CQBXID, std::unique_ptr<CTicklerData>> m_Ticklers;
};
